// Writing record files: the check that finds and holds the file meant, the
// one place that chooses how the new content takes its place, one function
// per way of doing so, and the commit that does them together.
#include "record_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "file_naming.h"
#include "formatted_io.h"
#include "list_write.h"
#include "program_end.h"
#include "report.h"

namespace velko {
namespace {

// ---- the writer's report lines ----------------------------------------------

// "<name><text>" when the name leads to another file than the one checked.
constexpr std::string_view kChangedAtCheck =
    " changed while it was being checked (another file or a link was put in its place); "
    "nothing was written";
constexpr std::string_view kChangedBeforeCommit =
    " was replaced by another file or a link after it was checked; the new content was not "
    "written to it";
// "<start><folder>" when no temporary file can be made beside the target.
constexpr std::string_view kNoTemporaryIn = "cannot create a temporary file in ";
constexpr std::string_view kCurrentDirectory = "the current directory";
// "nothing was changed: A and B are as before".
constexpr std::string_view kNothingChanged = "nothing was changed: ";
constexpr std::string_view kIncomplete = " may be incomplete; any other file is as before";
// "<name> may be incomplete; <names> already hold(s) the new content; any
// other file is as before".
constexpr std::string_view kIncompleteAfterCopies = " may be incomplete; ";
constexpr std::string_view kHoldsNewContent = " already holds the new content; any other file is as before";
constexpr std::string_view kHoldNewContent = " already hold the new content; any other file is as before";

constexpr std::size_t kFlushThreshold = 1 << 16;
constexpr int kChanged = -1;  // a step's result: the name leads to another file than checked

// Writes all bytes; returns 0 or the errno of the failure.
int write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t done = ::write(fd, data, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += done;
    size -= static_cast<std::size_t>(done);
  }
  return 0;
}

// The one copy loop: reads the file `from` from its start to its end (its
// position is not used or moved) and hands each chunk to sink(data, size),
// which returns 0 or an errno. Returns 0 or the errno of the failure.
template <typename Sink>
int copy_from_start(int from, Sink sink) {
  char chunk[1 << 16];
  off_t at = 0;
  for (;;) {
    const ssize_t got = ::pread(from, chunk, sizeof chunk, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    if (const int err = sink(chunk, static_cast<std::size_t>(got))) return err;
    at += got;
  }
}

// Syncs a directory, so that a rename in it survives a power cut. File systems
// that cannot sync a directory have nothing to lose there.
void sync_directory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Six characters for a temporary file's name, as mkstemp makes them.
std::string random_suffix() {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6] = {};
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    static unsigned counter = 0;
    const unsigned seed = static_cast<unsigned>(::getpid()) * 7919u + ++counter * 104729u +
                          static_cast<unsigned>(::clock());
    for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
  }
  std::string suffix;
  for (const unsigned char byte : bytes) suffix += kLetters[byte % (sizeof kLetters - 1)];
  return suffix;
}

bool is_permission_error(int err) { return err == EACCES || err == EPERM || err == EROFS; }

IoError placement_error_of(int err) {
  return open_error_of(err) == IoError::PermissionDenied ? IoError::PermissionDenied
                                                         : IoError::WriteFailure;
}

}  // namespace

// What the check found at the name.
struct RecordWriter::Found {
  bool exists = false;
  bool device = false;       // not a regular file: written in place
  bool no_path = false;      // reached through a kernel link that leads to no path
  struct ::stat info {};     // the existing file
};

// One file put in place, and how to take it back: the old file stays
// reachable (under the temporary name after an exchange, or under a backup
// name) until the step is finished or undone.
struct writer_detail::Step {
  int dir = -1;
  std::string temp;    // names in dir
  std::string target;
  std::string backup;  // the old file's second name, when kept by a link or moved aside
  std::string backup_path;
  bool exchanged = false;
  bool created = false;  // the target did not exist before
};

