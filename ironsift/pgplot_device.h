// The production graphics device: pages drawn through PGPLOT's C binding
// (giza), in a window or into a picture file.
//
// giza draws with anti-aliasing, so drawing over a mark in the background
// colour would leave a grey trace at its edges. Every page is therefore drawn
// whole on a cleared page, in one buffered update: the window shows exactly
// the page it was given.
#pragma once

#include <string>
#include <string_view>

#include "plot_device.h"

namespace ironsift {

// is_window_device
// Returns: true when the device name asks for an X11 window (type "/xw",
//   "/xwin", ...). Ends the program: never.
bool is_window_device(std::string_view device_name);

// display_is_set
// Returns: true when the environment variable DISPLAY is set and not blank.
// Ends the program: never.
bool display_is_set();

// The font face every text and marker is drawn with, whatever fonts the
// machine has: a face of the DejaVu fonts that the install script installs,
// named in full so that no font substitution takes part.
inline constexpr const char* kPlotFontFace = "DejaVu Serif";

class PgplotDevice final : public PlotDevice {
 public:
  PgplotDevice() = default;
  // Closes the device when it is still open.
  ~PgplotDevice() override;
  PgplotDevice(const PgplotDevice&) = delete;
  PgplotDevice& operator=(const PgplotDevice&) = delete;

  // set_window_title
  //   The title of the window a window device opens (set before open).
  // Returns: nothing. Ends the program: never.
  void set_window_title(std::string title) { window_title_ = std::move(title); }

  // open
  //   A window device without DISPLAY is not tried (the library would report
  //   it on every later call); a window opens with the title given by
  //   set_window_title.
  // Returns: true when the device is open. Ends the program: never.
  bool open(std::string_view device_name) override;

  // show
  //   Draws the page on a cleared page in one buffered update. A momentary
  //   page stays for a moment in a window, so that a blink is seen.
  // Returns: nothing. Ends the program: never.
  void show(const PlotPage& page) override;

  // read_cursor
  //   A device without a cursor is not asked (the library would warn).
  // Returns: the event; NUL at once without a cursor. Ends the program: never.
  CursorEvent read_cursor(const CursorEvent& start) override;

  // is_open
  // Returns: true while the device is open. Ends the program: never.
  bool is_open() const { return open_; }

  // has_cursor
  // Returns: true when the open device has a cursor (a window; a picture file
  //   has none). Ends the program: never.
  bool has_cursor() const { return has_cursor_; }

  // close
  //   Closes the device; a picture file device writes its file now. Without
  //   the new-page prompt: closing a window would otherwise wait for RETURN
  //   on standard input, which belongs to the program's own questions. Does
  //   nothing when the device is not open.
  // Returns: nothing. Ends the program: never.
  void close();

 private:
  void set_up(const PlotPage& page);
  void draw(const PlotMark& mark, const PlotPage& page);

  bool open_ = false;
  bool has_cursor_ = false;
  bool set_up_ = false;  // the first page has set the world window and viewport
  PlotFrame window_;
  PlotViewport viewport_;
  std::string window_title_;
};

}  // namespace ironsift
