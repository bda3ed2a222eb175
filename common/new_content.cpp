// The new content of an output: a temporary file, memory, or a device.
#include "new_content.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "program_end.h"
#include "temporary_names.h"

namespace velko {
namespace {

constexpr std::size_t kFlushThreshold = 1 << 16;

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

}  // namespace

int NewContent::make_temporary(int folder, const std::string& base,
                               const std::string& folder_path) {
  // Made and registered in one step, so that a signal cannot leave it behind.
  const EndingSignalsHeld held;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = temporary_name_for(base);
    const int fd =
        ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    temp_ = UniqueFd(fd);
    folder_ = folder;
    temp_base_ = name;
    temp_path_ = folder_path + name;
    register_pending_output(temp_path_);
    struct ::stat info {};
    ::fstat(fd, &info);
    temp_id_ = FileId::of(info);
    mark_temporary_in_use(fd);
    return 0;
  }
  return EEXIST;
}

bool NewContent::keep_attributes_of(int old_fd, const struct ::stat& old) {
  const int fd = temp_.get();
  if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
      ::fchown(fd, old.st_uid, old.st_gid) != 0)
    return false;
  ::fchmod(fd, old.st_mode & 07777);  // after the owner: a change of owner clears set-id bits
  const ssize_t list_size = ::flistxattr(old_fd, nullptr, 0);
  if (list_size <= 0) return true;  // none, or a file system without them
  std::vector<char> names(static_cast<std::size_t>(list_size));
  const ssize_t got = ::flistxattr(old_fd, names.data(), names.size());
  if (got < 0) return false;
  for (std::size_t at = 0; at < static_cast<std::size_t>(got);
       at += std::strlen(names.data() + at) + 1) {
    const char* attribute = names.data() + at;
    const ssize_t size = ::fgetxattr(old_fd, attribute, nullptr, 0);
    std::vector<char> value(static_cast<std::size_t>(size > 0 ? size : 0));
    const ssize_t read =
        size > 0 ? ::fgetxattr(old_fd, attribute, value.data(), value.size()) : size;
    if (read < 0 ||
        ::fsetxattr(fd, attribute, value.data(), static_cast<std::size_t>(read), 0) != 0)
      return false;
  }
  return true;
}

void NewContent::give_new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(temp_.get(), 0666 & ~mask);
}

int NewContent::write_out(const char* data, std::size_t size) {
  const int fd = straight_.get() >= 0 ? straight_.get() : temp_.get();
  if (own_stream_) std::fflush(nullptr);
  const int err = write_all(fd, data, size);
  if (err == 0) written_ += static_cast<off_t>(size);
  return err;
}

int NewContent::append(std::string_view bytes) {
  buffer_ += bytes;
  return buffer_.size() >= kFlushThreshold ? flush() : 0;
}

int NewContent::flush() {
  if (buffer_.empty() || in_memory_) return 0;
  if (const int err = write_out(buffer_.data(), buffer_.size())) return err;
  buffer_.clear();
  return 0;
}

int NewContent::sync() {
  if (const int err = flush()) return err;
  if (straight_.get() >= 0) {
    // A device or FIFO has nothing to sync to disk; it is done with here.
    return ::close(straight_.release()) != 0 ? errno : 0;
  }
  if (temp_.get() >= 0 && ::fsync(temp_.get()) != 0) return errno;
  return 0;
}

off_t NewContent::size() const { return written_ + static_cast<off_t>(buffer_.size()); }

int NewContent::reserve_room_in(int old_fd) const {
  if (::fallocate(old_fd, FALLOC_FL_KEEP_SIZE, 0, size()) != 0 &&
      (errno == ENOSPC || errno == EDQUOT))
    return errno;
  return 0;
}

int NewContent::copy_into(int fd, off_t& total) const {
  total = 0;
  if (in_memory_) {
    total = static_cast<off_t>(buffer_.size());
    return write_all(fd, buffer_.data(), buffer_.size());
  }
  return copy_from_start(temp_.get(), [&](const char* data, std::size_t size) {
    total += static_cast<off_t>(size);
    return write_all(fd, data, size);
  });
}

int NewContent::copy_from_start_of(int fd) {
  char last = '\n';
  const int err = copy_from_start(fd, [&](const char* data, std::size_t size) {
    last = data[size - 1];
    return append(std::string_view(data, size));
  });
  if (err != 0) return err;
  return last != '\n' ? append("\n") : 0;  // a last record without its line end gets one
}

void NewContent::temporary_put_in_place() noexcept {
  if (!temp_path_.empty()) unregister_pending_output(temp_path_);
  temp_.reset();
  temp_base_.clear();
  temp_path_.clear();
}

void NewContent::discard() noexcept {
  temp_.reset();
  straight_.reset();
  if (temp_base_.empty()) return;
  ::unlinkat(folder_, temp_base_.c_str(), 0);
  unregister_pending_output(temp_path_);
  temp_base_.clear();
  temp_path_.clear();
}

}  // namespace velko
