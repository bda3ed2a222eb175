/*
 * Runs the threshold screening of one star's lines. run_threshold_mode loads the measurements into
 * a static table and averages them once, then loops over screen_once, which asks for a threshold,
 * judges each slot with judge_line and lists the rejected lines on the console. ScreeningResult's
 * verdicts are indexed in step with the line table and the measurement table. The callback given
 * to update_question reuses those verdicts to write accepted lines to the observed writer and
 * rejected ones to the deleted writer. Each answer is parsed twice: once for the threshold and
 * once to tell the user how it was read.
 */
#include "threshold_screening.h"

#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "console.h"
#include "layout.h"
#include "padded_text.h"
#include "record_reader.h"
#include "screening_record.h"
#include "text_fill.h"
#include "texts.h"
#include "update_question.h"
#include "values.h"
#include "warnings.h"

namespace ironsift {
namespace {

// Both threshold_from_answer and how_answer_was_read cut the answer to these first 10 characters,
// so the value and its explanation come from the same text.
constexpr std::size_t kAnswerLength = 10;

// Gives the console label of a rejecting verdict; NotMeasured and Accepted yield an empty view,
// and list_rejected_line is only reached for the three rejecting verdicts.
std::string_view label_of(Verdict verdict) {
  switch (verdict) {
    case Verdict::Exceed: return texts::kLabelExceed;
    case Verdict::NoWidth: return texts::kLabelNoWidth;
    case Verdict::NoRefs: return texts::kLabelNoRefs;
    case Verdict::NotMeasured:
    case Verdict::Accepted: break;
  }
  return {};
}

}  // namespace

std::string_view tag_of(Verdict verdict) {
  switch (verdict) {
    case Verdict::Exceed: return texts::kTagExceed;
    case Verdict::NoWidth: return texts::kTagNoWidth;
    case Verdict::NoRefs: return texts::kTagNoRefs;
    case Verdict::NotMeasured:
    case Verdict::Accepted: break;
  }
  // Accepted and NotMeasured share the accepted tag; NotMeasured lines are skipped by both the
  // listing and the record writer, so in practice only Accepted gets it.
  return texts::kTagAccepted;
}

namespace {

float ask_threshold() {
  velko::console::write_list({texts::kThresholdPrompt});
  std::string answer;
  // End of input counts as an empty answer: infinity.
  if (!velko::console::read_line(answer)) answer.clear();
  const float threshold = threshold_from_answer(answer);
  // Any threshold above 1e29 is shown as infinite, so the default 1e30 and a typed 5e29 both print
  // the infinite message rather than a number.
  if (threshold > kInfiniteThresholdLimit) {
    velko::console::write_list({texts::kThresholdInfinite});
  } else {
    static const velko::Layout layout(texts::kThresholdSetLayout);
    velko::console::write_formatted(layout, {threshold});
  }
  // The note on how the answer was read follows the threshold message, and it goes out only when
  // it is non-empty.
  const std::string how = how_answer_was_read(answer);
  if (!how.empty()) say(how);
  return threshold;
}

// One rejected line on the console; widths beyond five go on further records
// aligned under the first five.
void list_rejected_line(Verdict verdict, const LineTableEntry& entry, const MeasurementSlot& slot) {
  static const velko::Layout line_layout(texts::kRejectedLineLayout);
  static const velko::Layout more_layout(texts::kRejectedMoreWidthsLayout);
  const CopiedPieces pieces = copied_pieces(slot);
  // A rejected line's mean is always shown as minus its absolute value, whatever its sign.
  std::vector<velko::OutValue> values = {
      label_of(verdict), entry.line_number, -std::fabs(slot.mean), pieces.start,
      pieces.middle,     pieces.tail,       tag_of(verdict),       std::int32_t{slot.count},
  };
  int shown = 0;
  // With 12 measurements and five widths per record, this record carries widths 0 to 4, and the
  // loop below writes 5 to 9, then 10 and 11.
  for (; shown < slot.count && shown < texts::kWidthsPerListingRecord; ++shown) {
    values.emplace_back(slot.measurements[static_cast<std::size_t>(shown)].width);
  }
  velko::console::write_formatted(line_layout, values);
  while (shown < slot.count) {
    std::vector<velko::OutValue> more;
    for (int k = 0; k < texts::kWidthsPerListingRecord && shown < slot.count; ++k, ++shown) {
      more.emplace_back(slot.measurements[static_cast<std::size_t>(shown)].width);
    }
    velko::console::write_formatted(more_layout, more);
  }
}

// One measured-line record (accepted: the mean, a blank tag; rejected: minus
// the mean, the verdict's tag), with every measurement.
void write_measured_line(velko::RecordWriter& writer, const LineTableEntry& entry,
                         const MeasurementSlot& slot, Verdict verdict) {
  static const velko::Layout layout(texts::kMeasuredLineLayout);
  const bool accepted = verdict == Verdict::Accepted;
  const CopiedPieces pieces = copied_pieces(slot);
  std::vector<velko::OutValue> values = {
      entry.line_number,
      accepted ? slot.mean : -std::fabs(slot.mean),
      pieces.start,
      pieces.middle,
      pieces.tail,
      tag_of(verdict),
      std::int32_t{slot.count},
  };
  // Each measurement adds a width and its code, so the record grows by two values per measurement.
  for (int i = 0; i < slot.count; ++i) {
    const Measurement& measurement = slot.measurements[static_cast<std::size_t>(i)];
    values.emplace_back(measurement.width);
    values.emplace_back(std::string_view(measurement.code));
  }
  writer.write_formatted(layout, values);
}

}  // namespace

std::string threshold_list_name(const IronsiftState& state) {
  std::string name = state.star.trimmed();
  // The reference name is joined on only when the reference file has data records, so without
  // reference data the list is named after the star alone.
  if (state.reference_abundances.record_count > 0) {
    name += texts::kListNameJoin;
    name += state.reference.trimmed();
  }
  return name;
}

// The observed list follows the list name, while the deletion log is named after the star alone
// and is replaced, not appended to.
UpdateFiles threshold_update_files(const IronsiftState& state) {
  return {threshold_list_name(state) + std::string(texts::kObservedExtension),
          state.star.trimmed() + std::string(texts::kDeletedExtension),
          velko::RecordWriter::Mode::Replace};
}

void write_measured_line_records(const IronsiftState& state, const MeasurementTable& table,
                                 const ScreeningResult& result, velko::RecordWriter& observed,
                                 velko::RecordWriter& deleted) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Verdict verdict = result.verdicts[i];
    // Unmeasured lines go to neither file, and every other verdict picks exactly one writer.
    if (verdict == Verdict::NotMeasured) continue;
    write_measured_line(verdict == Verdict::Accepted ? observed : deleted, state.line_table[i],
                        table[i], verdict);
  }
}

