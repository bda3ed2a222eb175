#include "pgplot_device.h"

#include <cpgplot.h>
// giza's header declares its functions without C linkage for C++.
extern "C" {
#include <giza.h>
}

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "picture_device.h"

namespace ironsift {

namespace {

// How long a momentary page (a blink) stays in a window.
constexpr std::chrono::milliseconds kBlinkTime{150};

// The text as the library is to draw it. The escape "\fr" (roman font) is
// taken out: giza would switch to a face of its own choosing ("Times", which
// fontconfig resolves to whatever the machine has), while every text is drawn
// in kPlotFontFace anyway.
std::string drawn_text(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, "\\fr") == 0) {
      i += 2;
      continue;
    }
    result += text[i];
  }
  return result;
}

bool same_frame(const PlotFrame& a, const PlotFrame& b) {
  return a.xlo == b.xlo && a.xhi == b.xhi && a.ylo == b.ylo && a.yhi == b.yhi;
}

}  // namespace

bool is_window_device(std::string_view device_name) {
  const std::size_t slash = device_name.rfind('/');
  if (slash == std::string_view::npos || slash + 1 >= device_name.size()) return false;
  return std::tolower(static_cast<unsigned char>(device_name[slash + 1])) == 'x';
}

bool display_is_set() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr) return false;
  return std::string_view(display).find_first_not_of(' ') != std::string_view::npos;
}

PgplotDevice::~PgplotDevice() { close(); }

bool PgplotDevice::open(std::string_view device_name) {
  const bool window = is_window_device(device_name);
  if (window && !display_is_set()) return false;
  const std::string name(device_name);
  // A window is opened through giza itself, which takes the window's title
  // (cpgbeg would name every window "giza").
  int id = 0;
  {
    // A window that does not open is told of in ironsift's words, not by
    // the library's raw error line.
    LibraryLinesHeld library_lines;
    id = window && !window_title_.empty() ? giza_open_device(name.c_str(), window_title_.c_str())
                                          : cpgbeg(0, name.c_str(), 1, 1);
    if (id <= 0 && window) library_lines.drop();
  }
  // A positive device number means the device is open; a device that failed
  // to open has nothing to close.
  if (id <= 0) return false;
  open_ = true;
  set_up_ = false;
  char value[16] = {};
  int length = static_cast<int>(sizeof value);
  cpgqinf("CURSOR", value, &length);
  has_cursor_ =
      std::string_view(value, static_cast<std::size_t>(std::clamp(length, 0, 15))) == "YES";
  giza_set_font(kPlotFontFace);
  return true;
}

void PgplotDevice::set_up(const PlotPage& page) {
  // The first page: the world window and the viewport, white background and
  // black foreground on every device (a window looks as a picture file does),
  // and the frame drawn once on the fresh page before the first whole page.
  set_up_ = true;
  window_ = page.frame;
  viewport_ = page.viewport;
  cpgenv(page.frame.xlo, page.frame.xhi, page.frame.ylo, page.frame.yhi, 0, -2);
  cpgsvp(page.viewport.left, page.viewport.right, page.viewport.bottom, page.viewport.top);
  cpgscr(0, 1.0f, 1.0f, 1.0f);
  cpgscr(1, 0.0f, 0.0f, 0.0f);
  cpgsci(1);
  cpgbox(page.box_options.c_str(), 0.0f, 0, page.box_options.c_str(), 0.0f, 0);
  cpglab(drawn_text(page.x_label).c_str(), drawn_text(page.y_label).c_str(),
         drawn_text(page.title).c_str());
}

void PgplotDevice::show(const PlotPage& page) {
  if (!open_) return;
  if (!set_up_) set_up(page);
  if (!(viewport_ == page.viewport)) {
    viewport_ = page.viewport;
    cpgsvp(viewport_.left, viewport_.right, viewport_.bottom, viewport_.top);
  }
  if (!same_frame(window_, page.frame)) {
    window_ = page.frame;
    cpgswin(window_.xlo, window_.xhi, window_.ylo, window_.yhi);
  }
  cpgbbuf();
  cpgeras();
  cpgsch(1.0f);
  cpgsclp(1);
  cpgsci(1);
  cpgsls(1);
  cpgbox(page.box_options.c_str(), 0.0f, 0, page.box_options.c_str(), 0.0f, 0);
  cpglab(drawn_text(page.x_label).c_str(), drawn_text(page.y_label).c_str(),
         drawn_text(page.title).c_str());
  for (const PlotMark& mark : page.marks) draw(mark, page);
  cpgsci(1);
  cpgsls(1);
  cpgsch(1.0f);
  cpgsclp(1);
  cpgebuf();
  if (page.momentary && has_cursor_) std::this_thread::sleep_for(kBlinkTime);
}

void PgplotDevice::draw(const PlotMark& mark, const PlotPage& page) {
  cpgsci(mark.colour);
  cpgsclp(mark.clipped ? 1 : 0);
  switch (mark.kind) {
    case PlotMark::Kind::Line: {
      cpgsls(mark.style);
      const float xs[2] = {mark.x1, mark.x2};
      const float ys[2] = {mark.y1, mark.y2};
      cpgline(2, xs, ys);
      break;
    }
    case PlotMark::Kind::Marker: {
      // A clipped marker whose centre lies outside the frame is not drawn, as
      // PGPLOT does (giza would draw it into the margin, over the legend).
      const PlotFrame& f = page.frame;
      const float xlo = std::min(f.xlo, f.xhi), xhi = std::max(f.xlo, f.xhi);
      const float ylo = std::min(f.ylo, f.yhi), yhi = std::max(f.ylo, f.yhi);
      if (mark.clipped && !(mark.x1 >= xlo && mark.x1 <= xhi && mark.y1 >= ylo && mark.y1 <= yhi)) {
        break;
      }
      cpgsch(mark.height);
      cpgpt1(mark.x1, mark.y1, mark.marker);
      break;
    }
    case PlotMark::Kind::Text:
      cpgsch(mark.height);
      cpgptxt(mark.x1, mark.y1, 0.0f, 0.0f, drawn_text(mark.text).c_str());
      break;
  }
}

CursorEvent PgplotDevice::read_cursor(const CursorEvent& start) {
  CursorEvent event = start;
  if (!open_ || !has_cursor_) {
    // Asking a device without a cursor makes the library warn on standard
    // error; its answer would be NUL anyway.
    event.character = '\0';
    return event;
  }
  // The library's status value differs between PGPLOT builds and is not
  // relied on; the character tells.
  cpgcurs(&event.x, &event.y, &event.character);
  return event;
}

void PgplotDevice::close() {
  if (!open_) return;
  open_ = false;
  cpgask(0);
  cpgend();
}

}  // namespace ironsift
