// A file read into a buffer: what cannot be mapped (a regular file that says
// it is empty, as those of /proc do, or any file when every bus-error slot is
// taken).
#pragma once

#include <cstddef>
#include <memory>

#include "byte_source.h"
#include "unique_fd.h"

namespace velko {

class BufferedFile final : public ByteSource {
 public:
  // BufferedFile
  //   Reads the open file fd into a buffer of 1 MiB (not zero-filled: only the
  //   bytes read are looked at), which grows only when the unconsumed bytes
  //   fill it.
  // Ends the program: never.
  explicit BufferedFile(UniqueFd fd);

  // fill
  //   Moves the unconsumed bytes to the buffer's front and reads as much as
  //   fits after them (one read; interrupted reads are repeated).
  // Returns: More; End when the read finds the end of the file (or the file
  //   is closed); Failed when the platform refuses the read.
  // Ends the program: never.
  Fill fill() override;

  // mapped
  // Returns: false.
  // Ends the program: never.
  bool mapped() const override { return false; }

  // close
  //   Closes the file and frees the buffer; nothing is at hand afterwards.
  // Returns: nothing.
  // Ends the program: never.
  void close() override;

 private:
  UniqueFd fd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
};

}  // namespace velko
