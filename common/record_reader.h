// Reading record files, and texts in memory read as files: the reader that
// the programs use.
//
// The records of a file come from record_splitter.h (line ends, the 1 MiB
// cut, the carriage-return warning) over the file's bytes (byte_source.h:
// opening, mapped or buffered); those of texts from text_records.h. Here the
// reads are put together: each starts at the next record and consumes whole
// records, and returns its outcome only when the caller handles it
// (Handled); otherwise it ends the program with the record layer's report
// (report.h), naming the unit, the file, the record number and the record.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "layout.h"
#include "outcome.h"
#include "record_source.h"
#include "values.h"

namespace velko {

// file_exists
//   Asks whether a file (or anything else) of that name exists. Trailing
//   blanks of the name are not part of it.
// Returns: true when it exists.
// Ends the program: never.
bool file_exists(std::string_view name);

// Where a record text read earlier came from, for the report on a failure to
// decode it.
struct RecordOrigin {
  std::string_view file;
  int unit = 0;
  long record_number = 0;
};

class RecordReader {
 public:
  // open_file
  //   Opens a file for reading; trailing blanks of the name are dropped. A
  //   missing file is created empty when create_if_missing is set (the
  //   suite's rule), otherwise it simply reads as empty (and is not created).
  // Returns: the reader, at the file's first record.
  // Ends the program: with the record layer's report (status 2) when the
  //   file can be neither opened nor created, or is not a regular file
  //   (byte_source.h says which report).
  static RecordReader open_file(std::string_view name, int unit, bool create_if_missing = true);

  // from_text, from_texts
  //   A text in memory read as a file of one record, or an array of texts as
  //   a file of as many records. A failed read reports it as the
  //   "Internal Formatted Read" (read_record, read_text, read_formatted) or
  //   the "Internal List-Directed Read" (read_list), without a unit.
  //   With an origin: a record text read earlier from a file, read again as
  //   a file of one record; a failure is reported as one of that file's
  //   records (its name, unit and record number, and the text).
  // Returns: the reader, at the first text.
  // Ends the program: never.
  static RecordReader from_text(std::string_view text);
  static RecordReader from_text(std::string_view text, const RecordOrigin& origin);
  static RecordReader from_texts(std::span<const std::string> texts);

  // A reader moves with all its state (position, record number, line-end
  // notes); the reader moved from may only be destroyed or assigned to.
  RecordReader(RecordReader&&) noexcept = default;
  RecordReader& operator=(RecordReader&&) noexcept = default;
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;
  ~RecordReader() = default;

  // The reads. Each starts at the next record and consumes whole records.
  // Each returns Done, or the outcome it failed with when the caller handles
  // it (Handled): EndOfFile when the data end before the read is complete,
  // Error when a field cannot be decoded (Conversion, ListSyntax) or the
  // platform refused a read of the file (ReadFailure). An outcome the caller
  // does not handle ends the program with the record layer's report (status
  // 2) naming the unit, the file, the record number and the record.

  // read_text
  //   The next record as a text of n characters (cut or blank-padded): the
  //   A edit with a text of length n.
  // Returns: Done (text set), EndOfFile or Error (read failure), as handled.
  // Ends the program: on EndOfFile or a read failure not handled.
  Outcome read_text(std::string& text, std::size_t n, Handled handled);

  // read_record
  //   The next record as it stands, without its line end, cut at 1 MiB.
  // Returns: Done (record set; the view stays valid until the next read),
  //   EndOfFile or Error (read failure), as handled.
  // Ends the program: on EndOfFile or a read failure not handled.
  Outcome read_record(std::string_view& record, Handled handled);

  // read_formatted
  //   Reads the targets through the layout (formatted_io.h), from as many
  //   records as it needs.
  // Returns: Done; EndOfFile or Error (a field that does not suit its target,
  //   a read failure), as handled.
  // Ends the program: on any failure not handled.
  Outcome read_formatted(const Layout& layout, std::span<const InTarget> targets, Handled handled);
  Outcome read_formatted(const Layout& layout, std::initializer_list<InTarget> targets,
                         Handled handled) {
    return read_formatted(layout, std::span<const InTarget>(targets.begin(), targets.size()),
                          handled);
  }

