// File names, link chains and open failures.
#include "file_naming.h"

#include <cerrno>

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "program_end.h"
#include "record_layer_texts.h"
#include "report.h"
#include "text_fill.h"

namespace velko {

std::string file_name_of(std::string_view name) {
  std::size_t end = name.size();
  while (end > 0 && name[end - 1] == ' ') --end;
  return std::string(name.substr(0, end));
}

namespace {

// Follows the links of a name; calls on_hop with every link text on the way.
template <typename OnHop>
LinkChain follow_links(const std::string& name, OnHop on_hop) {
  constexpr int kMaxLinks = 40;  // as the kernel's own limit on a chain of links
  LinkChain chain;
  chain.end = name;
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat info {};
    if (::lstat(chain.end.c_str(), &info) != 0) {
      // A missing file (or a missing folder on the way) ends the chain: what
      // is to be made there, or why it cannot be, is for the caller's open.
      if (errno != ENOENT && errno != ENOTDIR) {
        chain.error = errno;
        chain.failed_at = chain.end;
      }
      return chain;
    }
    if (!S_ISLNK(info.st_mode)) return chain;
    if (hop == kMaxLinks) break;
    char link[PATH_MAX];
    const ssize_t size = ::readlink(chain.end.c_str(), link, sizeof link);
    if (size <= 0 || static_cast<std::size_t>(size) >= sizeof link) {
      chain.error = size < 0 ? errno : ENAMETOOLONG;
      chain.failed_at = chain.end;
      return chain;
    }
    if (chain.end.rfind("/proc/", 0) == 0 || chain.end.rfind("/dev/fd/", 0) == 0) {
      chain.through_proc = true;
    }
    const std::string to(link, static_cast<std::size_t>(size));
    on_hop(to);
    if (to.front() == '/') {
      chain.end = to;
    } else {
      const std::size_t slash = chain.end.rfind('/');
      chain.end = slash == std::string::npos ? to : chain.end.substr(0, slash + 1) + to;
    }
  }
  chain.error = ELOOP;
  chain.failed_at = name;
  return chain;
}

// The folders that hold this process's own descriptors by number:
// "/proc/self/fd", its alias "/dev/fd" (the kernel resolves it as a folder on
// the way, so readlink of "/dev/fd/1" gives the file itself, never a
// "/proc/self/fd/1" to recognise), and "/proc/<our pid>/fd".
bool in_own_descriptor_folder(std::string_view path, std::string_view& number) {
  const std::string own_pid_folder = "/proc/" + std::to_string(::getpid()) + "/fd/";
  for (const std::string_view prefix :
       {std::string_view("/proc/self/fd/"), std::string_view("/dev/fd/"),
        std::string_view("/proc/thread-self/fd/"), std::string_view(own_pid_folder)}) {
    if (path.substr(0, prefix.size()) == prefix) {
      number = path.substr(prefix.size());
      return true;
    }
  }
  return false;
}

// N of "/proc/self/fd/N" (or of the same folder by another name); -1 for any
// other path.
int descriptor_in(std::string_view path) {
  std::string_view number;
  if (!in_own_descriptor_folder(path, number) || number.empty() || number.size() > 6) return -1;
  int fd = 0;
  for (const char c : number) {
    if (c < '0' || c > '9') return -1;
    fd = fd * 10 + (c - '0');
  }
  return fd;
}

}  // namespace

LinkChain follow_link_chain(const std::string& name) {
  return follow_links(name, [](const std::string&) {});
}

std::string resolved_target(const std::string& name) {
  const LinkChain chain = follow_link_chain(name);
  return chain.error == 0 ? chain.end : name;
}

void refuse_broken_link_chain(std::string_view name, int unit) {
  const std::string file = file_name_of(name);
  if (file.empty()) return;  // the writer reports a blank name
  const LinkChain chain = follow_link_chain(file);
  if (chain.error == 0) return;
  // Said before anything is asked or run, so that no answer or computation is
  // lost to a name that could never be written.
  const std::string note = chain.error == ELOOP
                               ? fill_text(record_texts::kLinksNeverReachFile, {{"file", file}})
                               : fill_text(record_texts::kLinkTargetUnreachable, {{"file", file}});
  io_fatal(open_error_of(chain.error), unit, file, {},
           FailureReason{chain.error, chain.failed_at, note});
}

void refuse_broken_link_chains(std::initializer_list<NamedOutput> outputs) {
  for (const NamedOutput& output : outputs) refuse_broken_link_chain(output.name, output.unit);
}

int own_descriptor_named(const std::string& name) {
  int fd = descriptor_in(name);
  follow_links(name, [&](const std::string& to) {
    if (fd < 0) fd = descriptor_in(to);
  });
  return fd;
}

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string base_name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

IoError open_error_of(int err) {
  return (err == EACCES || err == EPERM || err == EROFS) ? IoError::PermissionDenied
                                                         : IoError::OpenFailure;
}

std::string_view kind_of_non_regular(mode_t mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return record_texts::kIsDirectory;
  if (S_ISFIFO(mode)) return record_texts::kIsFifo;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return record_texts::kIsDevice;
  if (S_ISSOCK(mode)) return record_texts::kIsSocket;
  return record_texts::kIsNotRegular;
}

}  // namespace velko
