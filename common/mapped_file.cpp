// Reading a regular file window by window through a mapping.
#include "mapped_file.h"

#include <algorithm>
#include <utility>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velko {
namespace {

// Bytes mapped at a time: more than the longest record kept (1 MiB), so that
// a record always fits in one window.
constexpr std::size_t kWindow = 4 << 20;

std::size_t page_size() {
  static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

}  // namespace

MappedFile::MappedFile(UniqueFd fd, SigbusGuard guard)
    : fd_(std::move(fd)), guard_(std::move(guard)) {}

MappedFile::~MappedFile() { close(); }

ByteSource::Fill MappedFile::fill() {
  if (fd_.get() < 0) return Fill::End;
  // Both values are file offsets. consumed_to is the first unconsumed byte, and known_end is the
  // end of the bytes mapped so far.
  const std::size_t consumed_to = window_offset_ + begin_;
  const std::size_t known_end = window_offset_ + end_;
  struct stat info {};
  if (::fstat(fd_.get(), &info) != 0) return Fill::Failed;
  const auto file_size = static_cast<std::size_t>(info.st_size);
  if (file_size <= known_end) return Fill::End;
  // mmap needs a page-aligned offset. For example, with 4096-byte pages and consumed_to 10000, the
  // window starts at 8192.
  const std::size_t offset = consumed_to - consumed_to % page_size();
  std::size_t size = kWindow;
  while (size - page_size() <= known_end - offset) size *= 2;
  size = std::min(size, file_size - offset);
  void* window =
      ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd_.get(), static_cast<off_t>(offset));
  if (window == MAP_FAILED) return Fill::Failed;
  ::madvise(window, size, MADV_SEQUENTIAL);
  // The old window is dropped only after the new mapping succeeds, so a Failed fill leaves the
  // previous bytes readable.
  unmap();
  data_ = static_cast<const char*>(window);
  window_size_ = size;
  guard_.watch(window, size);
  window_offset_ = offset;
  begin_ = consumed_to - offset;
  end_ = size;
  return Fill::More;
}

void MappedFile::unmap() {
  if (window_size_ > 0) {
    guard_.unwatch();
    ::munmap(const_cast<char*>(data_), window_size_);
    data_ = nullptr;
    window_size_ = 0;
  }
}

void MappedFile::close() {
  unmap();
  // Assigning an empty guard gives back the old guard's slot.
  guard_ = SigbusGuard();
  begin_ = end_ = 0;
  fd_.reset();
}

}  // namespace velko
