// The production graphics device: the calls go to PGPLOT's C binding (giza).
//
// giza draws with anti-aliasing, so a marker or line drawn again in the
// background colour leaves a grey trace at its edges, and one drawn again over
// itself grows bolder. This device keeps the list of what is visible instead,
// in drawing order: an element drawn in the background colour (an erase) is
// taken off the list, an element drawn again moves to the end of it, and
// before the next cursor request the page is drawn again from the list in one
// buffered update. New elements on an unchanged page are drawn at once. The
// window then shows what the same calls leave on a device without
// anti-aliasing: an erased element is gone, one drawn twice looks as drawn
// once, the last drawn lies on top.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plot_device.h"

namespace ironsift {

// True when the device name asks for an X11 window (type "/xw", "/xwin", ...).
bool is_window_device(std::string_view device_name);

// True when the environment variable DISPLAY is set and not blank.
bool display_is_set();

class PgplotDevice final : public PlotDevice {
 public:
  PgplotDevice() = default;
  ~PgplotDevice() override;
  PgplotDevice(const PgplotDevice&) = delete;
  PgplotDevice& operator=(const PgplotDevice&) = delete;

  // The title of the window a window device opens (set before begin).
  void set_window_title(std::string title) { window_title_ = std::move(title); }
  // The picture file that a file device writes when it is closed: at the end
  // of the process one line on standard error says where the picture went.
  void set_picture_file(std::string file) { picture_file_ = std::move(file); }

  // Returns 1 when the device is open. A window device without DISPLAY is not
  // tried: the library would report it on every later call. A window opens
  // with the title set by set_window_title.
  int begin(int unit, std::string_view device, int nx, int ny) override;
  void environment(float xlo, float xhi, float ylo, float yhi, int just, int axis) override;
  void set_viewport(float x_left, float x_right, float y_bottom, float y_top) override;
  void set_colour_representation(int colour_index, float red, float green, float blue) override;
  void set_colour_index(int colour_index) override;
  void box(std::string_view x_options, float x_tick, int x_subdivisions,
           std::string_view y_options, float y_tick, int y_subdivisions) override;
  void label(std::string_view x_label, std::string_view y_label, std::string_view title) override;
  void set_line_style(int style) override;
  void line(float x1, float x2, float y1, float y2) override;
  void point(float x, float y, int marker) override;
  void set_character_height(float height) override;
  void set_clipping(bool on) override;
  void text(float x, float y, float angle, float justification, std::string_view text) override;
  // A device without a cursor is not asked for one (the library would warn):
  // the answer is then NUL at once.
  int cursor(float& x, float& y, char& character) override;

  // True when the open device has a cursor (a window; a picture file has none).
  bool has_cursor() const { return has_cursor_; }
  // The picture file given by set_picture_file, when the device is open.
  const std::string& picture_file() const { return picture_file_; }
  // Draws the page again from the list when an erase is still pending, so that
  // the screen or the picture file shows the list.
  void bring_up_to_date();

 private:
  // One line, marker or text on the page, with the colour index, line style
  // and character height it was drawn in.
  enum class Kind { Line, Marker, Text };
  struct Element {
    Kind kind = Kind::Marker;
    // line: x1, x2, y1, y2; marker: x, y; text: x, y, angle, justification
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
    int marker = 0;
    int colour = 0;
    int style = 0;
    float height = 1.0f;
    bool clipped = true;
    std::string text;
    // Same place and shape (what an erase of it would cover).
    bool same_shape(const Element& other) const;
  };
  struct Frame {
    bool drawn = false;
    int box_colour = 1, label_colour = 1;
    float height = 1.0f;  // character height of the numbers and labels
    std::string x_options, y_options;
    float x_tick = 0.0f, y_tick = 0.0f;
    int x_subdivisions = 0, y_subdivisions = 0;
    bool labelled = false;
    std::string x_label, y_label, title;
  };

  void draw(const Element& element);
  void add(const Element& element);
  void redraw();

  bool open_ = false;
  bool has_cursor_ = false;
  std::string window_title_;
  std::string picture_file_;
  int colour_ = 1;
  int style_ = 1;
  float height_ = 1.0f;
  bool clipping_ = true;
  // The world window of the page: a marker whose centre lies outside it is
  // not drawn while clipping is on, as PGPLOT does (giza would draw it into
  // the margin, over the legend).
  float xlo_ = 0.0f, xhi_ = 0.0f, ylo_ = 0.0f, yhi_ = 0.0f;
  bool redraw_pending_ = false;
  Frame frame_;
  std::vector<Element> visible_;
};

}  // namespace ironsift