namespace {

writer_detail::FileId id_of(const struct ::stat& info) { return {info.st_dev, info.st_ino}; }

// True when `name` in `dir` is (not through a link) the file `id`.
bool names_file(int dir, const std::string& name, const writer_detail::FileId& id) {
  struct ::stat info {};
  return ::fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(info.st_mode) &&
         writer_detail::FileId{info.st_dev, info.st_ino} == id;
}

// Takes a step back: the old file returns to its name.
void undo(const writer_detail::Step& step) noexcept {
  if (step.exchanged) {
    ::renameat2(step.dir, step.temp.c_str(), step.dir, step.target.c_str(), RENAME_EXCHANGE);
  } else if (step.created) {
    ::renameat(step.dir, step.target.c_str(), step.dir, step.temp.c_str());
  } else if (!step.backup.empty()) {
    ::renameat(step.dir, step.backup.c_str(), step.dir, step.target.c_str());
    unregister_pending_output(step.backup_path);
  }
}

// Ends a step: the old file's remaining name goes.
void finish_step(const writer_detail::Step& step) noexcept {
  if (step.exchanged) ::unlinkat(step.dir, step.temp.c_str(), 0);
  if (!step.backup.empty()) {
    ::unlinkat(step.dir, step.backup.c_str(), 0);
    unregister_pending_output(step.backup_path);
  }
}

}  // namespace

// ---- the check ----------------------------------------------------------------

RecordWriter::RecordWriter(std::string_view name, int unit, Mode mode)
    : name_(file_name_of(name)), unit_(unit), mode_(mode) {
  if (name_.empty()) io_fatal(IoError::OpenFailure, unit_, name_);
  if (open_own_stream()) {
    placement_ = Placement::Device;
    return;
  }
  const Found found = check_target();
  placement_ = choose_placement(found);
  if (placement_ == Placement::Device) {
    open_device(found);
    return;
  }
  prepare_new_content(found);
}

// A name for one of this process's own descriptors (/dev/stdout): the records
// go to that descriptor, after what was written to it before, as records
// written to the stream itself would, whatever it leads to.
bool RecordWriter::open_own_stream() {
  const int own = own_descriptor_named(name_);
  if (own < 0 || ::fcntl(own, F_GETFD) < 0) return false;
  target_ = name_;
  to_own_stream_ = true;
  fd_ = ::fcntl(own, F_DUPFD_CLOEXEC, 0);
  if (fd_ < 0) {
    const int err = errno;
    io_fatal(open_error_of(err), unit_, name_, {}, {err, {}});
  }
  return true;
}

