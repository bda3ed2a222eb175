#include "wdt_measurements.h"

#include <cmath>
#include <cstdio>

#include "layout.h"
#include "program_end.h"
#include "record_decode.h"
#include "record_reader.h"
#include "star_names.h"
#include "text_fill.h"
#include "texts.h"
#include "warnings.h"

namespace ironsift {
namespace {

constexpr long kRecordLimit = 99999;
// The match tolerance is the single-precision 0.02 (0.019999999552965164).
constexpr double kMatchTolerance = static_cast<double>(0.02f);

const velko::Layout& measurement_layout() {
  static const velko::Layout layout(texts::kMeasurementRecordLayout);
  return layout;
}

std::string wavelength_text(double wavelength) { return velko::decimal_text(wavelength, 3); }

}  // namespace

CopiedPieces copied_pieces(const MeasurementSlot& slot) {
  std::string_view record = slot.measurements[0].record;
  // Records are kept at 80 characters; a shorter one would give shorter
  // pieces rather than a read past its end.
  const auto piece = [record](std::size_t from, std::size_t length) {
    return from < record.size() ? record.substr(from, length) : std::string_view();
  };
  return CopiedPieces{piece(0, 21), piece(21, 6), piece(52, 7)};
}

bool is_measurement_record(std::string_view record) {
  if (record.size() < 6) return false;
  const std::string_view species = record.substr(1, 5);
  return species == "26.00" || species == "26.01";
}

int find_table_line(const LineTable& line_table, double wavelength) {
  for (int i = 0; i < kLineTableSize; ++i) {
    if (std::fabs(line_table[static_cast<std::size_t>(i)].wavelength - wavelength) <
        kMatchTolerance) {
      return i;
    }
  }
  return -1;
}

void load_measurements(const LineTable& line_table, const FixedName& star,
                       const std::string& file_name, MeasurementTable& table) {
  // A missing file ends the run here, before the threshold question, with
  // nothing created or written: going on as with an empty file would let the
  // answer "g" empty the star's observed list (a mistyped star name, or a star
  // whose ".obs" is here but not its ".wdt"). Where it was looked for and the
  // star names that are there are told.
  if (!velko::file_exists(file_name)) {
    say(velko::fill_text(texts::kWidthsMissing, {{"file", file_name}}));
    tell_missing_star_file(star.trimmed(), texts::kWidthsExtension);
    velko::stop_program(velko::kExitStopFailure);
  }
  velko::RecordReader reader =
      velko::RecordReader::open_file(file_name, texts::kUnitWidths, /*create_if_missing=*/false);
  for (MeasurementSlot& slot : table) slot = MeasurementSlot{};
  std::string text(kRecordTextLength, ' ');
  long read = 0;
  for (; read < kRecordLimit; ++read) {
    if (reader.read_text(text, kRecordTextLength, velko::Handled::EndOfFile) ==
        velko::Outcome::EndOfFile) {
      break;
    }
    if (!is_measurement_record(text)) continue;
    double wavelength = 0.0;
    float width = 0.0f;
    std::string code_first(1, ' ');
    std::string code_rest(2, ' ');
    velko::decode_formatted_or_stop(
        text, measurement_layout(), {&wavelength, &width, &code_first, &code_rest},
        velko::RecordOrigin{reader.name(), reader.unit(), reader.record_number()});
    const int index = find_table_line(line_table, wavelength);
    if (index < 0) continue;
    MeasurementSlot& slot = table[static_cast<std::size_t>(index)];
    if (slot.count == kMeasurementsPerLine) {
      // A line holds ten measurements (the written records have room for no
      // more); the run goes on with those, and the user is told which record
      // was left out.
      warn(velko::fill_text(
          texts::kMeasurementIgnored,
          {{"file", file_name},
           {"record", std::to_string(reader.record_number())},
           {"line", std::to_string(line_table[static_cast<std::size_t>(index)].line_number)},
           {"wavelength", wavelength_text(wavelength)},
           {"slots", std::to_string(kMeasurementsPerLine)}}));
      continue;
    }
    Measurement& measurement = slot.measurements[static_cast<std::size_t>(slot.count)];
    measurement.width = width;
    measurement.code = code_first + code_rest;
    measurement.record = text;
    ++slot.count;
  }
  if (read == kRecordLimit && reader.read_text(text, kRecordTextLength,
                                               velko::Handled::EndOfFile) == velko::Outcome::Done) {
    warn(velko::fill_text(texts::kWidthsRestNotRead,
                          {{"file", file_name}, {"limit", std::to_string(kRecordLimit)}}));
  }
  reader.close();
}

void compute_means(MeasurementTable& table) {
  for (MeasurementSlot& slot : table) {
    float sum = 0.0f;
    int positive = 0;
    for (int i = 0; i < slot.count; ++i) {
      const float width = slot.measurements[static_cast<std::size_t>(i)].width;
      if (width > 0.0f) {
        sum += width;
        ++positive;
      }
    }
    slot.has_positive_width = positive > 0;
    slot.mean = positive > 0 ? sum / static_cast<float>(positive) : 0.0f;
  }
}

}  // namespace ironsift
