/*
 * Builds the rows of the statistics CSV and holds its writer. take_stats_option removes --stats
 * from the arguments first. open_stats_file then creates the writer in a function-local static,
 * and stats_writer hands it out; it is null when the option was absent. csv_row quotes fields and
 * stats_number formats values, and the row builders combine the two into run, stats, balance and
 * rejected rows.
 */
#include "stats_file.h"

#include <cstdio>
#include <memory>

#include "abundance_stats.h"
#include "program_end.h"
#include "program_info.h"
#include "texts.h"
#include "warnings.h"

namespace ironsift {

namespace {

constexpr int kExitUsageError = 2;

// Never returns: the message goes to standard error and the program stops with status 2.
[[noreturn]] void usage_error(const std::string& message) {
  say(message);
  velko::stop_program(kExitUsageError);
}

// The writer lives from the check to the end of the run.
std::unique_ptr<velko::RecordWriter>& writer_slot() {
  static std::unique_ptr<velko::RecordWriter> writer;
  return writer;
}

std::string when_text(When when) { return when == When::Before ? "before" : "after"; }

// One stats row: an empty value or error when it has none.
std::string stats_row(std::string_view species, When when, std::string_view name, bool has_value,
                      double value, bool has_error = false, double error = 0.0) {
  return csv_row({"stats", std::string(species), when_text(when), std::string(name),
                  has_value ? stats_number(value) : "", has_error ? stats_number(error) : ""});
}

}  // namespace

// Compacts argv in place: kept starts at 1 so argv[0] stays, and each argument that is not --stats
// is copied down to argv[kept]. Example: "prog --stats s.csv HD w" leaves argc 3 with argv prog,
// HD, w.
StatsRequest take_stats_option(int& argc, char** argv) {
  StatsRequest request;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i] == nullptr ? std::string_view() : argv[i];
    std::optional<std::string_view> value;
    if (argument == texts::kStatsOption) {
      if (i + 1 >= argc || argv[i + 1] == nullptr) usage_error(std::string(texts::kStatsMissing));
      // The separate-word form consumes the next argument, and ++i keeps the loop from treating
      // FILE as an ordinary argument.
      value = argv[++i];
    } else if (argument.size() > texts::kStatsOption.size() &&
               argument.starts_with(texts::kStatsOption) &&
               argument[texts::kStatsOption.size()] == '=') {
      value = argument.substr(texts::kStatsOption.size() + 1);
    } else {
      argv[kept++] = argv[i];
      continue;
    }
    // A second --stats is refused only once its value is found; a trailing "--stats" without a
    // value reports the missing file instead.
    if (request.given) usage_error(std::string(texts::kStatsTwice));
    // "--stats=" passes the length test at the branch above (8 characters against 7) but yields an
    // empty value, refused here.
    if (value->empty()) usage_error(std::string(texts::kStatsMissing));
    request.given = true;
    request.path = std::string(*value);
  }
  argc = kept;
  // Restores the null entry after the shortened list; the slot at the new argc lies within the old
  // list because kept never exceeds the original argc.
  if (argv != nullptr) argv[argc] = nullptr;
  return request;
}

void open_stats_file(const StatsRequest& request) {
  if (!request.given) return;
  writer_slot() = std::make_unique<velko::RecordWriter>(request.path, texts::kUnitStats,
                                                        velko::RecordWriter::Mode::Replace);
}

velko::RecordWriter* stats_writer() { return writer_slot().get(); }

std::string csv_row(const std::vector<std::string>& fields) {
  std::string row;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) row += ',';
    const std::string& f = fields[i];
    // A field with no comma, double quote, CR or LF is copied as it stands; any other is wrapped
    // in quotes with each quote doubled, so a"b becomes "a""b".
    if (f.find_first_of(",\"\r\n") == std::string::npos) {
      row += f;
      continue;
    }
    row += '"';
    for (char c : f) {
      if (c == '"') row += '"';
      row += c;
    }
    row += '"';
  }
  return row;
}

std::string stats_number(double value) {
  char text[64];
  // %.6g gives at most six significant digits, e.g. 3 becomes "3" and 0.000012345 becomes
  // "1.2345e-05".
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::vector<std::string> run_rows(const IronsiftState& state, std::optional<double> clip_k) {
  std::vector<std::string> rows;
  rows.push_back(csv_row({"run", "", "", "star", state.star.trimmed(), ""}));
  if (state.reference_abundances.given) {
    rows.push_back(csv_row({"run", "", "", "reference", state.reference.trimmed(), ""}));
  }
  rows.push_back(csv_row({"run", "", "", "mode", std::string(1, state.run_mode), ""}));
  rows.push_back(csv_row({"run", "", "", "clip_k", clip_k ? stats_number(*clip_k) : "", ""}));
  rows.push_back(csv_row({"run", "", "", "version", std::string(velko::program_version()), ""}));
  return rows;
}

std::vector<std::string> plot_statistics_rows(const PlotStatistics& statistics, When when,
                                              bool width_plot) {
  std::vector<std::string> rows;
  const std::array<const FeSpecies*, 2> species = {&kFe1, &kFe2};
  for (std::size_t t = 0; t < species.size(); ++t) {
    const SpeciesStatistics& s = statistics.species[t];
    const std::string_view name = species[t]->name;
    // The n row is written even when n is 0, but mean and sigma are left empty then.
    const bool any = s.n > 0;
    rows.push_back(stats_row(name, when, "n", true, s.n));
    rows.push_back(stats_row(name, when, "mean", any, s.mean));
    rows.push_back(stats_row(name, when, "sigma", any, s.sigma));
    rows.push_back(
        stats_row(name, when, "slope", s.has_slope, s.slope, s.has_slope_error, s.slope_error));
    rows.push_back(stats_row(name, when, "slope_t", s.has_slope_t, s.slope_t));
    if (width_plot) {
      const SlopeFit& rw = s.reduced_width;
      rows.push_back(
          stats_row(name, when, "rw_slope", rw.has_slope, rw.slope, rw.has_error, rw.error));
      rows.push_back(stats_row(name, when, "rw_slope_t", rw.has_t, rw.t));
    }
  }
  const IonisationBalance balance =
      ionisation_balance(statistics.species[0], statistics.species[1]);
  rows.push_back(csv_row({"balance", "", when_text(when), "feii_minus_fei",
                          balance.has_difference ? stats_number(balance.difference) : "",
                          balance.has_error ? stats_number(balance.error) : ""}));
  return rows;
}

std::string rejected_row(std::string_view species, std::int32_t line_number, double wavelength,
                         std::string_view reason, const ClipRejection* clip) {
  char text[64];
  // The wavelength keeps three decimals, e.g. 4531.62 becomes "4531.620".
  std::snprintf(text, sizeof text, "%.3f", wavelength);
  // Eleven fields, matching kStatsHeader; when, name, value and error are left empty for a
  // rejected row.
  return csv_row({"rejected", std::string(species), "", "", "", "", std::to_string(line_number),
                  text, std::string(reason), clip ? std::to_string(clip->round) : "",
                  clip ? stats_number(clip->distance) : ""});
}

}  // namespace ironsift