// Finds the file meant and holds it: the name is followed through its links
// to the final file, whose folder is opened, and the file in it is opened
// without following a link there (O_NOFOLLOW); the file opened must be the one
// looked at. An existing file that the user may not write is refused here,
// before anything is written.
RecordWriter::Found RecordWriter::check_target() {
  Found found;
  struct ::stat followed {};
  const bool named_exists = ::stat(name_.c_str(), &followed) == 0;
  if (named_exists && S_ISDIR(followed.st_mode))
    io_fatal(IoError::OpenFailure, unit_, name_, {}, {0, kind_of_non_regular(followed.st_mode)});
  if (named_exists && !S_ISREG(followed.st_mode)) {
    found.exists = found.device = true;
    found.info = followed;
    return found;
  }

  const LinkChain chain = follow_link_chain(name_);
  if (chain.error != 0)
    io_fatal(open_error_of(chain.error), unit_, name_, {}, {chain.error, chain.failed_at});
  target_ = chain.end;
  if (named_exists && chain.through_proc) {
    // A kernel link to an open file (/proc/PID/fd/N) may lead to no path: the
    // file is then reached through the name alone and written in place.
    struct ::stat at_end {};
    if (::stat(target_.c_str(), &at_end) != 0 || id_of(at_end) != id_of(followed)) {
      target_ = name_;
      const int access = mode_ == Mode::Append ? O_RDWR : O_WRONLY;  // appending reads the old records
      old_fd_ = ::open(name_.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      struct ::stat opened {};
      if (old_fd_ < 0) {
        const int err = errno;
        io_fatal(open_error_of(err), unit_, name_, {}, {err, {}});
      }
      if (::fstat(old_fd_, &opened) != 0 || id_of(opened) != id_of(followed)) fail_changed();
      found.exists = found.no_path = true;
      found.info = opened;
      old_id_ = id_of(opened);
      return found;
    }
  }

  base_ = base_name_of(target_);
  const std::string dir = directory_of(target_);
  if (base_.empty() || base_ == "." || base_ == "..")
    io_fatal(IoError::OpenFailure, unit_, name_, {}, {0, kind_of_non_regular(S_IFDIR)});
  dir_fd_ = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd_ < 0) {
    const int err = errno;
    const std::string what = std::string(kNoTemporaryIn) + (dir == "." ? std::string(kCurrentDirectory) : dir);
    io_fatal(open_error_of(err), unit_, name_, {}, {err, what});
  }
  struct ::stat entry {};
  if (::fstatat(dir_fd_, base_.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
    const int err = errno;
    if (err != ENOENT) io_fatal(open_error_of(err), unit_, name_, {}, {err, {}});
    if (named_exists) fail_changed();  // it was there a moment ago
    return found;
  }
  // The chain ended here: a link or anything but a regular file now means
  // that the name was changed meanwhile.
  if (!S_ISREG(entry.st_mode) || (named_exists && id_of(entry) != id_of(followed))) fail_changed();
  const int access = mode_ == Mode::Append ? O_RDWR : O_WRONLY;  // appending reads the old records
  old_fd_ = ::openat(dir_fd_, base_.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (old_fd_ < 0) {
    const int err = errno;
    if (err == ELOOP) fail_changed();
    io_fatal(open_error_of(err), unit_, name_, {}, {err, {}});
  }
  struct ::stat opened {};
  if (::fstat(old_fd_, &opened) != 0 || id_of(opened) != id_of(entry)) fail_changed();
  found.exists = true;
  found.info = opened;
  old_id_ = id_of(opened);
  return found;
}

// A device or FIFO (also behind a link): written in place, like any program
// writing to it. It is opened once; what was opened must still be no regular
// file, so that a name changed since the look cannot lead the records into a
// regular file from its start.
void RecordWriter::open_device(const Found& found) {
  target_ = name_;
  const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | (mode_ == Mode::Append ? O_APPEND : 0);
  fd_ = ::open(name_.c_str(), flags);
  if (fd_ < 0) {
    const int err = errno;
    io_fatal(open_error_of(err), unit_, name_, {}, {err, {}});
  }
  struct ::stat opened {};
  if (::fstat(fd_, &opened) != 0 || id_of(opened) != id_of(found.info)) fail_changed();
}

// The one place that chooses how the new content takes the old file's place.
// Preparing the content may still turn an exchange into a copy (attributes
// that cannot be kept, no room for a temporary file beside a linked target).
RecordWriter::Placement RecordWriter::choose_placement(const Found& found) const {
  if (found.device) return Placement::Device;
  if (!found.exists) return Placement::Rename;
  if (found.no_path || found.info.st_nlink > 1) return Placement::Copy;  // the file stays the same file
  return Placement::Exchange;
}

void RecordWriter::prepare_new_content(const Found& found) {
  if (found.no_path) {
    in_memory_ = true;
  } else if (const int err = make_temporary()) {
    // A file reached through a link whose folder the user may not write
    // into: written in place, as a file with hard links is.
    if (found.exists && target_ != name_ && is_permission_error(err)) {
      in_memory_ = true;
      placement_ = Placement::Copy;
    } else {
      const std::string dir = directory_of(target_);
      const std::string what = std::string(kNoTemporaryIn) + (dir == "." ? std::string(kCurrentDirectory) : dir);
      io_fatal(open_error_of(err), unit_, name_, {}, {err, what});
    }
  }
  if (placement_ == Placement::Exchange) keep_attributes_of(found);
  if (!found.exists) {
    // A new file gets the usual permission bits (0666 less the umask).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
  }
  if (mode_ == Mode::Append && found.exists) copy_old_records();
}

// Makes the temporary file beside the target, in the folder held since the
// check, never through a link. Returns 0 or the errno of the failure.
int RecordWriter::make_temporary() {
  // Made and registered in one step, so that a signal cannot leave it behind.
  const EndingSignalsHeld held;
  const std::string folder_part = target_.substr(0, target_.size() - base_.size());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string base = base_ + "." + random_suffix();
    const int fd = ::openat(dir_fd_, base.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    fd_ = fd;
    temp_base_ = base;
    temp_path_ = folder_part + base;
    register_pending_output(temp_path_);
    struct ::stat info {};
    ::fstat(fd_, &info);
    temp_id_ = id_of(info);
    return 0;
  }
  return EEXIST;
}

// The replacement takes the old file's owner, group, mode and extended
// attributes; where one of them cannot be given to it, the new content is
// copied into the old file instead.
void RecordWriter::keep_attributes_of(const Found& found) {
  const struct ::stat& old = found.info;
  if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(fd_, old.st_uid, old.st_gid) != 0) {
    placement_ = Placement::Copy;
    return;
  }
  ::fchmod(fd_, old.st_mode & 07777);  // after the owner: a change of owner clears set-id bits
  const ssize_t list_size = ::flistxattr(old_fd_, nullptr, 0);
  if (list_size <= 0) return;  // none, or a file system without them
  std::vector<char> names(static_cast<std::size_t>(list_size));
  const ssize_t got = ::flistxattr(old_fd_, names.data(), names.size());
  if (got < 0) {
    placement_ = Placement::Copy;
    return;
  }
  for (std::size_t at = 0; at < static_cast<std::size_t>(got); at += std::strlen(names.data() + at) + 1) {
    const char* attribute = names.data() + at;
    const ssize_t size = ::fgetxattr(old_fd_, attribute, nullptr, 0);
    std::vector<char> value(static_cast<std::size_t>(size > 0 ? size : 0));
    const ssize_t read = size > 0 ? ::fgetxattr(old_fd_, attribute, value.data(), value.size()) : size;
    if (read < 0 || ::fsetxattr(fd_, attribute, value.data(), static_cast<std::size_t>(read), 0) != 0) {
      placement_ = Placement::Copy;
      return;
    }
  }
}

// Appending copies the old records first, through the descriptor opened at
// the check, so that the old file stays as it was until the complete new one
// replaces it.
void RecordWriter::copy_old_records() {
  char last = '\n';
  const int err = copy_from_start(old_fd_, [&](const char* data, std::size_t size) {
    last = data[size - 1];
    buffer_.append(data, size);
    if (buffer_.size() >= kFlushThreshold) flush_buffer();
    return 0;
  });
  if (err != 0) fail_write(err);
  if (last != '\n') buffer_ += '\n';  // a last record without its line end gets one
}

// ---- writing ----------------------------------------------------------------------

RecordWriter::~RecordWriter() {
  if (!closed_) drop_temporary();
  finish();
}

void RecordWriter::drop_temporary() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (temp_base_.empty()) return;
  ::unlinkat(dir_fd_, temp_base_.c_str(), 0);
  unregister_pending_output(temp_path_);
  temp_base_.clear();
  temp_path_.clear();
}

