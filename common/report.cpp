// The record layer's report.
#include "report.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "record_layer_texts.h"
#include "text_fill.h"

namespace velko {
namespace {

// The innermost ReportNote alive, or null. Each note links to the one before it through outer_,
// and its destructor puts that one back, so the chain holds while notes end in the reverse order
// of their making, as scoped objects do.
const ReportNote* g_innermost_note = nullptr;

}  // namespace

std::string_view io_error_message(IoError error) {
  switch (error) {
    case IoError::EndOfFile: return record_texts::kEndOfFile;
    case IoError::Conversion: return record_texts::kConversion;
    case IoError::ListSyntax: return record_texts::kListSyntax;
    case IoError::OpenFailure: return record_texts::kOpenFailure;
    case IoError::PermissionDenied: return record_texts::kPermissionDenied;
    case IoError::ReadFailure: return record_texts::kReadFailure;
    case IoError::WriteFailure: return record_texts::kWriteFailure;
  }
  // Reached only by a value that is none of the listed enumerators.
  return record_texts::kUnknownError;
}

std::string io_report_line(IoError error, int unit, std::string_view file) {
  return fill_text(
      record_texts::kReportLine,
      {{"message", io_error_message(error)}, {"unit", std::to_string(unit)}, {"file", file}});
}

// With no errno, the result is just what, so an empty what gives an empty text and io_report
// writes no reason line. With an errno, an empty what is replaced by the file name before the
// system's message.
std::string reason_text(const FailureReason& reason, std::string_view file) {
  if (reason.system_error == 0) return std::string(reason.what);
  std::string text(reason.what.empty() ? file : reason.what);
  text += ": ";
  text += std::strerror(reason.system_error);
  return text;
}

std::string io_report(IoError error, int unit, std::string_view file, const RecordPlace& place,
                      const FailureReason& reason) {
  std::string report = io_report_line(error, unit, file) + "\n";
  const auto add_line = [&report](std::string_view text, std::initializer_list<TextValue> values) {
    report += fill_text(text, values);
    report += '\n';
  };
  // The reason line comes first and the note after it, each on its own line.
  if (const std::string why = reason_text(reason, file); !why.empty()) {
    add_line(record_texts::kReasonLine, {{"reason", why}});
  }
  if (!reason.note.empty()) add_line(record_texts::kReasonLine, {{"reason", reason.note}});
  // At the end with record 0, the data held no record at all. Away from the end, record 0 adds no
  // place line.
  if (place.at_end) {
    if (place.record_number == 0) {
      add_line(record_texts::kNoRecordAtAll, {});
    } else {
      add_line(record_texts::kDataEndAfter, {{"record", std::to_string(place.record_number)}});
    }
  } else if (place.record_number > 0) {
    add_line(record_texts::kAtRecord,
             {{"record", std::to_string(place.record_number)}, {"text", place.record}});
  }
  return report;
}

void write_report(std::string_view report) {
  // Console output is flushed first, so records already written appear before the report when both
  // go to one terminal.
  std::fflush(stdout);
  std::string text(report);
  // Only the innermost note is looked at: if its line is empty, no outer note is written in its
  // place.
  if (g_innermost_note != nullptr && !g_innermost_note->line().empty()) {
    text += g_innermost_note->line();
    text += '\n';
  }
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

ReportNote::ReportNote(std::string line) : line_(std::move(line)), outer_(g_innermost_note) {
  g_innermost_note = this;
}

ReportNote::~ReportNote() { g_innermost_note = outer_; }

}  // namespace velko
