// Opening a file for reading and choosing how its bytes are read.
#include "byte_source.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "buffered_file.h"
#include "file_naming.h"
#include "mapped_file.h"
#include "program_end.h"
#include "report.h"
#include "sigbus_guard.h"
#include "unique_fd.h"

namespace velko {

std::unique_ptr<ByteSource> open_byte_source(const std::string& name, int unit,
                                             bool create_if_missing) {
  // Without blocking: a FIFO must not hang the open; it is refused below.
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0 && errno == ENOENT) {
    if (!create_if_missing) return nullptr;  // a missing file reads as empty
    fd = ::open(name.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
  }
  if (fd < 0) {
    const int err = errno;
    io_fatal(open_error_of(err), unit, name, {}, {err, {}});
  }
  // Only a regular file is a record file: a directory, a FIFO or a device
  // (which could block or never end) is refused.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int err = errno;
    const std::string_view kind = info.st_mode != 0 ? kind_of_non_regular(info.st_mode) : "";
    ::close(fd);
    io_fatal(IoError::OpenFailure, unit, name, {}, {kind.empty() ? err : 0, kind});
  }
  UniqueFd file(fd);
  // A regular file is mapped window by window; one that says it is empty (as
  // those of /proc do) is read into a buffer, as is any file when no
  // bus-error slot is free.
  if (info.st_size > 0) {
    if (SigbusGuard guard = SigbusGuard::claim())
      return std::make_unique<MappedFile>(std::move(file), std::move(guard));
  }
  return std::make_unique<BufferedFile>(std::move(file));
}

}  // namespace velko
