// Finding the file an output name stands for, and holding it.
#include "output_target.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "file_naming.h"
#include "held_folders.h"
#include "program_end.h"
#include "record_layer_texts.h"
#include "report.h"
#include "text_fill.h"

namespace velko {
namespace {

[[noreturn]] void fail_open(const OutputTarget& target, int unit, int err) {
  io_fatal(open_error_of(err), unit, target.name, {}, {err, {}});
}

[[noreturn]] void fail_changed(const OutputTarget& target, int unit) {
  io_fatal(IoError::OpenFailure, unit, target.name, {},
           FailureReason{0, fill_text(record_texts::kChangedAtCheck, {{"file", target.name}})});
}

// Appending reads the old records; replacing only writes.
int old_file_access(bool append) { return append ? O_RDWR : O_WRONLY; }

// A name for one of this process's own descriptors (/dev/stdout): the records
// go to that descriptor, after what was written to it before, as records
// written to the stream itself would, whatever it leads to.
bool open_own_stream(OutputTarget& target, int unit) {
  const int own = own_descriptor_named(target.name);
  if (own < 0 || ::fcntl(own, F_GETFD) < 0) return false;
  target.path = target.name;
  target.kind = TargetKind::OwnStream;
  target.file = UniqueFd(::fcntl(own, F_DUPFD_CLOEXEC, 0));
  if (target.file.get() < 0) fail_open(target, unit, errno);
  return true;
}

// A device or FIFO (also behind a link): written in place, like any program
// writing to it. It is opened once; what was opened must still be the file
// looked at, so that a name changed since the look cannot lead the records
// into a regular file from its start.
void open_device(OutputTarget& target, int unit, bool append, const struct ::stat& looked_at) {
  target.path = target.name;
  target.kind = TargetKind::Device;
  const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | (append ? O_APPEND : 0);
  target.file = UniqueFd(::open(target.name.c_str(), flags));
  if (target.file.get() < 0) fail_open(target, unit, errno);
  if (::fstat(target.file.get(), &target.info) != 0 ||
      FileId::of(target.info) != FileId::of(looked_at)) {
    fail_changed(target, unit);
  }
  target.id = FileId::of(target.info);
}

// A kernel link to an open file (/proc/PID/fd/N) that leads to no path: the
// file is reached through the name alone and written in place.
void open_without_path(OutputTarget& target, int unit, bool append, const struct ::stat& followed) {
  target.path = target.name;
  target.kind = TargetKind::NoPath;
  target.file = UniqueFd(
      ::open(target.name.c_str(), old_file_access(append) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (target.file.get() < 0) fail_open(target, unit, errno);
  if (::fstat(target.file.get(), &target.info) != 0 ||
      FileId::of(target.info) != FileId::of(followed)) {
    fail_changed(target, unit);
  }
  target.id = FileId::of(target.info);
}

// The chain ended at target.base in the held folder: opens what is there,
// never through a link. `seen` is the file the name led to a moment ago
// (nullptr: it led to none).
void open_in_folder(OutputTarget& target, int unit, bool append, const struct ::stat* seen) {
  struct ::stat entry {};
  if (::fstatat(target.folder.get(), target.base.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
    const int err = errno;
    if (err != ENOENT) fail_open(target, unit, err);
    if (seen != nullptr) fail_changed(target, unit);  // it was there a moment ago
    target.kind = TargetKind::Missing;
    return;
  }
  // The chain ended here: a link or anything but a regular file now means
  // that the name was changed meanwhile.
  if (!S_ISREG(entry.st_mode) || (seen != nullptr && FileId::of(entry) != FileId::of(*seen)))
    fail_changed(target, unit);
  target.file =
      UniqueFd(::openat(target.folder.get(), target.base.c_str(),
                        old_file_access(append) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (target.file.get() < 0) {
    const int err = errno;
    if (err == ELOOP) fail_changed(target, unit);
    fail_open(target, unit, err);
  }
  if (::fstat(target.file.get(), &target.info) != 0 || FileId::of(target.info) != FileId::of(entry))
    fail_changed(target, unit);
  target.kind = TargetKind::Regular;
  target.id = FileId::of(target.info);
}

// The name's folder was held since the start of the run: its links are not
// followed again; what the file's own name in that folder holds now is
// opened, never through a link.
void open_in_held_folder(OutputTarget& target, int unit, bool append, const HeldFolder& held) {
  target.path = held.path;
  target.base = held.base;
  target.folder = UniqueFd(::fcntl(held.folder.get(), F_DUPFD_CLOEXEC, 0));
  if (target.folder.get() < 0) fail_open(target, unit, errno);
  struct ::stat entry {};
  if (::fstatat(target.folder.get(), target.base.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
      S_ISREG(entry.st_mode)) {
    open_in_folder(target, unit, append, nullptr);
    return;
  }
  if (S_ISDIR(entry.st_mode))
    io_fatal(IoError::OpenFailure, unit, target.name, {}, {0, kind_of_non_regular(entry.st_mode)});
  if (S_ISLNK(entry.st_mode)) fail_changed(target, unit);  // the chain ended here at the start
  // A device or FIFO in the held folder.
  target.kind = TargetKind::Device;
  const int flags = O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | (append ? O_APPEND : 0);
  target.file = UniqueFd(::openat(target.folder.get(), target.base.c_str(), flags));
  if (target.file.get() < 0) fail_open(target, unit, errno);
  if (::fstat(target.file.get(), &target.info) != 0 || FileId::of(target.info) != FileId::of(entry))
    fail_changed(target, unit);
  target.id = FileId::of(target.info);
  target.path = target.name;
}

}  // namespace

std::string no_temporary_reason(const std::string& folder) {
  return fill_text(record_texts::kNoTemporaryIn,
                   {{"folder", folder == "." ? record_texts::kCurrentDirectory : folder}});
}

OutputTarget find_output_target(std::string_view name, int unit, bool append) {
  OutputTarget target;
  target.name = file_name_of(name);
  if (target.name.empty()) io_fatal(IoError::OpenFailure, unit, target.name);
  if (open_own_stream(target, unit)) return target;
  if (const HeldFolder* held = held_folder_of(target.name)) {
    open_in_held_folder(target, unit, append, *held);
    return target;
  }

  struct ::stat followed {};
  const bool named_exists = ::stat(target.name.c_str(), &followed) == 0;
  if (named_exists && S_ISDIR(followed.st_mode))
    io_fatal(IoError::OpenFailure, unit, target.name, {},
             {0, kind_of_non_regular(followed.st_mode)});
  if (named_exists && !S_ISREG(followed.st_mode)) {
    open_device(target, unit, append, followed);
    return target;
  }

  const LinkChain chain = follow_link_chain(target.name);
  if (chain.error != 0)
    io_fatal(open_error_of(chain.error), unit, target.name, {}, {chain.error, chain.failed_at});
  target.path = chain.end;
  if (named_exists && chain.through_proc) {
    struct ::stat at_end {};
    if (::stat(target.path.c_str(), &at_end) != 0 || FileId::of(at_end) != FileId::of(followed)) {
      open_without_path(target, unit, append, followed);
      return target;
    }
  }

  target.base = base_name_of(target.path);
  const std::string dir = directory_of(target.path);
  if (target.base.empty() || target.base == "." || target.base == "..")
    io_fatal(IoError::OpenFailure, unit, target.name, {}, {0, kind_of_non_regular(S_IFDIR)});
  target.folder = UniqueFd(::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (target.folder.get() < 0) {
    const int err = errno;
    io_fatal(open_error_of(err), unit, target.name, {}, {err, no_temporary_reason(dir)});
  }
  open_in_folder(target, unit, append, named_exists ? &followed : nullptr);
  return target;
}

bool names_file(int dir, const std::string& name, const FileId& id) {
  struct ::stat info {};
  return ::fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(info.st_mode) &&
         FileId::of(info) == id;
}

bool still_leads_to_found_file(const OutputTarget& target) {
  switch (target.kind) {
    case TargetKind::Missing: {
      struct ::stat info {};
      return ::fstatat(target.folder.get(), target.base.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 &&
             errno == ENOENT;
    }
    case TargetKind::Regular: return names_file(target.folder.get(), target.base, target.id);
    case TargetKind::NoPath:
    case TargetKind::Device:
    case TargetKind::OwnStream: return true;
  }
  return true;
}

}  // namespace velko