// Lets go of what the writer holds.
void RecordWriter::finish() noexcept {
  for (int* fd : {&fd_, &old_fd_, &dir_fd_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

void RecordWriter::fail_changed() {
  drop_temporary();
  closed_ = true;
  io_fatal(IoError::OpenFailure, unit_, name_, {}, FailureReason{0, name_ + std::string(kChangedAtCheck)});
}

void RecordWriter::fail_write(int err) {
  drop_temporary();
  closed_ = true;
  io_fatal(IoError::WriteFailure, unit_, name_, {}, FailureReason{err, {}});
}

void RecordWriter::flush_buffer() {
  if (buffer_.empty() || in_memory_) return;
  // What the program wrote to its own streams comes first.
  if (to_own_stream_) std::fflush(nullptr);
  if (const int err = write_all(fd_, buffer_.data(), buffer_.size())) fail_write(err);
  buffer_.clear();
}

void RecordWriter::write_record(std::string_view record) {
  if (synced_ || closed_) throw std::logic_error("record written after sync: " + name_);
  buffer_ += record;
  buffer_ += '\n';
  ++records_;
  if (buffer_.size() >= kFlushThreshold) flush_buffer();
}

void RecordWriter::write_formatted(const Layout& layout, std::span<const OutValue> values) {
  for (const std::string& record : format_records(layout, values)) write_record(record);
}

void RecordWriter::write_list(std::span<const OutValue> values) { write_record(list_record(values)); }

// The room for content copied into the old file is taken before any file of
// the update is touched, so that a full disk stops the update while every
// file is as it was (where the file system can reserve room; elsewhere the
// copy itself meets the full disk).
void RecordWriter::reserve_room_in_old_file(off_t size) {
  if (::fallocate(old_fd_, FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
      (errno == ENOSPC || errno == EDQUOT)) {
    fail_write(errno);
  }
}

void RecordWriter::sync() {
  if (closed_ || synced_) return;
  flush_buffer();
  if (placement_ == Placement::Device) {
    // A device or FIFO has nothing to sync to disk; it is done with here.
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) fail_write(errno);
  } else if (in_memory_) {
    reserve_room_in_old_file(static_cast<off_t>(buffer_.size()));
  } else {
    if (::fsync(fd_) != 0) fail_write(errno);
    if (placement_ == Placement::Copy) {
      struct stat written {};
      if (::fstat(fd_, &written) != 0) fail_write(errno);
      reserve_room_in_old_file(written.st_size);
    }
  }
  synced_ = true;
}

void RecordWriter::close() {
  RecordWriter* self = this;
  commit_together(std::span<RecordWriter* const>(&self, 1));
}

// ---- putting in place -----------------------------------------------------------

// True when the name still leads to the file checked (or still to none).
bool RecordWriter::still_the_checked_file() const {
  if (placement_ == Placement::Device || dir_fd_ < 0) return true;  // opened once, nothing to look up
  if (placement_ == Placement::Rename) {
    struct ::stat info {};
    return ::fstatat(dir_fd_, base_.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
  }
  return names_file(dir_fd_, base_, old_id_);
}

// No old file: the temporary file gets the name, unless something has taken
// the name meanwhile.
int RecordWriter::put_by_rename(Step& step) const {
  if (::renameat2(dir_fd_, temp_base_.c_str(), dir_fd_, base_.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return errno == EEXIST ? kChanged : errno;
    if (::renameat(dir_fd_, temp_base_.c_str(), dir_fd_, base_.c_str()) != 0) return errno;
  }
  step.created = true;
  return names_file(dir_fd_, base_, temp_id_) ? 0 : kChanged;
}

// The temporary file and the old file swap names: what was swapped out must
// be the file checked, and what took the name the new one.
int RecordWriter::put_by_exchange(Step& step) const {
  if (::renameat2(dir_fd_, temp_base_.c_str(), dir_fd_, base_.c_str(), RENAME_EXCHANGE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return errno;
    return put_without_exchange(step);
  }
  step.exchanged = true;
  return names_file(dir_fd_, temp_base_, old_id_) && names_file(dir_fd_, base_, temp_id_) ? 0 : kChanged;
}

// No exchange on this file system: the old file keeps a second name (a hard
// link, or, without hard links as on vfat, it is moved aside under a free
// name), so that the rename of the new file over it can be taken back.
int RecordWriter::put_without_exchange(Step& step) const {
  const std::string folder_part = temp_path_.substr(0, temp_path_.size() - temp_base_.size());
  bool links_refused = false;
  for (int attempt = 0; attempt < 100 && step.backup.empty() && !links_refused; ++attempt) {
    const std::string name = temp_base_ + ".old" + std::to_string(attempt);
    if (::linkat(dir_fd_, base_.c_str(), dir_fd_, name.c_str(), 0) == 0) step.backup = name;
    else if (errno != EEXIST) links_refused = true;
  }
  const bool moved_aside = step.backup.empty();
  for (int attempt = 0; attempt < 100 && step.backup.empty(); ++attempt) {
    const std::string name = temp_base_ + ".old" + std::to_string(attempt);
    struct ::stat taken {};
    if (::fstatat(dir_fd_, name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) continue;
    if (::renameat(dir_fd_, base_.c_str(), dir_fd_, name.c_str()) != 0) return errno;
    step.backup = name;
  }
  if (step.backup.empty()) return EEXIST;
  step.backup_path = folder_part + step.backup;
  register_pending_output(step.backup_path);
  const auto take_back = [&](int result) {
    if (moved_aside) ::renameat(dir_fd_, step.backup.c_str(), dir_fd_, base_.c_str());
    else ::unlinkat(dir_fd_, step.backup.c_str(), 0);
    unregister_pending_output(step.backup_path);
    step.backup.clear();
    return result;
  };
  if (!names_file(dir_fd_, step.backup, old_id_)) return take_back(kChanged);
  if (::renameat(dir_fd_, temp_base_.c_str(), dir_fd_, base_.c_str()) != 0) return take_back(errno);
  return 0;
}

// The new content is copied into the old file through the descriptor opened
// at the check, from its start, and the file is cut to its length and synced.
int RecordWriter::put_by_copy() const {
  if (::lseek(old_fd_, 0, SEEK_SET) < 0) return errno;
  off_t total = 0;
  int err = 0;
  if (in_memory_) {
    err = write_all(old_fd_, buffer_.data(), buffer_.size());
    total = static_cast<off_t>(buffer_.size());
  } else {
    err = copy_from_start(fd_, [&](const char* data, std::size_t size) {
      total += static_cast<off_t>(size);
      return write_all(old_fd_, data, size);
    });
  }
  if (err == 0 && ::ftruncate(old_fd_, total) != 0) err = errno;
  if (err == 0 && ::fsync(old_fd_) != 0) err = errno;
  return err;
}

void commit_together(std::span<RecordWriter* const> writers) {
  using Placement = RecordWriter::Placement;
  for (RecordWriter* writer : writers) writer->sync();

  std::vector<writer_detail::Step> placed;
  placed.reserve(writers.size());
  // A failure puts back what was done and ends with the report, which says
  // that every file is as it was.
  std::string names;
  for (RecordWriter* writer : writers) {
    if (!names.empty()) names += writers.size() > 2 ? ", " : " and ";
    names += writer->name_;
  }
  const std::string untouched =
      std::string(kNothingChanged) + names + (writers.size() > 1 ? " are" : " is") + " as before";
  // Copies finished before a later one failed: they cannot be taken back, so
  // the report names them as holding the new content.
  std::string copied;
  int copies_done = 0;
  const auto fail = [&](RecordWriter& writer, int err, bool copy_begun = false) {
    for (auto step = placed.rbegin(); step != placed.rend(); ++step) undo(*step);
    writer.drop_temporary();
    writer.closed_ = true;
    std::string note = copy_begun ? writer.name_ + std::string(kIncomplete)
                       : writers.size() > 1 ? untouched : std::string();
    if (copy_begun && !copied.empty()) {
      note = writer.name_ + std::string(kIncompleteAfterCopies) + copied +
             std::string(copies_done == 1 ? kHoldsNewContent : kHoldNewContent);
    }
    if (err == kChanged) {
      const std::string what = writer.name_ + std::string(kChangedBeforeCommit);
      io_fatal(IoError::WriteFailure, writer.unit_, writer.name_, {}, FailureReason{0, what, note});
    }
    io_fatal(placement_error_of(err), writer.unit_, writer.name_, {}, FailureReason{err, {}, note});
  };

  const EndingSignalsHeld held;  // all of it, or none of it
  for (RecordWriter* writer : writers)
    if (!writer->closed_ && !writer->still_the_checked_file()) fail(*writer, kChanged);
  for (RecordWriter* writer : writers) {
    if (writer->closed_ || (writer->placement_ != Placement::Rename && writer->placement_ != Placement::Exchange))
      continue;
    placed.push_back(writer_detail::Step{writer->dir_fd_, writer->temp_base_, writer->base_, {}, {}, false, false});
    const int err = writer->placement_ == Placement::Rename ? writer->put_by_rename(placed.back())
                                                            : writer->put_by_exchange(placed.back());
    if (err != 0) fail(*writer, err);
  }
  // Copies into old files come last: they cannot be taken back once begun.
  for (RecordWriter* writer : writers) {
    if (writer->closed_ || writer->placement_ != Placement::Copy) continue;
    if (const int err = writer->put_by_copy()) fail(*writer, err, true);
    copied += (copied.empty() ? "" : ", ") + writer->name_;
    ++copies_done;
  }
  for (const writer_detail::Step& step : placed) finish_step(step);
  std::vector<std::string> directories;
  for (RecordWriter* writer : writers) {
    if (writer->closed_) continue;
    if (writer->placement_ == Placement::Rename || writer->placement_ == Placement::Exchange)
      directories.push_back(directory_of(writer->target_));
    if (writer->placement_ == Placement::Copy) writer->drop_temporary();
    if (!writer->temp_path_.empty()) unregister_pending_output(writer->temp_path_);
    writer->temp_base_.clear();
    writer->temp_path_.clear();
    writer->closed_ = true;
    writer->finish();
  }
  std::sort(directories.begin(), directories.end());
  directories.erase(std::unique(directories.begin(), directories.end()), directories.end());
  for (const std::string& dir : directories) sync_directory(dir);
}

}  // namespace velko
