// Where a reader's records come from: a file split into records
// (record_splitter.h) or texts in memory (text_records.h).
//
// Beyond the record by record supply of a formatted or free-format read, a
// record source counts its records, tells a failed read from the end of the
// data, and may offer its bytes in bulk to a reader that finds the record
// ends itself (the line set).
#pragma once

#include <cstddef>
#include <string_view>

#include "record_supply.h"

namespace velko {

class RecordSource : public RecordSupply {
 public:
  // next (from RecordSupply): false also when the file cannot be read
  // further; failed() tells which.

  // record_number
  // Returns: the number of the last record taken (0 before the first).
  // Ends the program: never.
  long record_number() const { return record_number_; }

  // failed
  // Returns: true once the platform has refused a read of the file (the data
  //   then end there); false for a source that cannot fail.
  // Ends the program: never.
  virtual bool failed() const { return false; }

  // bytes_at_hand
  // Returns: the bytes from the start of the next record to the end of the
  //   bytes at hand, not copied, valid until the next next(), take_records or
  //   more_bytes; empty when the source has no bytes to offer (texts in
  //   memory, the tail of an over-long record, a failed file).
  // Ends the program: never.
  virtual std::string_view bytes_at_hand() const { return {}; }

  // take_records
  //   Takes records the caller found in bytes_at_hand: bytes up to and
  //   including the last line feed taken, records their number. Each must
  //   end with a line feed and be shorter than the record length limit.
  // Returns: nothing.
  // Ends the program: never.
  virtual void take_records(std::size_t bytes, long records) {
    static_cast<void>(bytes);  // nothing is at hand: bytes is 0
    record_number_ += records;
  }

  // more_bytes
  //   Brings more of the data to hand for bytes_at_hand.
  // Returns: true when more bytes are at hand; false at the end of the data,
  //   after a failure, and for a source without bytes.
  // Ends the program: never.
  virtual bool more_bytes() { return false; }

  // mapped
  // Returns: true when the records come from a file read through a mapping.
  // Ends the program: never.
  virtual bool mapped() const { return false; }

  // close
  //   Lets go of the file, if any: its data end there (texts in memory stay).
  // Returns: nothing.
  // Ends the program: never.
  virtual void close() {}

 protected:
  long record_number_ = 0;
};

}  // namespace velko
