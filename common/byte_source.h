// The bytes of a file being read, and how a file is opened for them.
//
// A byte source hands out the bytes of one file piece by piece: the bytes at
// hand are those not yet consumed; fill brings more after them, keeping the
// unconsumed ones at hand (possibly at another address). Two implementations:
// a regular file mapped window by window (mapped_file.h), and anything else
// read into a buffer (buffered_file.h). The record splitter (record_splitter.h)
// finds the records in these bytes.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace velko {

class ByteSource {
 public:
  // What fill found.
  enum class Fill {
    More,    // more bytes are at hand
    End,     // the file ends here
    Failed,  // the platform refused a read: the file cannot be read further
  };

  ByteSource() = default;
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;
  virtual ~ByteSource() = default;

  // at_hand
  // Returns: the bytes not yet consumed, valid until the next fill or close;
  //   empty before the first fill.
  // Ends the program: never.
  std::string_view at_hand() const {
    return end_ == begin_ ? std::string_view() : std::string_view(data_ + begin_, end_ - begin_);
  }

  // consume
  //   Marks the first n bytes at hand as consumed (n at most their number).
  // Returns: nothing.
  // Ends the program: never.
  void consume(std::size_t n) { begin_ += n; }

  // fill
  //   Brings more of the file to hand after the bytes at hand. Called again
  //   after End, it looks again (a file that grew has more).
  // Returns: More, End, or Failed (the bytes at hand stay as they were).
  // Ends the program: never.
  virtual Fill fill() = 0;

  // intact
  // Returns: false once the bytes handed out are no longer the file's (a
  //   mapped file cut short under them by another program): what is at hand
  //   must then be dropped and the file taken as failed. True otherwise.
  // Ends the program: never.
  virtual bool intact() const { return true; }

  // mapped
  // Returns: true when the file is read through a mapping, false when it is
  //   read into a buffer.
  // Ends the program: never.
  virtual bool mapped() const = 0;

  // close
  //   Closes the file and lets go of its bytes: nothing is at hand
  //   afterwards, and fill finds End.
  // Returns: nothing.
  // Ends the program: never.
  virtual void close() = 0;

 protected:
  const char* data_ = nullptr;  // the implementation's storage
  std::size_t begin_ = 0;       // first unconsumed byte at data_
  std::size_t end_ = 0;         // end of the valid bytes at data_
};

// open_byte_source
//   Opens the file name (already cleaned of trailing blanks) for reading,
//   without blocking, so that a FIFO cannot hang the open. A missing file is
//   created empty when create_if_missing is set. A regular file of some size
//   is mapped when a bus-error slot is free (sigbus_guard.h), else read into
//   a buffer, as is a regular file that says it is empty (those of /proc).
// Returns: the source; nullptr for a missing file that is not to be created
//   (it reads as empty).
// Ends the program: with the record layer's report (status 2, unit given)
//   when the file can be neither opened nor created (the open-failure or
//   permission report with the system's reason), or when it is not a regular
//   file (the open-failure report and a line saying what it is: a directory,
//   a FIFO, a device).
std::unique_ptr<ByteSource> open_byte_source(const std::string& name, int unit,
                                             bool create_if_missing);

}  // namespace velko
