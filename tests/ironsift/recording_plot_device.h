// A graphics device for tests: records every call as a line of text and
// answers cursor requests from a script of events.
#pragma once

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "plot_device.h"

namespace ironsift_test {

struct CursorEvent {
  float x;
  float y;
  char character;
};

// One line, marker or text as drawn, with the state it was drawn in; what a
// test compares instead of the order of state calls.
struct Drawn {
  enum class Kind { Line, Marker, Text } kind = Kind::Marker;
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;  // line ends; a marker or text at (x1, y1)
  int marker = 0;
  std::string text;
  int colour = 1;
  int style = 1;
  float height = 1.0f;
  bool clipped = true;
  // Same place and shape: what drawing it in the background colour erases.
  bool same_shape(const Drawn& o) const {
    return kind == o.kind && x1 == o.x1 && y1 == o.y1 &&
           (kind == Kind::Marker ? marker == o.marker
                                 : x2 == o.x2 && y2 == o.y2 && text == o.text &&
                                       (kind == Kind::Text || style == o.style));
  }
};

class RecordingPlotDevice final : public ironsift::PlotDevice {
 public:
  // Events answered in order; once they are used up, the device answers NUL
  // (as a device without a cursor does), so a faulty loop cannot hang a test.
  void script(std::vector<CursorEvent> events) { events_.assign(events.begin(), events.end()); }

  // The calls so far, e.g. "pt1 50 7.4 4"; numbers written with %g.
  const std::vector<std::string>& calls() const { return calls_; }
  void clear() {
    calls_.clear();
    drawn_.clear();
    requests_at_.clear();
  }
  // Every number passed to the library so far, to check that no NaN or
  // infinity reached it.
  const std::vector<float>& numbers() const { return numbers_; }
  // Every line, marker and text drawn so far, in order, erases included
  // (colour 0), with the cursor requests as a count before each.
  const std::vector<Drawn>& drawn() const { return drawn_; }
  // The number of cursor requests made (since the device was made) before
  // drawn()[i].
  std::size_t requests_before(std::size_t i) const { return requests_at_[i]; }
  // What is on the page: everything drawn, less what was drawn again in the
  // background colour (an erase), a redrawn element counted once.
  std::vector<Drawn> visible() const {
    std::vector<Drawn> page;
    for (const Drawn& d : drawn_) {
      std::erase_if(page, [&](const Drawn& e) { return e.same_shape(d); });
      if (d.colour != 0) page.push_back(d);
    }
    return page;
  }
  // Starting positions and characters of the cursor requests, in order.
  const std::vector<CursorEvent>& cursor_starts() const { return cursor_starts_; }

  // What begin answers: 1 (open) unless set otherwise.
  void set_begin_status(int status) { begin_status_ = status; }

  int begin(int unit, std::string_view device, int nx, int ny) override {
    add("beg " + num(unit) + " " + std::string(device) + " " + num(nx) + " " + num(ny));
    return begin_status_;
  }
  void environment(float xlo, float xhi, float ylo, float yhi, int just, int axis) override {
    add("env " + num(xlo) + " " + num(xhi) + " " + num(ylo) + " " + num(yhi) + " " + num(just) +
        " " + num(axis));
  }
  void set_viewport(float x1, float x2, float y1, float y2) override {
    add("svp " + num(x1) + " " + num(x2) + " " + num(y1) + " " + num(y2));
  }
  void set_colour_representation(int ci, float r, float g, float b) override {
    add("scr " + num(ci) + " " + num(r) + " " + num(g) + " " + num(b));
  }
  void set_colour_index(int ci) override {
    colour_ = ci;
    add("sci " + num(ci));
  }
  void box(std::string_view xo, float xt, int xs, std::string_view yo, float yt,
           int ys) override {
    add("box " + std::string(xo) + " " + num(xt) + " " + num(xs) + " " + std::string(yo) + " " +
        num(yt) + " " + num(ys));
  }
  void label(std::string_view x, std::string_view y, std::string_view title) override {
    add("lab [" + std::string(x) + "] [" + std::string(y) + "] [" + std::string(title) + "]");
  }
  void set_line_style(int style) override {
    style_ = style;
    add("sls " + num(style));
  }
  void line(float x1, float x2, float y1, float y2) override {
    keep(Drawn{Drawn::Kind::Line, x1, x2, y1, y2, 0, {}, colour_, style_, height_, clipping_});
    add("line " + num(x1) + " " + num(x2) + " " + num(y1) + " " + num(y2));
  }
  void point(float x, float y, int marker) override {
    keep(Drawn{Drawn::Kind::Marker, x, 0, y, 0, marker, {}, colour_, style_, height_, clipping_});
    add("pt1 " + num(x) + " " + num(y) + " " + num(marker));
  }
  void set_character_height(float height) override {
    height_ = height;
    add("sch " + num(height));
  }
  void set_clipping(bool on) override {
    clipping_ = on;
    add(on ? "sclp 1" : "sclp 0");
  }
  void text(float x, float y, float angle, float justification, std::string_view text) override {
    keep(Drawn{Drawn::Kind::Text, x, 0, y, 0, 0, std::string(text), colour_, style_, height_,
               clipping_});
    add("txt " + num(x) + " " + num(y) + " " + num(angle) + " " + num(justification) + " [" +
        std::string(text) + "]");
  }
  int cursor(float& x, float& y, char& ch) override {
    cursor_starts_.push_back({x, y, ch});
    add("curs");
    if (events_.empty()) {
      ch = '\0';
      return 0;
    }
    x = events_.front().x;
    y = events_.front().y;
    ch = events_.front().character;
    events_.pop_front();
    return 1;
  }

 private:
  std::string num(float v) {
    numbers_.push_back(v);
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
  }
  std::string num(int v) { return std::to_string(v); }
  void add(std::string call) { calls_.push_back(std::move(call)); }
  void keep(Drawn d) {
    drawn_.push_back(std::move(d));
    requests_at_.push_back(cursor_starts_.size());
  }

  int begin_status_ = 1;
  int colour_ = 1;
  int style_ = 1;
  float height_ = 1.0f;
  bool clipping_ = true;
  std::vector<Drawn> drawn_;
  std::vector<std::size_t> requests_at_;
  std::deque<CursorEvent> events_;
  std::vector<std::string> calls_;
  std::vector<float> numbers_;
  std::vector<CursorEvent> cursor_starts_;
};

}  // namespace ironsift_test