  // read_list
  //   Reads the targets in free format (list_read.h), from as many records
  //   as it needs.
  // Returns: Done; EndOfFile or Error (a value that cannot be read, a read
  //   failure), as handled.
  // Ends the program: on any failure not handled.
  Outcome read_list(std::span<const InTarget> targets, Handled handled);
  Outcome read_list(std::initializer_list<InTarget> targets, Handled handled) {
    return read_list(std::span<const InTarget>(targets.begin(), targets.size()), handled);
  }

  // bytes_at_hand, take_records, more_bytes
  //   For a reader of many records that finds their ends itself (the line
  //   set): the bytes from the start of the next record to the end of the
  //   bytes at hand, not copied; empty for a text in memory and inside the
  //   tail of an over-long record. Records the caller finds there, each ended
  //   by a line feed and shorter than the record length limit, it takes with
  //   take_records (bytes: up to and including the last line feed taken);
  //   everything else it reads with read_record, which applies every rule and
  //   reports a failure. more_bytes brings more of the file to hand. The
  //   bytes stay valid until the next read, take or more_bytes.
  // Returns: bytes_at_hand the bytes; more_bytes false when no more came (end
  //   of file, a read failure, a text in memory).
  // Ends the program: never.
  std::string_view bytes_at_hand() const { return records_->bytes_at_hand(); }
  void take_records(std::size_t bytes, long records) { records_->take_records(bytes, records); }
  bool more_bytes() { return records_->more_bytes(); }

  // record_number
  // Returns: the number of records consumed so far (for a text of a file, its
  //   record number once it is read).
  // Ends the program: never.
  long record_number() const { return records_->record_number(); }

  // is_mapped
  // Returns: true when the file is read through a mapping (else through a
  //   buffer, or it is a text in memory).
  // Ends the program: never.
  bool is_mapped() const { return records_->mapped(); }

  // name, unit
  // Returns: the file's name (a text of a file: that file's; empty for a
  //   text in memory) and the unit number given.
  // Ends the program: never.
  const std::string& name() const { return name_; }
  int unit() const { return unit_; }

  // close
  //   Closes the file; the data end there. Destroying the reader closes it
  //   too.
  // Returns: nothing.
  // Ends the program: never.
  void close() {
    if (records_ != nullptr) records_->close();
  }

 private:
  // How a failed read names what it read.
  enum class ReportAs {
    File,        // the file, its unit, the record
    Text,        // "Internal ... Read", no unit
    TextOfFile,  // the file the text came from, and the text as its record
  };
  enum class ReadKind { Formatted, List };  // which internal name a text gets

  RecordReader(std::unique_ptr<RecordSource> records, ReportAs report_as);
  [[noreturn]] void fail(IoError error, std::string_view record, bool at_end, ReadKind kind) const;
  Outcome finish(Outcome outcome, IoError error, std::string_view record, bool at_end,
                 Handled handled, ReadKind kind) const;

  std::unique_ptr<RecordSource> records_;
  ReportAs report_as_ = ReportAs::File;
  std::string name_;
  int unit_ = kUnitInternal;
  std::string origin_text_;  // TextOfFile: the record shown in a report
};

// read_list_text
//   Free-format read of the targets from one text in memory.
// Returns: Done; EndOfFile or Error, as handled.
// Ends the program: on a failure not handled, with the report for the
//   "Internal List-Directed Read".
Outcome read_list_text(std::string_view text, std::span<const InTarget> targets, Handled handled);
inline Outcome read_list_text(std::string_view text, std::initializer_list<InTarget> targets,
                              Handled handled) {
  return read_list_text(text, std::span<const InTarget>(targets.begin(), targets.size()), handled);
}

// read_formatted_text
//   Formatted read of the targets from one text in memory.
// Returns: Done; EndOfFile or Error, as handled.
// Ends the program: on a failure not handled, with the report for the
//   "Internal Formatted Read".
Outcome read_formatted_text(std::string_view text, const Layout& layout,
                            std::span<const InTarget> targets, Handled handled);
inline Outcome read_formatted_text(std::string_view text, const Layout& layout,
                                   std::initializer_list<InTarget> targets, Handled handled) {
  return read_formatted_text(text, layout,
                             std::span<const InTarget>(targets.begin(), targets.size()), handled);
}

}  // namespace velko
