#include "picture_device.h"

#include <X11/Xlib.h>
#include <cpgplot.h>
#include <fcntl.h>
#include <sys/stat.h>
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

#include "file_naming.h"
#include "library_output.h"
#include "padded_text.h"
#include "pgplot_device.h"
#include "process_env.h"
#include "program_end.h"
#include "temporary_names.h"
#include "text_fill.h"
#include "texts.h"
#include "unique_fd.h"

namespace ironsift {

namespace {

constexpr std::string_view kWindowDevice = "/xw";
constexpr const char* kDeviceVariable = "PGPLOT_DEV";
// Long enough for a picture file's path; a cut name would write elsewhere.
constexpr std::size_t kDeviceNameLength = 1024;
// The picture's name in the private folder the library draws into.
constexpr std::string_view kLibraryFileInPrivateFolder = "picture";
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

// True when an X display can be opened (DISPLAY as set). The connection is
// kept for the whole run: an X server started to serve one client (Xvfb with
// -terminate or -reset) would otherwise end or reset as this test connection
// closes, before the window's own connection is made.
bool display_opens() {
  static Display* held_display = nullptr;
  if (held_display == nullptr) held_display = XOpenDisplay(nullptr);
  return held_display != nullptr;
}

// Empty when the picture file can be written; else the reason. Nothing is
// created or opened for writing with truncation, and no link is followed
// beyond the file's own chain, as for every output: the folder the chain ends
// in must let the file there be written, or a file be made when there is
// none. A FIFO, device or directory there is refused before anything is drawn
// (opening a FIFO to find out would wait for a reader).
std::string unwritable_reason(const std::string& file) {
  const velko::LinkChain chain = velko::follow_link_chain(file);
  if (chain.error != 0) return std::strerror(chain.error);
  const std::string base = velko::base_name_of(chain.end);
  if (base.empty() || base == "." || base == "..")
    return std::string(velko::kind_of_non_regular(S_IFDIR));
  const velko::UniqueFd folder(
      ::open(velko::directory_of(chain.end).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return std::strerror(errno);
  struct stat entry {};
  if (::fstatat(folder.get(), base.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return std::strerror(errno);
    // No file yet: the folder must let one be made. A file of our own name
    // is made to find out (the permission bits do not tell root), never the
    // picture's name itself, and removed at once.
    const velko::EndingSignalsHeld held;  // made and removed in one step
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string probe = velko::temporary_name_for(base);
      const int fd = ::openat(folder.get(), probe.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) return std::strerror(errno);
      ::close(fd);
      ::unlinkat(folder.get(), probe.c_str(), 0);
      return {};
    }
    return std::strerror(EEXIST);
  }
  if (!S_ISREG(entry.st_mode) && !S_ISLNK(entry.st_mode))
    return std::string(velko::kind_of_non_regular(entry.st_mode));
  // A link here was put in place of the file while it was looked at.
  const velko::UniqueFd existing(::openat(
      folder.get(), base.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (existing.get() < 0) return std::strerror(errno);
  return {};
}

// The picture file, held from the check to the end of the run.
velko::LibraryOutput& held_picture() {
  static velko::LibraryOutput picture;
  return picture;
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
  const bool known =
      window || types.empty() || std::find(types.begin(), types.end(), type) != types.end();
  if (!known) {
    return velko::fill_text(texts::kDeviceUnknown,
                            {{"device", device_name}, {"types", joined(types)}});
  }
  if (window && !display_opens()) {
    const char* display = std::getenv("DISPLAY");
    return velko::fill_text(
        texts::kDisplayNotOpened,
        {{"device", device_name}, {"display", display != nullptr ? display : ""}});
  }
  const std::string file = picture_file_name(device_name);
  if (!file.empty()) {
    std::string reason = unwritable_reason(file);
    if (reason.empty()) {
      const std::string inner =
          std::string(kLibraryFileInPrivateFolder) + std::string(file_extension(type));
      if (const int err = held_picture().hold(file, inner)) reason = std::strerror(err);
    }
    if (!reason.empty()) {
      return velko::fill_text(texts::kPictureNotWritable, {{"file", file}, {"reason", reason}});
    }
  }
  return {};
}

std::string device_failure_message(std::string_view device_name, bool display_set) {
  // The advice to set DISPLAY only where it is not set.
  if (!is_window_device(device_name))
    return velko::fill_text(texts::kDeviceNotOpened, {{"device", device_name}});
  if (!display_set) return velko::fill_text(texts::kDeviceNoDisplay, {{"device", device_name}});
  // The display was reachable when the device was checked: its server has
  // refused the window's own connection, or has gone since.
  const char* display = std::getenv("DISPLAY");
  return velko::fill_text(texts::kDisplayGone, {{"device", device_name},
                                                {"display", display != nullptr ? display : ""}});
}

LibraryLinesHeld::LibraryLinesHeld() {
  std::fflush(stderr);
  held_ = std::tmpfile();
  if (held_ == nullptr) return;
  saved_stderr_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved_stderr_ < 0 || ::dup2(::fileno(held_), STDERR_FILENO) < 0) {
    if (saved_stderr_ >= 0) ::close(saved_stderr_);
    saved_stderr_ = -1;
  }
}

LibraryLinesHeld::~LibraryLinesHeld() {
  if (saved_stderr_ >= 0) {
    std::fflush(stderr);
    ::dup2(saved_stderr_, STDERR_FILENO);
    ::close(saved_stderr_);
    if (pass_on_) {
      std::rewind(held_);
      char chunk[4096];
      std::size_t got = 0;
      while ((got = std::fread(chunk, 1, sizeof chunk, held_)) > 0)
        std::fwrite(chunk, 1, got, stderr);
      std::fflush(stderr);
    }
  }
  if (held_ != nullptr) std::fclose(held_);
}

std::string library_device_name(std::string_view device_name) {
  if (!held_picture().held()) return std::string(device_name);
  return held_picture().library_path() + device_type(device_name);
}

bool put_picture_in_place(const std::string& file) {
  if (held_picture().held()) return held_picture().put_in_place() == 0;
  struct stat written {};
  return ::stat(file.c_str(), &written) == 0 && written.st_size > 0;
}

}  // namespace ironsift
