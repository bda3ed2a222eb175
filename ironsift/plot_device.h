// The page the abundance plots show, as a value, and the device that shows it.
//
// A plot builds a whole page from the line tables at every pass (the frame,
// its labels and the list of marks: lines, markers and texts, each with its
// colour, style, height and clipping) and hands it to a device, which shows
// that page and nothing else; nothing is erased by drawing over it. Production
// code uses PgplotDevice (pgplot_device.h), which draws a page through the
// graphics library; tests use a device that keeps the last page shown and
// answers cursor requests from a script.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ironsift_state.h"

namespace ironsift {

// One element of a page, in world coordinates of the page's frame.
struct PlotMark {
  enum class Kind { Line, Marker, Text };
  Kind kind = Kind::Marker;
  // A line from (x1, y1) to (x2, y2); a marker or the start of a text at
  // (x1, y1).
  float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
  int marker = 0;       // the library's marker number (markers only)
  std::string text;     // texts only
  int colour = 1;       // colour index
  int style = 1;        // line style: 1 full, 2 dashed, 3 dash-dot, 4 dotted (lines only)
  float height = 1.0f;  // character height, which also scales markers
  // Clipped at the frame (what lies inside it); false for what lies beside
  // the frame on purpose (legend, statistics rows).
  bool clipped = true;

  friend bool operator==(const PlotMark&, const PlotMark&) = default;
};

// Where the frame lies on the page, in normalized device coordinates 0 to 1.
struct PlotViewport {
  float left = 0.0f, right = 1.0f, bottom = 0.0f, top = 1.0f;

  friend bool operator==(const PlotViewport&, const PlotViewport&) = default;
};

// A whole page: the frame (world window) with its box, numbers and labels,
// and the marks drawn over it in order, a later mark on top of an earlier one.
struct PlotPage {
  PlotFrame frame;
  PlotViewport viewport;
  std::string box_options;  // the library's box options, the same for both axes
  std::string x_label, y_label, title;
  std::vector<PlotMark> marks;
  // Shown for a moment only (picked points left out so that they blink); the
  // next page follows at once.
  bool momentary = false;

  friend bool operator==(const PlotPage& a, const PlotPage& b) {
    return a.frame.xlo == b.frame.xlo && a.frame.xhi == b.frame.xhi && a.frame.ylo == b.frame.ylo &&
           a.frame.yhi == b.frame.yhi && a.viewport == b.viewport &&
           a.box_options == b.box_options && a.x_label == b.x_label && a.y_label == b.y_label &&
           a.title == b.title && a.marks == b.marks && a.momentary == b.momentary;
  }
};

// A cursor event: its position in world coordinates and its character ("A",
// "D", "X" for the mouse buttons, a key's character, NUL when the device has
// no cursor or the request failed).
struct CursorEvent {
  float x = 0.0f;
  float y = 0.0f;
  char character = '\0';
};

class PlotDevice {
 public:
  virtual ~PlotDevice() = default;

  // open
  //   Opens the device of that name (a window or a picture file) with one
  //   panel.
  // Returns: true when it is open; nothing else may be asked of it otherwise.
  // Ends the program: never.
  virtual bool open(std::string_view device_name) = 0;

  // show
  //   Shows the page in place of whatever was shown before.
  // Returns: nothing.
  // Ends the program: never.
  virtual void show(const PlotPage& page) = 0;

  // read_cursor
  //   Waits for a cursor event, the cursor starting at start's position.
  // Returns: the event; character NUL at once on a device without a cursor.
  // Ends the program: never.
  virtual CursorEvent read_cursor(const CursorEvent& start) = 0;
};

// A device that passes everything to another and writes each cursor request
// on standard error: "cursor-request" when it starts and "cursor X Y CODE"
// for its event (world coordinates, the character's code), so that a window
// test can find the plot on the screen and clicks only while the program
// waits.
class CursorTraceDevice final : public PlotDevice {
 public:
  explicit CursorTraceDevice(PlotDevice& inner) : inner_(inner) {}

  // Returns: what the wrapped device returns. Ends the program: never.
  bool open(std::string_view device_name) override { return inner_.open(device_name); }
  // Returns: nothing. Ends the program: never.
  void show(const PlotPage& page) override { inner_.show(page); }
  // Returns: the wrapped device's event, after both lines are written.
  // Ends the program: never.
  CursorEvent read_cursor(const CursorEvent& start) override;

 private:
  PlotDevice& inner_;
};

}  // namespace ironsift
