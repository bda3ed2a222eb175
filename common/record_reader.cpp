// The reader: opening, the reads with the Handled contract, and the report.
#include "record_reader.h"

#include <utility>

#include <sys/stat.h>

#include "byte_source.h"
#include "file_naming.h"
#include "formatted_io.h"
#include "list_read.h"
#include "padded_text.h"
#include "program_end.h"
#include "record_splitter.h"
#include "report.h"
#include "text_records.h"

namespace velko {

// The name goes through file_name_of first, so trailing blanks are dropped; stat succeeds for any
// kind of entry, folders included, and any stat failure, such as a permission one, reads as not
// existing.
bool file_exists(std::string_view name) {
  struct stat info {};
  return ::stat(file_name_of(name).c_str(), &info) == 0;
}

RecordReader::RecordReader(std::unique_ptr<RecordSource> records, ReportAs report_as)
    : records_(std::move(records)), report_as_(report_as) {}

// The cleaned name is used three times: it opens the bytes, it names the file in the splitter's
// line-end warning, and it is kept in name_ for every report.
RecordReader RecordReader::open_file(std::string_view name, int unit, bool create_if_missing) {
  std::string file = file_name_of(name);
  std::unique_ptr<ByteSource> bytes = open_byte_source(file, unit, create_if_missing);
  RecordReader reader(std::make_unique<RecordSplitter>(std::move(bytes), file), ReportAs::File);
  reader.name_ = std::move(file);
  reader.unit_ = unit;
  return reader;
}

RecordReader RecordReader::from_text(std::string_view text) {
  return RecordReader(std::make_unique<TextRecords>(std::vector<std::string>{std::string(text)}),
                      ReportAs::Text);
}

// The count starts one below the origin's number. With record_number 7 it starts at 6, so the
// single next() leaves record_number() at 7, the number the report names.
RecordReader RecordReader::from_text(std::string_view text, const RecordOrigin& origin) {
  // Reading the text makes it the origin's record.
  RecordReader reader(std::make_unique<TextRecords>(std::vector<std::string>{std::string(text)},
                                                    origin.record_number - 1),
                      ReportAs::TextOfFile);
  reader.name_ = std::string(origin.file);
  reader.unit_ = origin.unit;
  // The text is kept as its own string, not a view. A TextOfFile report shows it in place of the
  // failed record.
  reader.origin_text_ = std::string(text);
  return reader;
}

RecordReader RecordReader::from_texts(std::span<const std::string> texts) {
  return RecordReader(
      std::make_unique<TextRecords>(std::vector<std::string>(texts.begin(), texts.end())),
      ReportAs::Text);
}

// The record number is the count of records taken so far, so a failure while decoding names the
// record being decoded. File reports carry the file's name and unit. Text reports use the internal
// label chosen by kind, with unit_ left at kUnitInternal.
void RecordReader::fail(IoError error, std::string_view record, bool at_end, ReadKind kind) const {
  const long number = records_->record_number();
  switch (report_as_) {
    case ReportAs::File: break;
    case ReportAs::Text:
      io_fatal(error, unit_, kind == ReadKind::List ? kInternalListRead : kInternalFormattedRead,
               RecordPlace{number, record, at_end});
    case ReportAs::TextOfFile:
      // A text of a file that runs out of values is shown as the record it is.
      io_fatal(error, unit_, name_, RecordPlace{number, origin_text_, false});
  }
  io_fatal(error, unit_, name_, RecordPlace{number, record, at_end});
}

Outcome RecordReader::finish(Outcome outcome, IoError error, std::string_view record, bool at_end,
                             Handled handled, ReadKind kind) const {
  // When the caller handles this outcome it is returned. Otherwise fail ends the program, so any
  // caller only ever sees handled outcomes.
  if (outcome_is_handled(outcome, handled)) return outcome;
  fail(error, record, at_end, kind);
}

Outcome RecordReader::read_record(std::string_view& record, Handled handled) {
  // next() returns false both at the end of the data and after a refused read; failed() tells
  // which. A refused read is reported with no record and not at end.
  if (records_->next(record)) return Outcome::Done;
  if (records_->failed())
    return finish(Outcome::Error, IoError::ReadFailure, {}, false, handled, ReadKind::Formatted);
  return finish(Outcome::EndOfFile, IoError::EndOfFile, {}, true, handled, ReadKind::Formatted);
}

Outcome RecordReader::read_text(std::string& text, std::size_t n, Handled handled) {
  std::string_view record;
  const Outcome outcome = read_record(record, handled);
  // On any outcome other than Done, text is left as it was. fixed_text cuts the record or pads it
  // with blanks to n characters.
  if (outcome == Outcome::Done) text = fixed_text(record, n);
  return outcome;
}

Outcome RecordReader::read_formatted(const Layout& layout, std::span<const InTarget> targets,
                                     Handled handled) {
  ReadFailure failure;
  const Outcome outcome = read_formatted_records(layout, targets, *records_, failure);
  if (outcome == Outcome::Done) return outcome;
  // The formatted layer sees a refused read only as records running out. The source's own failure
  // flag is checked first, so a ReadFailure is reported rather than a false EndOfFile.
  if (records_->failed())
    return finish(Outcome::Error, IoError::ReadFailure, {}, false, handled, ReadKind::Formatted);
  // at_end is true only for EndOfFile, so the report can mark that the data ran out before the
  // read was complete.
  return finish(outcome, failure.error, failure.record, outcome == Outcome::EndOfFile, handled,
                ReadKind::Formatted);
}

Outcome RecordReader::read_list(std::span<const InTarget> targets, Handled handled) {
  ReadFailure failure;
  const Outcome outcome = read_list_records(targets, *records_, failure);
  if (outcome == Outcome::Done) return outcome;
  if (records_->failed())
    return finish(Outcome::Error, IoError::ReadFailure, {}, false, handled, ReadKind::List);
  // This mirrors read_formatted. ReadKind::List only changes the internal label a failed text read
  // is reported under.
  return finish(outcome, failure.error, failure.record, outcome == Outcome::EndOfFile, handled,
                ReadKind::List);
}

// The reader lives only for this call, over one text. An unhandled failure is reported as the
// internal list-directed read, with no unit.
Outcome read_list_text(std::string_view text, std::span<const InTarget> targets, Handled handled) {
  RecordReader reader = RecordReader::from_text(text);
  return reader.read_list(targets, handled);
}

Outcome read_formatted_text(std::string_view text, const Layout& layout,
                            std::span<const InTarget> targets, Handled handled) {
  RecordReader reader = RecordReader::from_text(text);
  return reader.read_formatted(layout, targets, handled);
}

}  // namespace velko
