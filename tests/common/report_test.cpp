// The record layer's report: every part of it put together in one place, and
// a decode of a record read earlier reported as that file's record.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "layout.h"
#include "program_end.h"
#include "record_decode.h"
#include "report.h"

namespace {

// One expected io_report text; the unit 11 and the file name HD.obs are the same in every case.
struct ReportCase {
  const char* name;
  velko::IoError error;
  // From the cases: {3, "12abc", false} adds an "at record 3" line that quotes the text, {4, {},
  // true} adds "the data end after record 4", and a zero record with the end flag adds "the data
  // hold no record at all".
  velko::RecordPlace place;
  // From the cases: an errno without text prints the file name before the system message, a text
  // with errno prints the text before the system message, a text with zero errno prints alone, and
  // the third part becomes a line of its own.
  velko::FailureReason reason;
  std::string expected;
};

TEST(Report, EachPartInItsPlace) {
  const std::vector<ReportCase> cases = {
      {"open, no reason",
       velko::IoError::OpenFailure,
       {},
       {},
       "Fatal error: open failure, unit 11, file HD.obs\n"},
      {"write with the system's reason",
       velko::IoError::WriteFailure,
       {},
       {ENOSPC, {}},
       "Fatal error: error during write, unit 11, file HD.obs\n"
       "  HD.obs: No space left on device\n"},
      {"reason naming what was done",
       velko::IoError::PermissionDenied,
       {},
       {EACCES, "cannot create a temporary file in /data"},
       "Fatal error: permission to access file denied, unit 11, file HD.obs\n"
       "  cannot create a temporary file in /data: Permission denied\n"},
      {"a further word without errno",
       velko::IoError::OpenFailure,
       {},
       {0, "is a FIFO"},
       "Fatal error: open failure, unit 11, file HD.obs\n  is a FIFO\n"},
      {"reason and what the failure left",
       velko::IoError::WriteFailure,
       {},
       {ENOSPC, {}, "nothing was changed: HD.del and HD.obs are as before"},
       "Fatal error: error during write, unit 11, file HD.obs\n"
       "  HD.obs: No space left on device\n"
       "  nothing was changed: HD.del and HD.obs are as before\n"},
      {"record shown",
       velko::IoError::Conversion,
       {3, "12abc", false},
       {},
       "Fatal error: input conversion error, unit 11, file HD.obs\n  at record 3: \"12abc\"\n"},
      {"end after a record",
       velko::IoError::EndOfFile,
       {4, {}, true},
       {},
       "Fatal error: end-of-file during read, unit 11, file HD.obs\n"
       "  the data end after record 4\n"},
      {"no record at all",
       velko::IoError::EndOfFile,
       {0, {}, true},
       {},
       "Fatal error: end-of-file during read, unit 11, file HD.obs\n"
       "  the data hold no record at all\n"},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(velko::io_report(c.error, 11, "HD.obs", c.place, c.reason), c.expected);
  }
}

// The note in force when a report ends the program: the innermost one alive,
// after the report's own lines; a stop writes none.
TEST(ReportNote, TheInnermostNoteAliveFollowsTheReport) {
  // Reading a non-number with nothing handled ends the program with a record failure. The report
  // then quotes the text, so each expected tail starts with "\"not-a-number\"\n" before any note.
  const auto bad_read = [] {
    double value = 0;
    velko::read_list_text("not-a-number", {&value}, velko::Handled::Nothing);
  };
  // stderr_end is what the captured error output must end with; when it is empty, the whole output
  // must be empty.
  struct Case {
    const char* what;
    std::function<void()> body;
    int status;
    std::string stderr_end;
  };
  const std::vector<Case> cases = {
      {"inner alive",
       [&] {
         const velko::ReportNote outer("  outer note");
         const velko::ReportNote inner("  inner note");
         bad_read();
       },
       velko::kExitRecordFailure, "\"not-a-number\"\n  inner note\n"},
      {"inner ended",
       [&] {
         // The inner note's scope closes before the read, so only the outer note is still alive
         // and it is the one printed.
         const velko::ReportNote outer("  outer note");
         { const velko::ReportNote inner("  inner note"); }
         bad_read();
       },
       velko::kExitRecordFailure, "\"not-a-number\"\n  outer note\n"},
      {"all ended",
       [&] {
         { const velko::ReportNote ended("  ended note"); }
         bad_read();
       },
       velko::kExitRecordFailure, "\"not-a-number\"\n"},
      {"an empty note hides the outer one",
       [&] {
         const velko::ReportNote outer("  outer note");
         // The empty note is the innermost one alive, so it is the one used: nothing is printed
         // after the report, and the outer note is not printed either.
         const velko::ReportNote inner("");
         bad_read();
       },
       velko::kExitRecordFailure, "\"not-a-number\"\n"},
      {"a stop",
       [] {
         const velko::ReportNote note("  a note");
         // A stop with kExitStopFailure writes no report, so no note follows and stderr stays
         // empty.
         velko::stop_program(velko::kExitStopFailure);
       },
       velko::kExitStopFailure, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStderr();
    // run_program returns the status that would end the program, so every case runs in this
    // process with stderr captured.
    EXPECT_EQ(velko::run_program(c.body), c.status);
    const std::string err = testing::internal::GetCapturedStderr();
    // Without this check, a short err would make the size difference wrap around and substr would
    // throw instead of the case failing.
    ASSERT_GE(err.size(), c.stderr_end.size()) << err;
    EXPECT_EQ(err.substr(err.size() - c.stderr_end.size()), c.stderr_end) << err;
    // An empty tail always matches as a suffix, so for a stop the whole output is compared.
    if (c.stderr_end.empty()) {
      EXPECT_EQ(err, "");
    }
  }
}

TEST(RecordDecode, AFailureNamesTheFileAndRecordTheTextCameFrom) {
  // The origin names file HD.wdt, unit 12 and record 7, and a failure reports these for the
  // decoded text.
  const velko::RecordOrigin origin{"HD.wdt", 12, 7};
  float species = 0;
  double wavelength = 0;
  // The "5000.x" in the F9.3 field cannot be converted; the message quotes the whole text at
  // record 7 of the origin.
  EXPECT_EXIT(velko::decode_formatted_or_stop(" 26.00  5000.x", velko::Layout("(1X, F5.2, F9.3)"),
                                              {&species, &wavelength}, origin),
              ::testing::ExitedWithCode(velko::kExitRecordFailure),
              "input conversion error, unit 12, file HD.wdt\n  at record 7: \" 26.00  5000.x\"");
  float a = 0;
  float b = 0;
  // Three targets for two values: the list runs out of data, which is reported as end-of-file at
  // the origin's record.
  EXPECT_EXIT(velko::decode_list_or_stop("1 2", {&a, &b, &b}, origin),
              ::testing::ExitedWithCode(velko::kExitRecordFailure),
              "end-of-file during read, unit 12, file HD.wdt\n  at record 7: \"1 2\"");
}

}  // namespace
