// Line-set preparation (select_candidate_lines): the candidate lines of one species in a
// wavelength range, drawn from the suite's wavelength-sliced gf files under
// the "KGF_DIR" directory into "lines.tmp".
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "gf_record.h"
#include "gf_slices.h"
#include "record_reader.h"
#include "run_parameters.h"

namespace wavepick {

inline constexpr long kMaxRecordsPerGfFile = 1'000'000;
// Electron-volts per cm^-1 (the single-precision value of 1.23981E-4, widened).
inline constexpr double kEvPerWavenumber = static_cast<double>(1.23981E-4f);

// The fields of one line record of a gf file.
struct GfLine {
  double wavelength_nm = 0;
  double log_gf = 0;
  double species = 0;
  double energy1 = 0;  // first level, cm^-1
  double j1 = 0;
  double energy2 = 0;  // second level, cm^-1
  double j2 = 0;
  double gamma_radiative = 0;
  double gamma_stark = 0;
  double gamma_van_der_waals = 0;
};

enum class GfRecordKind { Comment, Line, Malformed };

// What decode_gf_record converts: every field, or only the species code and,
// for a line of the wanted species, the wavelength: what decides whether a line
// is kept. The other fields are still checked, and left 0.
enum class GfDecode { All, SelectionFields };

// decode_gf_record
//   Does:    classifies one gf record as it stands in the file (any length):
//            a record whose first non-blank character among its first 133 is
//            a digit is a line record, decoded in fixed columns into line
//            (what says which fields; species_code is the wanted species for
//            SelectionFields); every numeric field is checked.
//   Returns: Comment, Line (line filled), or Malformed (line untouched).
//   Ends the program: never.
GfRecordKind decode_gf_record(std::string_view record, GfLine& line, GfDecode what = GfDecode::All,
                              double species_code = 0.0);

// line_record, write_line_record
//   Returns: the 52-character "lines.tmp" record of a line; the second form
//            writes it into record, reusing its storage.
//   Ends the program: never.
std::string line_record(const GfLine& line);
void write_line_record(const GfLine& line, std::string& record);

// line_selected
//   Returns: true when a line lies in the range (both ends included) and is
//            of the species: it belongs to the line set of the run.
//   Ends the program: never.
bool line_selected(const GfLine& line, double lambda1_nm, double lambda2_nm, double species_code);

// How select_gf_lines goes over the records: Fast takes the records that the
// fast pass (gf_record_scan.h) is sure of without decoding them and decodes
// the others; Exact decodes every record. Both give the same lines and the
// same failure; Exact is the reference the fast pass is tested against.
enum class GfScanWay { Fast, Exact };

// What the line set wants from a gf file: the range in nanometres and the
// species code.
struct LineWanted {
  double lambda1_nm = 0;
  double lambda2_nm = 0;
  double species_code = 0;
};

struct GfFileResult {
  long records = 0;            // records looked at
  long malformed_record = 0;   // the number of a line record that cannot be decoded, or 0
  std::string malformed_text;  // that record as it stands
};

// select_gf_lines
//   Does:    goes over the records of one gf file, at most
//            kMaxRecordsPerGfFile of them, and hands the "lines.tmp" record
//            of each kept line to keep. A line record that cannot be decoded
//            ends the file there; a file that cannot be read further simply
//            ends.
//   Returns: the records looked at, and the malformed record (for the
//            caller's report).
//   Ends the program: never.
GfFileResult select_gf_lines(velko::RecordReader& gf, const LineWanted& wanted, GfScanWay way,
                             const std::function<void(std::string_view)>& keep);

// select_candidate_lines
//   Does:    the stage: writes the candidate lines to "lines.tmp" in the
//            current directory.
//   Returns: when "lines.tmp" is written (perhaps empty).
//   Ends the program: for a negative range end ("!! wla1=" / "!! wla2=",
//            status 1); with the record layer's report (status 2) for a
//            line-list folder that is missing, a slice or "lines.tmp" that
//            cannot be opened, read or written, or a line record that cannot
//            be decoded.
void select_candidate_lines(const RunParameters& parameters);

}  // namespace wavepick
