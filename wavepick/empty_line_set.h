// Why a run found no candidate line: a reversed range, no gf slice for the
// range under the line-list directory, or no line there of the species.
#pragma once

#include <optional>
#include <string>

#include "run_parameters.h"

namespace wavepick {

struct RangeReason {
  std::string text;            // the reason, without the lead
  bool unit_reminder = false;  // a range in the wrong unit would look like this
};
// why_range_selects_nothing
//   Does:    looks at the range alone, whatever the species: reversed, no gf
//            slice holds it or exists for it, or the slices hold no line in
//            it. The slices are read up to their first line in the range.
//   Returns: the reason; empty when the range holds lines.
//   Ends the program: with the record layer's report when a slice that
//            exists cannot be opened or read (status 2).
std::optional<RangeReason> why_range_selects_nothing(const RunParameters& parameters);

// why_no_candidate
//   Returns: the reason as one message line: the range's reason, or else
//            that no line in the range has the species code.
//   Ends the program: as why_range_selects_nothing.
std::string why_no_candidate(const RunParameters& parameters);

// explain_empty_line_set
//   Does:    tells the reason on standard error; after a range that selects
//            nothing (no slice, no line in it), a reminder of the unit of W1
//            and W2.
//   Returns: true when the range itself selects nothing.
//   Ends the program: as why_range_selects_nothing.
bool explain_empty_line_set(const RunParameters& parameters);

// explain_range_selecting_nothing
//   Does:    tells only why the range selects nothing, when it does (wavepick
//            --check: finding a species needs the whole line set).
//   Returns: true when something was told.
//   Ends the program: as why_range_selects_nothing.
bool explain_range_selecting_nothing(const RunParameters& parameters);

}  // namespace wavepick
