// The graphics device the plots use, chosen and vetted before anything is
// drawn or written: the window "/xw" or the device in PGPLOT_DEV, refused with
// one line on standard error when the library does not know it, when its X
// display cannot be opened, or when its picture file cannot be written.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace ironsift {

// plot_device_name
// Returns: the device the plots open: the environment variable PGPLOT_DEV
//   when it is set and not blank (e.g. "/png" or "HD123_w.png/png"),
//   otherwise the X11 window "/xw".
// Ends the program: never.
std::string plot_device_name();

// plot_device_chosen
// Returns: true when PGPLOT_DEV names a device (set and not blank).
// Ends the program: never.
bool plot_device_chosen();

// library_device_types
//   Asks the graphics library itself which device types it offers.
// Returns: the types ("/xw", "/png", ...); empty when the library's list
//   cannot be read.
// Ends the program: never.
std::vector<std::string> library_device_types();

// device_type
// Returns: the device type of a device name: what follows its last "/"
//   ("HD123.png/png" gives "/png"), or for a bare file name its extension
//   ("HD123.png" gives "/png"); lower case. Empty when there is none.
// Ends the program: never.
std::string device_type(std::string_view device_name);

// picture_file_name
// Returns: the file a file device writes, as the library names it: the part
//   before the type ("/png" alone: the library's default name "giza"), with
//   the type's extension added unless it ends with it already. Empty for the
//   window and the null device.
// Ends the program: never.
std::string picture_file_name(std::string_view device_name);

// device_refusal
//   Checks, in this order: a window without DISPLAY, a device type the
//   library does not offer, a window whose display cannot be opened, a
//   picture file that cannot be written: its chain of links broken, its
//   folder missing or closed to the user, the file read-only, or a FIFO,
//   device or directory. Nothing is created to find out, and a FIFO is not
//   opened. A picture file that passes is held for the run
//   (library_device_name, put_picture_in_place).
// Returns: the message (for say) when the device cannot be used; empty when
//   it can.
// Ends the program: never.
std::string device_refusal(std::string_view device_name);

// library_device_name
// Returns: the device name the library opens: for a picture file held by
//   device_refusal, a file of the same type in a private folder of the
//   process's own (the library writes by name; no one else can put a link
//   there); otherwise the name itself.
// Ends the program: never.
std::string library_device_name(std::string_view device_name);

// put_picture_in_place
//   After the library closed the device: puts the picture it drew in place
//   of the picture file, through the folder held since the check, as the
//   record writer puts its files (a link, FIFO or device put at the name
//   meanwhile is not written to).
// Returns: true when the picture file holds the plot; for a picture not
//   held, true when the file named has content.
// Ends the program: never.
bool put_picture_in_place(const std::string& file);

// device_failure_message
// Returns: the message (for say) when the device did not open although it
//   passed the checks: "cannot open the graphics device "<device>"..." with
//   what to do; for a window whose DISPLAY is set, that the X server of that
//   display refused the connection or is gone.
// Ends the program: never.
std::string device_failure_message(std::string_view device_name, bool display_set);

// The graphics library's own lines on standard error, held back while a
// device opens: a window that does not open is then told of in ironsift's
// words only (device_failure_message), not by the library's raw error line.
// Unless drop() was called, the lines held are passed on to standard error,
// unchanged, when the object goes.
class LibraryLinesHeld {
 public:
  LibraryLinesHeld();
  ~LibraryLinesHeld();
  LibraryLinesHeld(const LibraryLinesHeld&) = delete;
  LibraryLinesHeld& operator=(const LibraryLinesHeld&) = delete;

  // drop
  //   The lines held are thrown away when the object goes, not passed on.
  // Returns: nothing.
  // Ends the program: never.
  void drop() { pass_on_ = false; }

 private:
  int saved_stderr_ = -1;      // standard error as it was; -1: nothing held
  std::FILE* held_ = nullptr;  // where the library's lines go meanwhile
  bool pass_on_ = true;
};

}  // namespace ironsift
