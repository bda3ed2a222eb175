// Every text of the record layer that users see, in one place: the report's
// words and the layer's own messages. Named places ("{file}") are filled with
// fill_text (text_fill.h).
#pragma once

#include <string_view>

namespace velko::record_texts {

// ---- the report (report.h) -------------------------------------------------

// The situations, each the message of the report's first line.
inline constexpr std::string_view kEndOfFile = "end-of-file during read";
inline constexpr std::string_view kConversion = "input conversion error";
inline constexpr std::string_view kListSyntax = "list-directed I/O syntax error";
inline constexpr std::string_view kOpenFailure = "open failure";
inline constexpr std::string_view kPermissionDenied = "permission to access file denied";
inline constexpr std::string_view kReadFailure = "error during read";
inline constexpr std::string_view kWriteFailure = "error during write";
inline constexpr std::string_view kUnknownError = "unknown error";

inline constexpr std::string_view kReportLine = "Fatal error: {message}, unit {unit}, file {file}";
// The further lines, each led by two blanks.
inline constexpr std::string_view kReasonLine = "  {reason}";
inline constexpr std::string_view kNoRecordAtAll = "  the data hold no record at all";
inline constexpr std::string_view kDataEndAfter = "  the data end after record {record}";
inline constexpr std::string_view kAtRecord = "  at record {record}: \"{text}\"";

// ---- messages on standard error (messages.h) --------------------------------

// The one-key question at the end of its input; stopped with status 1.
inline constexpr std::string_view kEndOfInputAtKey =
    "end of input while waiting for a key: stopped, no file written";
// A warning when a file's records end at carriage returns only.
inline constexpr std::string_view kCarriageReturnsOnly =
    "{file} holds carriage returns but no line feed: records end only at a line feed, so the "
    "file reads as a single record";

}  // namespace velko::record_texts
