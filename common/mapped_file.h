// A regular file read through a mapping, window by window.
//
// The bytes are never copied and memory stays bounded whatever the file's
// size: a window of at most 4 MiB (more when the unconsumed bytes need it)
// is mapped at a time, from the page that holds the first unconsumed byte.
// The file's size is asked anew at each fill, as a read would find a file
// that grew. A file cut short while it is read does not crash the program:
// the window's bus-error guard (sigbus_guard.h) turns the fault into the end
// of the file's intact bytes, and the reader reports a read failure.
#pragma once

#include <cstddef>

#include "byte_source.h"
#include "sigbus_guard.h"
#include "unique_fd.h"

namespace velko {

class MappedFile final : public ByteSource {
 public:
  // MappedFile
  //   Reads the open regular file fd, its windows watched through guard
  //   (which must hold a slot). Nothing is mapped before the first fill.
  // Ends the program: never.
  MappedFile(UniqueFd fd, SigbusGuard guard);
  ~MappedFile() override;

  // fill
  //   Maps the next window: from the page of the first unconsumed byte to at
  //   most 4 MiB further, or as far as needed to hold every unconsumed byte
  //   and more.
  // Returns: More; End when the file holds nothing past the bytes mapped so
  //   far (or it is closed); Failed when its size cannot be asked or the
  //   mapping is refused.
  // Ends the program: never.
  Fill fill() override;

  // intact
  // Returns: false once the mapped window has faulted (the file was cut
  //   short under it).
  // Ends the program: never.
  bool intact() const override { return !guard_.lost(); }

  // mapped
  // Returns: true.
  // Ends the program: never.
  bool mapped() const override { return true; }

  // close
  //   Unmaps the window, gives the guard's slot back and closes the file;
  //   nothing is at hand afterwards.
  // Returns: nothing.
  // Ends the program: never.
  void close() override;

 private:
  void unmap();

  UniqueFd fd_;
  SigbusGuard guard_;
  std::size_t window_offset_ = 0;  // file offset of data_
  std::size_t window_size_ = 0;    // bytes mapped at data_
};

}  // namespace velko
