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

// ---- reasons of the report (output_target, file_naming, writer_commit) -----

// The names the report gives the console.
inline constexpr std::string_view kStandardOutput = "standard output";
inline constexpr std::string_view kStandardInput = "standard input";

// What a name leads to when it is not a regular file.
inline constexpr std::string_view kIsDirectory = "is a directory";
inline constexpr std::string_view kIsFifo = "is a FIFO";
inline constexpr std::string_view kIsDevice = "is a device";
inline constexpr std::string_view kIsSocket = "is a socket";
inline constexpr std::string_view kIsNotRegular = "is not a regular file";

// A chain of links that ends nowhere (a loop), or at a file that cannot be
// reached.
inline constexpr std::string_view kLinksNeverReachFile =
    "the links from {file} never reach a file; nothing was written";
inline constexpr std::string_view kLinkTargetUnreachable =
    "the file that {file} leads to cannot be reached; nothing was written";

// The name leads to another file while it is looked at.
inline constexpr std::string_view kChangedAtCheck =
    "{file} changed while it was being checked (another file or a link was put in its place); "
    "nothing was written";
// No temporary file could be made next to the output; {folder} is the folder
// or kCurrentDirectory.
inline constexpr std::string_view kNoTemporaryIn = "cannot create a temporary file in {folder}";
inline constexpr std::string_view kCurrentDirectory = "the current directory";

// Files written together: what became of each when one of them failed.
// {names} is the list of the files' names, joined by kListComma, or by
// kListAnd for two.
inline constexpr std::string_view kListComma = ", ";
inline constexpr std::string_view kListAnd = " and ";
inline constexpr std::string_view kChangedBeforeCommit =
    "{file} was replaced by another file or a link after it was checked; the new content was not "
    "written to it";
inline constexpr std::string_view kNothingChangedOne = "nothing was changed: {names} is as before";
inline constexpr std::string_view kNothingChangedMany =
    "nothing was changed: {names} are as before";
inline constexpr std::string_view kIncomplete =
    "{file} may be incomplete; any other file is as before";
inline constexpr std::string_view kIncompleteAfterOneCopy =
    "{file} may be incomplete; {copied} already holds the new content; any other file is as "
    "before";
inline constexpr std::string_view kIncompleteAfterCopies =
    "{file} may be incomplete; {copied} already hold the new content; any other file is as "
    "before";

}  // namespace velko::record_texts
