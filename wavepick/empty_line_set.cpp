/*
 * Explains why a run found no candidate line. look_at_range tries the reasons in order: a reversed
 * range, no gf slice number for the range, no slice file present, and no line in the range among
 * the slices read. A RangeLook with no reason leaves the species as the cause. Each public
 * function calls look_at_range afresh, so every call reads the slices again, and then either
 * returns the reason or tells it on standard error.
 */
#include "empty_line_set.h"

#include <cstdio>
#include <string_view>

#include "diagnostics.h"
#include "directory_keys.h"
#include "gf_slices.h"
#include "line_set.h"
#include "padded_text.h"
#include "record_reader.h"
#include "text_fill.h"
#include "texts.h"

namespace wavepick {
namespace {

// reason stays empty when the range holds a line; slices and directory are set only once the slice
// numbers are valid.
struct RangeLook {
  std::optional<RangeReason> reason;
  std::string slices;     // "GF0500.10" or "GF0500.10 to GF0510.10"
  std::string directory;  // the line-list directory as shown
};

RangeLook look_at_range(const RunParameters& parameters) {
  RangeLook look;
  const std::string w1 = velko::decimal_text(parameters.w1, 3);
  const std::string w2 = velko::decimal_text(parameters.w2, 3);
  if (parameters.w1 > parameters.w2) {
    look.reason =
        RangeReason{velko::fill_text(texts::kRangeReversed, {{"w1", w1}, {"w2", w2}}), false};
    return look;
  }
  // The messages show W1 and W2 as given, while the slice lookup and line_selected use a tenth of
  // them: W1 = 5001.863 is looked up as 500.1863.
  const double lambda1 = parameters.w1 / 10.0;
  const double lambda2 = parameters.w2 / 10.0;
  const int first = first_gf_file(lambda1);
  const int last = last_gf_file(lambda2);
  // A negative first slice, or a last slice below the first, means no slice covers the range; like
  // the reversed range, this reason carries no unit reminder.
  if (first < 0 || last < first) {
    look.reason =
        RangeReason{velko::fill_text(texts::kNoSliceForRange, {{"w1", w1}, {"w2", w2}}), false};
    return look;
  }

  const std::string directory = line_list_directory();
  look.slices = first == last
                    ? gf_slice_name(first)
                    : velko::fill_text(texts::kSliceSpan, {{"first", gf_slice_name(first)},
                                                           {"last", gf_slice_name(last)}});
  // An empty directory is shown as "/".
  look.directory = directory.empty() ? std::string("/") : directory;
  // Whether the slices hold any line in the range tells the last two cases
  // apart; the first such line settles it, so that a large slice (whose lines
  // are all of other species) is not read through a second time.
  int present = 0;
  bool any_in_range = false;
  for (int k = first; k <= last && !any_in_range; ++k) {
    const std::string path = gf_slice_path(directory, k);
    // Slices that do not exist are skipped; present counts the others.
    if (!velko::file_exists(path)) continue;
    ++present;
    velko::RecordReader gf = velko::RecordReader::open_file(path, texts::kUnitGfFile, false);
    std::string_view record;
    GfLine line;
    // Each slice is read for at most kMaxRecordsPerGfFile records, and any read that does not end
    // as Done ends that slice.
    for (long count = 0; count < kMaxRecordsPerGfFile && !any_in_range; ++count) {
      if (gf.read_record(record, velko::Handled::Errors) != velko::Outcome::Done) break;
      // The range alone decides here: the line's own species is taken as wanted.
      any_in_range = decode_gf_record(record, line) == GfRecordKind::Line &&
                     line_selected(line, lambda1, lambda2, line.species);
    }
    gf.close();
  }
  const std::initializer_list<velko::TextValue> values = {
      {"w1", w1}, {"w2", w2}, {"dir", look.directory}, {"slices", look.slices}};
  // No slice at all takes precedence over no line in the range; both reasons carry the unit
  // reminder.
  if (present == 0) {
    look.reason = RangeReason{velko::fill_text(texts::kNoSliceExists, values), true};
  } else if (!any_in_range) {
    look.reason = RangeReason{velko::fill_text(texts::kNoLineInRange, values), true};
  }
  return look;
}

void tell_range_reason(const RangeReason& reason) {
  tell(std::string(texts::kNoCandidateLead) + reason.text);
  if (reason.unit_reminder) tell(texts::kRangeUnit);
}

// The one line of the reason: the range's, or else the species'.
std::string reason_line(const RunParameters& parameters, const RangeLook& look) {
  if (look.reason) return std::string(texts::kNoCandidateLead) + look.reason->text;
  return std::string(texts::kNoCandidateLead) +
         velko::fill_text(texts::kNoLineOfSpecies,
                          {{"w1", velko::decimal_text(parameters.w1, 3)},
                           {"w2", velko::decimal_text(parameters.w2, 3)},
                           {"slices", look.slices},
                           {"dir", look.directory},
                           {"code", velko::decimal_text(parameters.species_code, 2)}});
}

}  // namespace

std::optional<RangeReason> why_range_selects_nothing(const RunParameters& parameters) {
  return look_at_range(parameters).reason;
}

std::string why_no_candidate(const RunParameters& parameters) {
  return reason_line(parameters, look_at_range(parameters));
}

// Returns true only for a range reason; otherwise the species reason is told and the result is
// false.
bool explain_empty_line_set(const RunParameters& parameters) {
  const RangeLook look = look_at_range(parameters);
  if (look.reason) {
    tell_range_reason(*look.reason);
    return true;
  }
  tell(reason_line(parameters, look));
  return false;
}

bool explain_range_selecting_nothing(const RunParameters& parameters) {
  const std::optional<RangeReason> reason = why_range_selects_nothing(parameters);
  if (reason) tell_range_reason(*reason);
  return reason.has_value();
}

}  // namespace wavepick
