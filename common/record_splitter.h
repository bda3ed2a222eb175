// The records of a file: its bytes (byte_source.h) split at line ends.
//
// A record ends at a line feed; a carriage return just before it is not part
// of the record; a last record without a line feed still counts. A record
// longer than 1 MiB is cut there; the rest up to its line end is skipped and
// is not a record of its own. Records end at a line feed only: a file of
// carriage returns alone (old Mac line ends) reads as one record, and when
// its end is reached a warning on standard error names the file, once.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "byte_source.h"
#include "record_source.h"

namespace velko {

// Records longer than this are cut here.
inline constexpr std::size_t kMaxRecordLength = 1 << 20;

class RecordSplitter final : public RecordSource {
 public:
  // RecordSplitter
  //   Splits the bytes of source into records; name is the file's name for
  //   the line-end warning. A null source is a missing file: no records.
  // Ends the program: never.
  RecordSplitter(std::unique_ptr<ByteSource> source, std::string name);

  // next
  //   Takes the next record, cut to kMaxRecordLength, without its line end.
  //   Reaching the end of a file that held carriage returns but no line feed
  //   writes the line-end warning (once).
  // Returns: true with a record (valid until the next call, take_records or
  //   more_bytes); false at the end of the data or when the file cannot be
  //   read further (failed()). The bytes read before a failure still come
  //   out as a last record.
  // Ends the program: never.
  bool next(std::string_view& record) override;

  // failed
  // Returns: true once the platform has refused a read or a mapped file was
  //   cut short under its window.
  // Ends the program: never.
  bool failed() const override { return read_failed_; }

  // bytes_at_hand, take_records, more_bytes
  //   The bulk reading of record_source.h. A mapped file cut short under its
  //   window offers no bytes and brings no more; the next read of a record
  //   finds the failure.
  // Returns: as in record_source.h.
  // Ends the program: never.
  std::string_view bytes_at_hand() const override;
  void take_records(std::size_t bytes, long records) override;
  bool more_bytes() override;

  // mapped
  // Returns: true when the file is read through a mapping.
  // Ends the program: never.
  bool mapped() const override { return source_ != nullptr && source_->mapped(); }

  // close
  //   Closes the file: the data end there, and a later next() finds no
  //   record (the record number stays).
  // Returns: nothing.
  // Ends the program: never.
  void close() override;

 private:
  bool fill();  // more bytes; false when none came
  bool lost();  // the mapped bytes went: a read failure
  void note_line_ends(std::string_view bytes);
  void reach_end_of_data();  // ended_, and the line-end warning

  std::unique_ptr<ByteSource> source_;
  std::string name_;
  bool ended_ = false;        // no more bytes will come
  bool read_failed_ = false;  // the platform refused a read
  bool skipping_ = false;     // inside the tail of an over-long record
  bool saw_line_feed_ = false;
  bool saw_carriage_return_ = false;
  bool warned_line_ends_ = false;
};

}  // namespace velko