float threshold_from_answer(const std::string& answer) {
  const std::string first = velko::fixed_text(answer, kAnswerLength);
  // For example, "2.5" gives 2.5, "-3" reads but is not above zero and gives infinity, and "abc"
  // fails to read and gives infinity.
  float threshold = kInfiniteThreshold;  // an empty value (",", "/") leaves infinity
  if (velko::read_list_text(first, {&threshold}, velko::Handled::Errors) != velko::Outcome::Done) {
    return kInfiniteThreshold;
  }
  return threshold > 0.0f ? threshold : kInfiniteThreshold;
}

std::string how_answer_was_read(const std::string& answer) {
  const std::string trimmed(velko::trimmed(answer));
  if (trimmed.empty()) return {};  // Enter: no threshold, as the prompt says
  const std::string first = velko::fixed_text(answer, kAnswerLength);
  float value = kInfiniteThreshold;
  const bool read =
      velko::read_list_text(first, {&value}, velko::Handled::Errors) == velko::Outcome::Done;
  // A value left untouched (",", "/") is no number either.
  if (!read || value == kInfiniteThreshold) {
    return velko::fill_text(texts::kAnswerNotNumber, {{"answer", trimmed}});
  }
  // One token that the free-format read took in full: a plain number.
  const bool plain =
      trimmed.size() <= kAnswerLength && trimmed.find_first_of(" \t,;/*") == std::string::npos;
  if (!plain) {
    char text[64];
    // Values of at least 0.1 in magnitude print with one decimal; smaller ones use %g, so 0.001
    // does not show as 0.0.
    std::snprintf(text, sizeof text, std::fabs(value) >= 0.1f ? "%.1f" : "%g",
                  static_cast<double>(value));
    return velko::fill_text(texts::kAnswerPartlyRead, {{"answer", trimmed}, {"value", text}});
  }
  if (value <= 0.0f) return velko::fill_text(texts::kAnswerNotPositive, {{"answer", trimmed}});
  return {};
}

Verdict judge_line(const MeasurementSlot& slot, std::int32_t line_number, float threshold,
                   const ReferenceAbundances& reference) {
  // The checks run in a fixed order, so a line whose mean reaches the threshold is labelled Exceed
  // even if it also lacks a reference value or has no positive width.
  if (slot.count == 0) return Verdict::NotMeasured;
  if (slot.mean >= threshold) return Verdict::Exceed;
  // A line whose widths are all 0 or below has no width to judge or to pass
  // on to the analysis: it is rejected at any threshold, under its own label.
  if (!slot.has_positive_width) return Verdict::NoWidth;
  // A line number outside 1..9999 has no place in the reference table and so
  // counts as missing from the reference.
  if (reference.given && reference.value(line_number) < 0.0f) return Verdict::NoRefs;
  return Verdict::Accepted;
}

ScreeningResult screen_once(const LineTable& line_table, const ReferenceAbundances& reference,
                            const MeasurementTable& table) {
  const float threshold = ask_threshold();
  velko::console::write_list({texts::kRejectedHeading});
  ScreeningResult result;
  for (std::size_t i = 0; i < table.size(); ++i) {
    // The line table is indexed with the table's own index, so it must hold at least table.size()
    // entries, matching the measurement slots one for one.
    const Verdict verdict = judge_line(table[i], line_table[i].line_number, threshold, reference);
    result.verdicts[i] = verdict;
    if (verdict == Verdict::NotMeasured || verdict == Verdict::Accepted) continue;
    // Only Exceed, NoWidth and NoRefs count as rejections, and the empty-list message below
    // depends on this count.
    ++result.rejected;
    list_rejected_line(verdict, line_table[i], table[i]);
  }
  if (result.rejected == 0) velko::console::write_list({texts::kNothingRejected});
  return result;
}

void run_threshold_mode(const IronsiftState& state) {
  // Being static, the table is filled by load_measurements each time this function runs; the
  // function never returns.
  static MeasurementTable table;  // 330 slots of ten 80-character records: kept off the stack
  load_measurements(state.line_table, state.star,
                    state.star.trimmed() + std::string(texts::kWidthsExtension), table);
  compute_means(table);
  for (;;) {
    const ScreeningResult result = screen_once(state.line_table, state.reference_abundances, table);
    write_rows_at_update([&] { return threshold_rows(state, table, result); });
    update_question(threshold_list_name(state), texts::kKeyPromptThresholdLayout,
                    threshold_update_files(state),
                    [&](velko::RecordWriter& observed, velko::RecordWriter& deleted) {
                      write_measured_line_records(state, table, result, observed, deleted);
                    });  // returns only on "r"
  }
}

}  // namespace ironsift
