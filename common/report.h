// The record layer's report: the one place where the text that ends a program
// on a failed open, read, decode or write is put together and written.
// Ending the program after it is program_end.h's io_fatal.
//
// The report is written on standard error:
//   Fatal error: <message>, unit <u>, file <name>
//   [  <what>: <system reason>]            when the system gave a reason
//   [  <what>]                             or a further word without one
//   [  <note>]                             what the failure left behind
//   [  at record <n>: "<record>"]          when a record is known
//   [  the data end after record <n>]      at end of data
//   [<note>]                               the innermost ReportNote alive
// Then io_fatal removes unfinished output files, restores the terminal and
// ends the program with kExitRecordFailure.
#pragma once

#include <string>
#include <string_view>

#include "outcome.h"

namespace velko {

// io_error_message
// Returns: the message of one situation, e.g. "input conversion error".
// Ends the program: never.
std::string_view io_error_message(IoError error);

// io_report_line
// Returns: the first report line, "Fatal error: <message>, unit <u>, file
//   <name>", without a line end.
// Ends the program: never.
std::string io_report_line(IoError error, int unit, std::string_view file);

// Where the failure was met. record_number counts from 1; 0 means no record
// (an open or a write before any record). With at_end set the record number is
// that of the last record read before the end.
struct RecordPlace {
  long record_number = 0;
  std::string_view record;
  bool at_end = false;
};

// Why the failure happened, as far as the system says: the errno of the
// failed call (0: none) and what was being done or which file it concerned
// (empty: the reported file). Either one gives a reason line. A note is a
// further line after it (what the failure left behind, what to do).
struct FailureReason {
  FailureReason() = default;
  FailureReason(int system_error_in, std::string_view what_in = {}, std::string_view note_in = {})
      : system_error(system_error_in), what(what_in), note(note_in) {}

  int system_error = 0;
  std::string_view what;
  std::string_view note;
};

// reason_text
// Returns: the reason line without its indent, e.g. "HD.obs: No space left
//   on device"; empty when the reason holds nothing.
// Ends the program: never.
std::string reason_text(const FailureReason& reason, std::string_view file);

// io_report
// Returns: the whole report as io_fatal writes it, every line ended by a
//   line feed.
// Ends the program: never.
std::string io_report(IoError error, int unit, std::string_view file, const RecordPlace& place,
                      const FailureReason& reason);

// write_report
//   Writes the report on standard error, console records flushed first, and
//   after it the line of the innermost ReportNote alive (if any).
// Returns: nothing.
// Ends the program: never.
void write_report(std::string_view report);

// ReportNote
//   While alive, a further line written after the record layer's report, for
//   what the report itself cannot know: which argument was being read, where
//   a missing file was looked for. The line is written as it stands (with its
//   own indent); an empty line writes nothing. Notes nest: only the innermost
//   one alive is written. A stop
//   (stop_program) writes no note.
// Ends the program: never.
class ReportNote {
 public:
  explicit ReportNote(std::string line);
  ~ReportNote();
  ReportNote(const ReportNote&) = delete;
  ReportNote& operator=(const ReportNote&) = delete;

  const std::string& line() const { return line_; }

 private:
  std::string line_;
  const ReportNote* outer_;  // the note in force before this one
};

}  // namespace velko
