#include "line_set.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <variant>

#include "console.h"
#include "field_decode.h"
#include "field_edit.h"
#include "formatted_io.h"
#include "gf_record_scan.h"
#include "gf_slices.h"
#include "layout.h"
#include "outcome.h"
#include "padded_text.h"
#include "program_end.h"
#include "record_reader.h"
#include "record_writer.h"
#include "report.h"
#include "run_checks.h"
#include "texts.h"

namespace wavepick {
namespace {

bool wavelength_in_range(double wavelength_nm, double lambda1_nm, double lambda2_nm) {
  return lambda1_nm <= wavelength_nm && wavelength_nm <= lambda2_nm;
}

// The fields of a sure line (see gf_record_scan.h) as the exact decimals
// they hold: the lines.tmp record is edited from these where it can.
struct SureLineDecimals {
  SureDecimal species;
  SureDecimal wavelength_angstrom;  // the wavelength in nm, read as tenths
  SureDecimal log_gf;
  SureDecimal gamma_radiative;
  SureDecimal gamma_stark;
  SureDecimal gamma_van_der_waals;
};

// A line record that the fast pass is sure of (its every numeric field well
// formed) and whose species is the wanted one: converts the wavelength, and
// when it is in the range the fields of the lines.tmp record; true when the
// line is kept. The J values are not part of that record: known to be well
// formed, they are left 0.
bool decode_sure_line(const char* record, const LineWanted& wanted, GfLine& line,
                      SureLineDecimals& decimals) {
  const SureDecimal wavelength = sure_field<kWavelength>(record);
  line.wavelength_nm = wavelength.value();
  if (!wavelength_in_range(line.wavelength_nm, wanted.lambda1_nm, wanted.lambda2_nm)) {
    return false;
  }
  decimals.species = sure_field<kSpecies>(record);
  line.species = decimals.species.value();
  if (!line_selected(line, wanted.lambda1_nm, wanted.lambda2_nm, wanted.species_code)) return false;
  decimals.wavelength_angstrom = wavelength;
  --decimals.wavelength_angstrom.scale;  // at least one decimal: a sure field has one
  decimals.log_gf = sure_field<kLogGf>(record);
  decimals.gamma_radiative = sure_field<kGammaRadiative>(record);
  decimals.gamma_stark = sure_field<kGammaStark>(record);
  decimals.gamma_van_der_waals = sure_field<kGammaVanDerWaals>(record);
  line.log_gf = decimals.log_gf.value();
  line.energy1 = sure_field<kEnergy1>(record).value();
  line.energy2 = sure_field<kEnergy2>(record).value();
  line.j1 = line.j2 = 0;
  line.gamma_radiative = decimals.gamma_radiative.value();
  line.gamma_stark = decimals.gamma_stark.value();
  line.gamma_van_der_waals = decimals.gamma_van_der_waals.value();
  return true;
}

}  // namespace

GfRecordKind decode_gf_record(std::string_view record, GfLine& line, GfDecode what,
                              double species_code) {
  if (record.size() > kGfRecordLength) record = record.substr(0, kGfRecordLength);
  if (!gf_record_is_line(record)) return GfRecordKind::Comment;
  // A short record reads as if padded with blanks.
  char padded[kGfLineFieldsEnd];
  if (record.size() < kGfLineFieldsEnd) {
    std::fill(std::begin(padded), std::end(padded), ' ');
    std::copy(record.begin(), record.end(), padded);
    record = std::string_view(padded, kGfLineFieldsEnd);
  }
  auto convert = [&](const GfColumn& column, double& value) {
    return velko::decode_real(record.substr(column.start, column.width), column.decimals, value);
  };
  auto check = [&](const GfColumn& column) {
    return velko::real_field_valid(record.substr(column.start, column.width), column.decimals);
  };
  auto field = [&](const GfColumn& column, double& value) {
    return what == GfDecode::All ? convert(column, value) : check(column);
  };
  GfLine decoded;
  // With SelectionFields the wavelength is converted only for a line of the
  // wanted species; otherwise it is only checked, like the other fields.
  bool ok = convert(kSpecies, decoded.species);
  if (ok) {
    ok = (what == GfDecode::All || species_wanted(decoded.species, species_code))
             ? convert(kWavelength, decoded.wavelength_nm)
             : check(kWavelength);
  }
  ok = ok && field(kLogGf, decoded.log_gf) && field(kEnergy1, decoded.energy1) &&
       field(kJ1, decoded.j1) && field(kEnergy2, decoded.energy2) && field(kJ2, decoded.j2) &&
       field(kGammaRadiative, decoded.gamma_radiative) && field(kGammaStark, decoded.gamma_stark) &&
       field(kGammaVanDerWaals, decoded.gamma_van_der_waals);
  if (!ok) return GfRecordKind::Malformed;
  line = decoded;
  return GfRecordKind::Line;
}

bool line_selected(const GfLine& line, double lambda1_nm, double lambda2_nm, double species_code) {
  return wavelength_in_range(line.wavelength_nm, lambda1_nm, lambda2_nm) &&
         species_wanted(line.species, species_code);
}

std::string line_record(const GfLine& line) {
  std::string record;
  write_line_record(line, record);
  return record;
}

namespace {

// True when the layout is the given number of F fields and nothing else, so
// that its record is their edits one after the other.
bool only_real_fields(const velko::Layout& layout, std::size_t count) {
  const auto& flat = layout.flat();
  return flat.size() == count && std::all_of(flat.begin(), flat.end(), [](const auto& field) {
           return field.kind == velko::FieldKind::Real;
         });
}

// The lines.tmp record of a line; with the exact decimals of its fields at
// hand (a sure line), those fields are edited from their digits, which gives
// the same text as editing their values and takes a fraction of the time.
void write_line_record(const GfLine& line, const SureLineDecimals* decimals, std::string& record) {
  static const velko::Layout layout(texts::kLineRecord);
  static const velko::Layout low_gf_layout(texts::kLineRecordLowGf);
  constexpr std::size_t kFields = 8;
  static const bool layouts_plain =
      only_real_fields(layout, kFields) && only_real_fields(low_gf_layout, kFields);
  const velko::Layout& chosen = line.log_gf > -10.0 ? layout : low_gf_layout;
  const double excitation_ev = std::min(line.energy1, line.energy2) * kEvPerWavenumber;
  const velko::OutValue values[kFields] = {
      line.species,
      line.wavelength_nm * 10.0,
      excitation_ev,
      line.log_gf,
      line.gamma_radiative,
      line.gamma_stark,
      line.gamma_van_der_waals,
      0.0f,  // the place of the equivalent width
  };
  if (decimals == nullptr || !layouts_plain) {
    velko::format_record(record, chosen, values);
    return;
  }
  static constexpr SureDecimal kZero{};  // the equivalent width's place holds exactly 0
  const SureDecimal* const exact[kFields] = {
      &decimals->species,
      &decimals->wavelength_angstrom,
      nullptr,
      &decimals->log_gf,
      &decimals->gamma_radiative,
      &decimals->gamma_stark,
      &decimals->gamma_van_der_waals,
      &kZero,
  };
  // The fields one after the other, each written in its place.
  std::size_t width = 0;
  for (const velko::FlatField& field : chosen.flat())
    width += static_cast<std::size_t>(field.width);
  record.resize(width);
  std::size_t at = 0;
  std::string edited;  // an edit of a value: short, kept in the string itself
  for (std::size_t i = 0; i < kFields; ++i) {
    const velko::FlatField& field = chosen.flat()[i];
    char* const place = record.data() + at;
    at += static_cast<std::size_t>(field.width);
    if (exact[i] != nullptr && velko::edit_decimal(place, exact[i]->negative, exact[i]->digits,
                                                   exact[i]->scale, field.width, field.decimals)) {
      continue;
    }
    const double value = std::holds_alternative<float>(values[i])
                             ? static_cast<double>(std::get<float>(values[i]))
                             : std::get<double>(values[i]);
    edited.clear();
    velko::edit_real(edited, value, field.width, field.decimals);  // always width characters
    edited.copy(place, static_cast<std::size_t>(field.width));
  }
}

}  // namespace

void write_line_record(const GfLine& line, std::string& record) {
  write_line_record(line, nullptr, record);
}

GfFileResult select_gf_lines(velko::RecordReader& gf, const LineWanted& wanted, GfScanWay way,
                             const std::function<void(std::string_view)>& keep) {
  GfFileResult result;
  GfSpeciesFilter filter(wanted.species_code);
  std::string_view record;
  GfLine line;
  SureLineDecimals decimals;
  std::string kept;
  while (result.records < kMaxRecordsPerGfFile) {
    if (way == GfScanWay::Fast) {
      // The records that the fast pass is sure of are passed over in bulk;
      // it stops at a sure line of the wanted species, converted here without
      // checking its fields again, and at a record to be decoded here.
      const std::string_view bytes = gf.bytes_at_hand();
      const GfScan scan = scan_gf_records(bytes, kMaxRecordsPerGfFile - result.records, filter);
      if (scan.stop == GfScanStop::Wanted) {
        const bool selected = decode_sure_line(bytes.data() + scan.bytes, wanted, line, decimals);
        gf.take_records(scan.bytes + scan.wanted_bytes, scan.records + 1);
        result.records += scan.records + 1;
        if (selected) {
          write_line_record(line, &decimals, kept);
          keep(kept);
        }
        continue;
      }
      gf.take_records(scan.bytes, scan.records);
      result.records += scan.records;
      if (scan.stop == GfScanStop::Budget) break;
      if (scan.stop == GfScanStop::NeedBytes && gf.more_bytes()) continue;
    }
    // A file that cannot be read further ends there; the next file follows.
    if (gf.read_record(record, velko::Handled::Errors) != velko::Outcome::Done) break;
    ++result.records;
    // Every line record is checked in full; the fields that only a kept
    // line needs are converted once the line is known to be kept.
    const GfRecordKind kind =
        decode_gf_record(record, line, GfDecode::SelectionFields, wanted.species_code);
    if (kind == GfRecordKind::Comment) continue;
    if (kind == GfRecordKind::Malformed) {
      result.malformed_record = gf.record_number();
      result.malformed_text = std::string(record);
      break;
    }
    if (line_selected(line, wanted.lambda1_nm, wanted.lambda2_nm, wanted.species_code)) {
      decode_gf_record(record, line, GfDecode::All);
      write_line_record(line, kept);
      keep(kept);
    }
  }
  return result;
}

void select_candidate_lines(const RunParameters& parameters) {
  const std::string directory = line_list_directory();
  velko::RecordWriter lines(texts::kLinesFile, texts::kUnitLinesFile);

  const double lambda1 = parameters.w1 / 10.0;
  const double lambda2 = parameters.w2 / 10.0;
  const auto [first, last] = range_slices_or_stop(parameters, velko::kExitStopFailure);

  const LineWanted wanted{lambda1, lambda2, parameters.species_code};
  for (int k = first; k <= last; ++k) {
    const std::string path = gf_slice_path(directory, k);
    velko::RecordReader gf = velko::RecordReader::open_file(path, texts::kUnitGfFile, false);
    const GfFileResult result = select_gf_lines(
        gf, wanted, GfScanWay::Fast, [&](std::string_view record) { lines.write_record(record); });
    if (result.malformed_record != 0) {
      velko::io_fatal(velko::IoError::Conversion, texts::kUnitGfFile, path,
                      {result.malformed_record, result.malformed_text, false});
    }
    gf.close();
  }
  lines.close();
}

}  // namespace wavepick
