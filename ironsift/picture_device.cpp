#include "picture_device.h"

#include <X11/Xlib.h>
#include <cpgplot.h>
#include <fcntl.h>
// giza's header declares its functions without C linkage for C++.
extern "C" {
#include <giza.h>
}
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "padded_text.h"
#include "pgplot_device.h"
#include "process_env.h"
#include "texts.h"

namespace ironsift {

namespace {

constexpr std::string_view kWindowDevice = "/xw";
constexpr const char* kDeviceVariable = "PGPLOT_DEV";
// Long enough for a picture file's path; a cut name would write elsewhere.
constexpr std::size_t kDeviceNameLength = 1024;
// The name the library gives a picture file when the device names none.
constexpr std::string_view kLibraryDefaultFile = "giza";

std::string lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

// The extension of a file device's pictures; empty for a device that writes
// no file.
std::string_view file_extension(std::string_view type) {
  if (type == "/png") return ".png";
  if (type == "/svg") return ".svg";
  if (type == "/eps") return ".eps";
  if (type == "/pdf" || type == "/vpdf") return ".pdf";
  if (type == "/ps" || type == "/vps") return ".ps";
  return {};
}

// The device list the library prints on standard output, one device a line
// after a tab ("\t/png or file.png   (...)"): the words that begin with "/".
std::vector<std::string> printed_device_types() {
  std::vector<std::string> types;
  std::fflush(stdout);
  std::FILE* capture = std::tmpfile();
  if (capture == nullptr) return types;
  const int saved = ::dup(STDOUT_FILENO);
  if (saved < 0) {
    std::fclose(capture);
    return types;
  }
  ::dup2(::fileno(capture), STDOUT_FILENO);
  giza_print_device_list();
  std::fflush(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  std::rewind(capture);
  char line[512];
  while (std::fgets(line, sizeof line, capture) != nullptr) {
    if (line[0] != '\t') continue;
    const std::string_view rest(line + 1);
    const std::size_t end = rest.find_first_of(" \t\n");
    const std::string_view word = rest.substr(0, end);
    if (word.size() > 1 && word.front() == '/') types.push_back(lower(word));
  }
  std::fclose(capture);
  return types;
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += ", ";
    text += word;
  }
  return text;
}

// True when an X display can be opened (DISPLAY as set).
bool display_opens() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XCloseDisplay(display);
  return true;
}

// Empty when the file can be written; else the reason. A file that did not
// exist is created to find out, and removed again.
std::string unwritable_reason(const std::string& file) {
  const bool existed = ::access(file.c_str(), F_OK) == 0;
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  if (!existed) ::unlink(file.c_str());
  return {};
}

}  // namespace

std::string plot_device_name() {
  const std::string value = velko::environment_text(kDeviceVariable, kDeviceNameLength);
  const std::string_view name = velko::trimmed(value);
  return name.empty() ? std::string(kWindowDevice) : std::string(name);
}

bool plot_device_chosen() {
  return !velko::trimmed(velko::environment_text(kDeviceVariable, kDeviceNameLength)).empty();
}

std::vector<std::string> library_device_types() {
  // The PGPLOT inquiry (cpgqndt/cpgqdt) answers with the real list in some
  // builds; giza 1.3 answers one empty entry, and its printed list serves.
  std::vector<std::string> types;
  int count = 0;
  cpgqndt(&count);
  for (int n = 1; n <= count && n <= 64; ++n) {
    char type[72] = {};
    char description[72] = {};
    int type_length = 64;
    int description_length = 64;
    int interactive = 0;
    cpgqdt(n, type, &type_length, description, &description_length, &interactive);
    const std::string_view word(type, static_cast<std::size_t>(std::clamp(type_length, 0, 64)));
    const std::string_view trimmed = velko::trimmed(word);
    if (trimmed.size() > 1 && trimmed.front() == '/') types.push_back(lower(trimmed));
  }
  return types.empty() ? printed_device_types() : types;
}

std::string device_type(std::string_view device_name) {
  const std::size_t slash = device_name.rfind('/');
  if (slash != std::string_view::npos) return lower(device_name.substr(slash));
  const std::size_t dot = device_name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 >= device_name.size()) return {};
  return "/" + lower(device_name.substr(dot + 1));
}

std::string picture_file_name(std::string_view device_name) {
  const std::string type = device_type(device_name);
  const std::string_view extension = file_extension(type);
  if (extension.empty()) return {};
  const std::size_t slash = device_name.rfind('/');
  std::string file(slash == std::string_view::npos ? device_name : device_name.substr(0, slash));
  if (file.empty()) file = kLibraryDefaultFile;
  if (lower(file).ends_with(extension)) return file;
  // "v.ps" names the file as a whole; "x/png" gets the extension added.
  if (slash == std::string_view::npos) return file;
  return file + std::string(extension);
}

std::string device_refusal(std::string_view device_name) {
  const bool window = is_window_device(device_name);
  if (window && !display_is_set()) return device_failure_message(device_name, false);
  const std::vector<std::string> types = library_device_types();
  const std::string type = device_type(device_name);
  // Without a list (the library's could not be read) the library decides.
  const bool known = window || types.empty() ||
                     std::find(types.begin(), types.end(), type) != types.end();
  if (!known) {
    return std::string(texts::kDeviceUnknownStart) + std::string(device_name) +
           std::string(texts::kDeviceUnknownMiddle) + joined(types) +
           std::string(texts::kDeviceUnknownEnd);
  }
  if (window && !display_opens()) {
    const char* display = std::getenv("DISPLAY");
    return std::string(texts::kDeviceNotOpenedStart) + std::string(device_name) +
           std::string(texts::kDisplayNotOpenedMiddle) + (display != nullptr ? display : "") +
           std::string(texts::kDisplayNotOpenedEnd);
  }
  const std::string file = picture_file_name(device_name);
  if (!file.empty()) {
    const std::string reason = unwritable_reason(file);
    if (!reason.empty()) {
      return std::string(texts::kPictureNotWritableStart) + file +
             std::string(texts::kPictureNotWritableMiddle) + reason +
             std::string(texts::kPictureNotWritableEnd);
    }
  }
  return {};
}

std::string device_failure_message(std::string_view device_name, bool display_set) {
  std::string message(texts::kDeviceNotOpenedStart);
  message += device_name;
  // The advice to set DISPLAY only where it is not set.
  if (is_window_device(device_name) && !display_set) {
    message += texts::kDeviceNoDisplay;
    message += texts::kDeviceNotOpenedEnd;
  } else {
    message += texts::kDeviceNotOpenedQuoteEnd;
    message += texts::kDeviceNotOpenedOtherEnd;
  }
  return message;
}

}  // namespace ironsift
