#include "run_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console.h"
#include "diagnostics.h"
#include "directory_keys.h"
#include "empty_line_set.h"
#include "file_naming.h"
#include "gf_record.h"
#include "gf_slices.h"
#include "line_set.h"
#include "model_set.h"
#include "outcome.h"
#include "padded_text.h"
#include "process_env.h"
#include "program_end.h"
#include "record_reader.h"
#include "report.h"
#include "text_fill.h"
#include "texts.h"
#include "usage_text.h"

namespace wavepick {
namespace {

constexpr double kFe1Code = 26.00;
constexpr double kFe2Code = 26.01;
// How far from Fe I or Fe II a code still reads as a slip of the finger
// (26.1 for 26.01, 25.99 for 26.00).
constexpr double kLikelyCodeDistance = 0.1 + 1e-9;

// The values a user most likely gave in another unit or on another scale,
// each with its limit: an abundance below 3 is a [Fe/H] rather than a
// log eps(Fe); a microturbulence above 10 is in m/s rather than km/s; an
// EWMIN above 0 and below 0.5 is in angstrom rather than mA (0 or less
// keeps every line, as a deliberate choice).
constexpr double kSolarIronAbundance = 7.5;  // log eps(Fe) of the Sun, for the hint
constexpr double kLowestAbundance = 3.0;
constexpr double kHighestMicroturbulence = 10.0;
constexpr double kLowestEwmin = 0.5;

// The code the user most likely meant, or 0 when the code is Fe I or Fe II or
// is not near either.
double likely_code(double cod) {
  if (species_wanted(kFe1Code, cod) || species_wanted(kFe2Code, cod)) return 0.0;
  // The point left out or misplaced: 2600, 2601, 260.0, 260.1.
  for (const double scale : {10.0, 100.0}) {
    if (species_wanted(kFe1Code, cod / scale)) return kFe1Code;
    if (species_wanted(kFe2Code, cod / scale)) return kFe2Code;
  }
  const double d1 = std::fabs(cod - kFe1Code);
  const double d2 = std::fabs(cod - kFe2Code);
  if (std::fmin(d1, d2) > kLikelyCodeDistance) return 0.0;
  return d1 <= d2 ? kFe1Code : kFe2Code;
}

// Where a name leads once its links are followed (file_naming): the folder
// that holds the end of the chain and the name there, and the file itself
// when it exists. Two names that lead to one spot, or to one existing file
// (a hard link), name the same file.
struct FileSpot {
  bool folder_found = false;
  dev_t folder_device = 0;
  ino_t folder_inode = 0;
  std::string base;
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  nlink_t links = 0;
};

FileSpot spot_of(const std::string& name) {
  const std::string end = velko::resolved_target(name);
  FileSpot spot;
  spot.base = velko::base_name_of(end);
  struct stat info {};
  if (::stat(velko::directory_of(end).c_str(), &info) == 0) {
    spot.folder_found = true;
    spot.folder_device = info.st_dev;
    spot.folder_inode = info.st_ino;
  }
  if (::stat(end.c_str(), &info) == 0) {
    spot.exists = true;
    spot.device = info.st_dev;
    spot.inode = info.st_ino;
    spot.links = info.st_nlink;
  }
  return spot;
}

bool same_file(const FileSpot& a, const FileSpot& b) {
  if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
  return a.folder_found && b.folder_found && a.folder_device == b.folder_device &&
         a.folder_inode == b.folder_inode && a.base == b.base;
}

bool same_folder(const FileSpot& spot, const std::string& folder) {
  struct stat info {};
  return spot.folder_found && ::stat(folder.c_str(), &info) == 0 &&
         info.st_dev == spot.folder_device && info.st_ino == spot.folder_inode;
}

// The slice of the line list that an output spot is, or -1: a file of the
// line-list folder named as a slice (there or not), the file of a slice of
// the range (which may be a link into another folder), or, for a file with
// further hard links, any slice that is that file.
int gf_slice_at(const FileSpot& output, const std::string& directory, int first, int last) {
  const std::string folder = directory.empty() ? "/" : directory;
  if (same_folder(output, folder)) {
    if (const int k = gf_slice_named(output.base); k >= 0) return k;
  }
  if (!output.exists) return -1;
  for (int k = first; k <= last; ++k) {
    if (same_file(output, spot_of(gf_slice_path(directory, k)))) return k;
  }
  if (output.links > 1) {
    struct stat info {};
    for (int k = 0; k < kGfFileCount; ++k) {
      if (::stat(gf_slice_path(directory, k).c_str(), &info) == 0 && info.st_dev == output.device &&
          info.st_ino == output.inode) {
        return k;
      }
    }
  }
  return -1;
}

// Why a folder cannot be used, or empty when it can be listed and entered.
std::string folder_fault(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return std::strerror(ENOTDIR);
  if (::access(folder.c_str(), R_OK | X_OK) != 0) return std::strerror(errno);
  return {};
}

void stop_refused(std::string_view line) {
  tell(line);
  velko::stop_program(velko::kExitRecordFailure);
}

}  // namespace

void require_argument_count(int argc) {
  const int given = argc - 1;
  if (given >= kRunArguments) return;
  tell(velko::fill_text(texts::kArgumentCount, {{"needed", std::to_string(kRunArguments)},
                                                {"got", std::to_string(given < 0 ? 0 : given)}}));
  std::fwrite(kUsageText.data(), 1, kUsageText.size(), stderr);
  std::fflush(stderr);
  velko::stop_program(velko::kExitRecordFailure);
}

bool warn_extra_arguments(int argc) {
  if (argc - 1 <= kRunArguments) return false;
  std::string extra;
  for (int k = kRunArguments + 1; k < argc; ++k) {
    if (!extra.empty()) extra += texts::kArgumentSeparator;
    extra += velko::fill_text(texts::kQuotedArgument,
                              {{"text", std::string(velko::trimmed(velko::argument_text(k)))}});
  }
  tell(velko::fill_text(texts::kExtraArguments,
                        {{"needed", std::to_string(kRunArguments)}, {"extra", extra}}));
  return true;
}

bool warn_unlikely_values(const RunParameters& parameters) {
  bool told = false;
  if (parameters.abund < kLowestAbundance) {
    // The value as typed, and what it means as [Fe/H], with as many places.
    const std::string given(velko::trimmed(velko::argument_text(6)));
    const std::size_t point = given.find('.');
    const int places =
        point == std::string::npos ? 1 : std::max(1, static_cast<int>(given.size() - point - 1));
    tell(velko::fill_text(texts::kAbundanceScale,
                          {{"solar", velko::decimal_text(kSolarIronAbundance, 1)},
                           {"given", given},
                           {"meant", velko::decimal_text(parameters.abund + kSolarIronAbundance,
                                                         std::min(places, 6))}}));
    told = true;
  }
  if (parameters.xi > kHighestMicroturbulence) {
    tell(texts::kMicroturbulenceUnit);
    told = true;
  }
  if (parameters.ewmin > 0.0 && parameters.ewmin < kLowestEwmin) {
    tell(texts::kEwminUnit);
    told = true;
  }
  return told;
}

bool warn_unlikely_code(const RunParameters& parameters) {
  const double likely = likely_code(parameters.species_code);
  if (likely == 0.0) return false;
  // The code as typed: the decoded value may carry more places than shown.
  const std::string typed(velko::trimmed(velko::argument_text(3)));
  tell(velko::fill_text(texts::kLikelyCode,
                        {{"code", typed}, {"likely", velko::decimal_text(likely, 2)}}));
  return true;
}

void refuse_output_over_inputs(const RunParameters& parameters) {
  const std::string output(velko::trimmed(parameters.output_file));
  if (output.empty()) return;  // the equivalent-width run says so
  auto refuse = [&](const std::string& what) {
    stop_refused(velko::fill_text(texts::kOutputOverInput, {{"output", output}, {"what", what}}));
  };
  // OUTPUT is followed once; each file the run reads or works with is then
  // compared with where it leads.
  const FileSpot output_spot = spot_of(output);
  const std::string model(velko::trimmed(parameters.model_file));
  if (!model.empty() && same_file(output_spot, spot_of(model))) {
    refuse(velko::fill_text(texts::kOutputIsModel, {{"model", model}}));
  }
  for (const std::string_view work : {texts::kLinesFile, texts::kWidthInputFile,
                                      texts::kWidthFileList, texts::kWidthResultFile}) {
    if (same_file(output_spot, spot_of(std::string(work)))) {
      refuse(velko::fill_text(texts::kOutputIsWorkFile, {{"file", std::string(work)}}));
    }
  }
  const int first = first_gf_file(parameters.w1 / 10.0);
  const int last = last_gf_file(parameters.w2 / 10.0);
  const std::string directory = line_list_directory();
  const int slice = gf_slice_at(output_spot, directory, first < 0 ? 0 : first, last);
  if (slice >= 0) {
    refuse(velko::fill_text(texts::kOutputIsGfSlice, {{"file", gf_slice_path(directory, slice)}}));
  }
}

RangeSlices range_slices_or_stop(const RunParameters& parameters, int stop_status) {
  RangeSlices slices;
  slices.first = first_gf_file(parameters.w1 / 10.0);
  if (slices.first < 0) {
    velko::console::write_list({texts::kRangeStartFailure, parameters.w1});
    velko::stop_program(stop_status);
  }
  slices.last = last_gf_file(parameters.w2 / 10.0);
  if (slices.last < 0) {
    velko::console::write_list({texts::kRangeEndFailure, parameters.w2});
    velko::stop_program(stop_status);
  }
  // A missing gf file holds no lines and is not created: the line list may sit
  // in a directory the user cannot write. A missing directory, though, is a
  // wrong VELKO, and ends the run with the open-failure report.
  const std::string directory = line_list_directory();
  if (slices.first <= slices.last && !velko::file_exists(directory.empty() ? "/" : directory)) {
    velko::io_fatal(velko::IoError::OpenFailure, texts::kUnitGfFile,
                    gf_slice_path(directory, slices.first));
  }
  return slices;
}

bool warn_missing_slices(const RunParameters& parameters) {
  const int first = first_gf_file(parameters.w1 / 10.0);
  const int last = last_gf_file(parameters.w2 / 10.0);
  if (first < 0 || last < first) return false;
  const std::string directory = line_list_directory();
  const std::string folder = directory.empty() ? "/" : directory;
  if (!folder_fault(folder).empty()) return false;  // the report on the folder says it
  std::vector<std::string> missing;
  int present = 0;
  for (int k = first; k <= last; ++k) {
    if (velko::file_exists(gf_slice_path(directory, k))) {
      ++present;
    } else {
      missing.push_back(gf_slice_name(k));
    }
  }
  // With none there, the run's reason for finding no line says it all.
  if (present == 0 || missing.empty()) return false;
  std::string names;
  for (std::size_t i = 0; i < missing.size() && i < texts::kSlicesNamed; ++i) {
    if (i > 0) names += texts::kFieldSeparator;
    names += missing[i];
  }
  if (missing.size() > texts::kSlicesNamed) {
    names += velko::fill_text(texts::kMoreSlices,
                              {{"count", std::to_string(missing.size() - texts::kSlicesNamed)}});
  }
  const std::string slices = velko::fill_text(
      missing.size() == 1 ? texts::kOneSlice : texts::kSeveralSlices, {{"names", names}});
  tell(velko::fill_text(texts::kSlicesMissing, {{"slices", slices},
                                                {"w1", velko::decimal_text(parameters.w1, 3)},
                                                {"w2", velko::decimal_text(parameters.w2, 3)},
                                                {"dir", folder}}));
  return true;
}

std::string line_list_folder_hint() {
  if (!velko_is_set())
    return std::string(texts::kFurtherLineIndent) + std::string(texts::kVelkoNotSet);
  const std::string home(velko::trimmed(suite_directory("VELKO")));
  const std::string home_fault = folder_fault(home);
  if (!home_fault.empty()) {
    return velko::fill_text(texts::kVelkoFolderUnusable, {{"velko", home}, {"reason", home_fault}});
  }
  const std::string folder = line_list_directory();
  const std::string fault = folder_fault(folder);
  if (fault.empty()) return {};
  return velko::fill_text(texts::kLineListFolderUnusable,
                          {{"velko", home}, {"folder", folder}, {"reason", fault}});
}

void check_only(const RunParameters& parameters, bool found_before) {
  bool found = warn_unlikely_code(parameters) || found_before;
  found = warn_unlikely_values(parameters) || found;
  refuse_output_over_inputs(parameters);
  {
    const velko::ReportNote hint(line_list_folder_hint());
    range_slices_or_stop(parameters, velko::kExitRecordFailure);
  }
  found = warn_missing_slices(parameters) || found;
  ModelName name;
  if (judge_model(parameters, name) == ModelVerdict::Refused) {
    velko::stop_program(velko::kExitRecordFailure);
  }
  found = explain_range_selecting_nothing(parameters) || found;
  velko::stop_program(found ? velko::kExitRecordFailure : velko::kExitNormal);
}

}  // namespace wavepick
