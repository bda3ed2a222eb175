// Run mode "i": equivalent-width threshold screening of the star's lines.
//
// The measurements are loaded and averaged once; then the threshold is asked
// for, the rejected lines are listed and the update question is put, as many
// times as the user answers "r". The update writes measured-line records: the
// accepted lines to <list name>.obs, the rejected ones to <star>.del.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "ironsift_state.h"
#include "record_writer.h"
#include "update_question.h"
#include "wdt_measurements.h"

namespace ironsift {

inline constexpr float kInfiniteThreshold = 1.0e30f;
inline constexpr float kInfiniteThresholdLimit = 1.0e29f;  // above this: infinite

enum class Verdict {
  NotMeasured,  // no measurement: neither listed nor written
  Accepted,
  Exceed,   // mean at or above the threshold
  NoWidth,  // every width 0 or below: no mean to judge or use
  NoRefs,   // the reference star lacks the line
};

struct ScreeningResult {
  std::array<Verdict, kLineTableSize> verdicts{};
  int rejected = 0;
};

// tag_of
// Returns: the rejection tag of a verdict in the listing and the deletion log:
//   ">" exceed, "#" no refs, "-" no width, blank for an accepted line.
// Ends the program: never.
std::string_view tag_of(Verdict verdict);

// threshold_from_answer
// Returns: the threshold from the user's answer: one real read in free format
//   from its first 10 characters; no value, a value that cannot be read, or
//   one of 0 or below give infinity.
// Ends the program: never.
float threshold_from_answer(const std::string& answer);

// how_answer_was_read
// Returns: how an answer that is not plainly a number was read, as a line for
//   standard error: not a number (no threshold), read in part ("1,2e2" as
//   1.0, the rest ignored), or 0 or below (no threshold); empty for a plain
//   number or an empty answer.
// Ends the program: never.
std::string how_answer_was_read(const std::string& answer);

// judge_line
// Returns: the verdict of one measured line.
// Ends the program: never.
Verdict judge_line(const MeasurementSlot& slot, std::int32_t line_number, float threshold,
                   const ReferenceAbundances& reference);

// screen_once
//   Asks for the threshold, writes what it was set to, judges every measured
//   line and lists the rejected ones.
// Returns: the verdicts.
// Ends the program: with the record layer's report when the console cannot be
//   read or written (end of input is an empty answer).
ScreeningResult screen_once(const LineTable& line_table, const ReferenceAbundances& reference,
                            const MeasurementTable& table);

// threshold_list_name
// Returns: the name of the observed line list of the threshold path: the
//   trimmed star name, followed by "~" and the trimmed reference name when
//   the reference file has data records.
// Ends the program: never.
std::string threshold_list_name(const IronsiftState& state);

// threshold_update_files
// Returns: the files of the threshold update: <list name>.obs and <star>.del,
//   both rewritten.
// Ends the program: never.
UpdateFiles threshold_update_files(const IronsiftState& state);

// write_measured_line_records
//   The measured-line records of every measured line with its measurements:
//   the accepted lines to observed, the rejected ones (minus the mean, with
//   their tag) to deleted.
// Returns: nothing.
// Ends the program: as RecordWriter's writes (a full disk: the record layer's
//   report, status 2, the old files as they were).
void write_measured_line_records(const IronsiftState& state, const MeasurementTable& table,
                                 const ScreeningResult& result, velko::RecordWriter& observed,
                                 velko::RecordWriter& deleted);

// run_threshold_mode
//   The whole of run mode "i".
// Returns: never.
// Ends the program: always: at the update question (update_question), or
//   before the threshold question when the star's ".wdt" is missing
//   (load_measurements).
[[noreturn]] void run_threshold_mode(const IronsiftState& state);

}  // namespace ironsift
