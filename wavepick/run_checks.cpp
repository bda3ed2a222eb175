#include "run_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console.h"
#include "diagnostics.h"
#include "directory_keys.h"
#include "empty_line_set.h"
#include "gf_record.h"
#include "padded_text.h"
#include "line_set.h"
#include "model_set.h"
#include "outcome.h"
#include "process_env.h"
#include "program_end.h"
#include "record_reader.h"
#include "report.h"
#include "text_fill.h"
#include "texts.h"
#include "usage_text.h"

namespace wavepick {
namespace {

namespace fs = std::filesystem;

constexpr double kFe1Code = 26.00;
constexpr double kFe2Code = 26.01;
// How far from Fe I or Fe II a code still reads as a slip of the finger
// (26.1 for 26.01, 25.99 for 26.00).
constexpr double kLikelyCodeDistance = 0.1 + 1e-9;
constexpr int kMaxLinksFollowed = 40;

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

// The file a path ends at: links followed (also a dangling last one, to the
// name it would create), then made absolute without "." and "..".
fs::path resolved(const fs::path& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  for (int i = 0; i < kMaxLinksFollowed && fs::is_symlink(p, ec); ++i) {
    const fs::path target = fs::read_symlink(p, ec);
    if (ec) break;
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  const fs::path canonical = fs::weakly_canonical(p, ec);
  return ec ? p.lexically_normal() : canonical;
}

bool same_file(const std::string& a, const std::string& b) {
  if (resolved(a) == resolved(b)) return true;
  struct stat sa{};
  struct stat sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

std::string gf_slice_name(int k) {
  return std::string(velko::trimmed(gf_file_table()[static_cast<std::size_t>(k)].name));
}

std::string line_list_directory() {
  return std::string(velko::trimmed(suite_directory("KGF_DIR")));
}

// Why a folder cannot be used, or empty when it can be listed and entered.
std::string folder_fault(const std::string& folder) {
  struct stat st{};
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

bool warn_unlikely_code(const RunParameters& parameters) {
  const double likely = likely_code(parameters.cod);
  if (likely == 0.0) return false;
  // The code as typed: the decoded value may carry more places than shown.
  const std::string typed(velko::trimmed(velko::argument_text(3)));
  tell(velko::fill_text(texts::kLikelyCode,
                        {{"code", typed}, {"likely", velko::decimal_text(likely, 2)}}));
  return true;
}

void refuse_output_over_inputs(const RunParameters& parameters) {
  const std::string output(velko::trimmed(parameters.fnoutput));
  if (output.empty()) return;  // the equivalent-width run says so
  auto refuse = [&](const std::string& what) {
    stop_refused(velko::fill_text(texts::kOutputOverInput, {{"output", output}, {"what", what}}));
  };
  const std::string model(velko::trimmed(parameters.fnmodel));
  if (!model.empty() && same_file(output, model)) {
    refuse(velko::fill_text(texts::kOutputIsModel, {{"model", model}}));
  }
  for (const std::string_view work : {texts::kLinesFile, texts::kWidthInputFile,
                                      texts::kWidthFileList, texts::kWidthResultFile}) {
    if (same_file(output, std::string(work))) {
      refuse(velko::fill_text(texts::kOutputIsWorkFile, {{"file", std::string(work)}}));
    }
  }
  const std::string directory = line_list_directory();
  const std::string folder = directory.empty() ? "/" : directory;
  const fs::path output_path = resolved(output);
  const bool in_line_list = output_path.parent_path() == resolved(folder);
  const bool exists = velko::file_exists(output);
  for (int k = 0; k < kGfFileCount; ++k) {
    const std::string slice = directory + "/" + gf_slice_name(k);
    if ((in_line_list && output_path.filename() == gf_slice_name(k)) ||
        (exists && same_file(output, slice))) {
      refuse(velko::fill_text(texts::kOutputIsGfSlice, {{"file", slice}}));
    }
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
                    directory + "/" + gf_slice_name(slices.first));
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
    if (velko::file_exists(directory + "/" + gf_slice_name(k))) {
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
  if (!velko_is_set()) return "  " + std::string(texts::kVelkoNotSet);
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

void check_only(const RunParameters& parameters) {
  bool found = warn_unlikely_code(parameters);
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
