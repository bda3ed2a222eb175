// Reading a file into a buffer.
#include "buffered_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <unistd.h>

namespace velko {
namespace {

constexpr std::size_t kChunk = 1 << 20;  // bytes read from a file at a time

}  // namespace

BufferedFile::BufferedFile(UniqueFd fd)
    : fd_(std::move(fd)), buffer_(new char[kChunk]), capacity_(kChunk) {
  data_ = buffer_.get();
}

ByteSource::Fill BufferedFile::fill() {
  if (fd_.get() < 0) return Fill::End;
  if (begin_ > 0) {  // keep the unconsumed bytes at the front
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == capacity_) {
    std::unique_ptr<char[]> larger(new char[capacity_ * 2]);
    std::memcpy(larger.get(), buffer_.get(), end_);
    buffer_ = std::move(larger);
    capacity_ *= 2;
    data_ = buffer_.get();
  }
  for (;;) {
    const ssize_t got = ::read(fd_.get(), buffer_.get() + end_, capacity_ - end_);
    if (got > 0) {
      end_ += static_cast<std::size_t>(got);
      return Fill::More;
    }
    if (got == 0) return Fill::End;
    if (errno == EINTR) continue;
    return Fill::Failed;
  }
}

void BufferedFile::close() {
  fd_.reset();
  buffer_.reset();
  capacity_ = 0;
  data_ = nullptr;
  begin_ = end_ = 0;
}

}  // namespace velko
