#include "startup.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "abundance_records.h"
#include "console.h"
#include "outcome.h"
#include "padded_text.h"
#include "process_env.h"
#include "program_end.h"
#include "record_reader.h"
#include "star_names.h"
#include "text_fill.h"
#include "texts.h"
#include "usage_text.h"
#include "warnings.h"

namespace ironsift {
namespace {

// MOD_DIR is read in full: a directory path cut at some fixed length would
// name another directory.
constexpr std::size_t kEnvironmentValueLength = 4096;
constexpr int kParameterRecords = 4;

std::string model_dir_value() {
  return std::string(
      velko::trimmed(velko::environment_text(texts::kModelDirVariable, kEnvironmentValueLength)));
}

}  // namespace

std::string locate_parameter_file() {
  if (velko::file_exists(texts::kParamsInCurrentDir)) {
    return std::string(texts::kParamsInCurrentDir);
  }
  return model_dir_value() + "/" + std::string(texts::kParamsFileName);
}

std::string params_nowhere_message() {
  const std::string model_dir = model_dir_value();
  std::error_code ignored;
  const std::string folder = std::filesystem::current_path(ignored).string();
  return velko::fill_text(
      texts::kParamsNowhere,
      {{"folder", folder},
       {"mod_dir", model_dir.empty()
                       ? std::string(texts::kModDirNotSet)
                       : velko::fill_text(texts::kModDirValue, {{"value", model_dir}})}});
}

void load_line_table(const std::string& path, IronsiftState& state) {
  // A missing parameter file is not created: with MOD_DIR unset its path lies
  // in the root directory. It reads as empty, so the first parameter read ends
  // the program with the end-of-file report naming the path.
  velko::RecordReader reader =
      velko::RecordReader::open_file(path, texts::kUnitParams, /*create_if_missing=*/false);
  for (int i = 0; i < kParameterRecords; ++i) {
    double parameter = 0.0;  // the four leading parameters are not used here
    reader.read_list({&parameter}, velko::Handled::Nothing);
  }
  std::int32_t count = 0;
  const bool count_read =
      reader.read_list({&count}, velko::Handled::Errors) == velko::Outcome::Done;
  if (!count_read) count = 0;
  // The count is checked before the line records are read: with a wrong count
  // the records that follow mean nothing, and the count message is the one
  // that tells the user what is wrong.
  if (count != kLineTableSize) {
    velko::console::write_list({texts::kBadLineCount, count, std::int32_t{kLineTableSize}});
    const std::string needed = std::to_string(kLineTableSize);
    say(count_read
            ? velko::fill_text(
                  texts::kLineCountWrong,
                  {{"file", path}, {"count", std::to_string(count)}, {"needed", needed}})
            : velko::fill_text(texts::kLineCountUnreadable, {{"file", path}, {"needed", needed}}));
    velko::stop_program(velko::kExitStopFailure);
  }
  for (LineTableEntry& entry : state.line_table) {
    double unused = 0.0;
    reader.read_list({&entry.line_number, &unused, &entry.wavelength}, velko::Handled::Nothing);
  }
  reader.close();
}

void split_names(std::string_view first_argument, IronsiftState& state) {
  const std::string argument = velko::fixed_text(first_argument, kNameLength);
  const std::size_t slash = argument.find('/');
  const std::string star_part = slash == std::string::npos ? argument : argument.substr(0, slash);
  const std::string reference_part =
      slash == std::string::npos ? std::string() : argument.substr(slash + 1);
  state.star.text = velko::fixed_text(star_part, kNameLength);
  state.reference.text = velko::fixed_text(reference_part, kNameLength);
  velko::first_last_nonblank(state.star.text, kNameLength, state.star.first, state.star.last);
  velko::first_last_nonblank(state.reference.text, kNameLength, state.reference.first,
                             state.reference.last);
  state.reference_abundances.given = slash != std::string::npos;
}

void refuse_reference_with_slash(const IronsiftState& state) {
  const std::string reference = state.reference.trimmed();
  if (!state.reference_abundances.given || reference.find('/') == std::string::npos) return;
  // The observed list is named after both names; with a "/" in it the list
  // would lie in a folder named after the star, which the update cannot make
  // after the user has chosen the lines.
  say(velko::fill_text(texts::kReferenceWithSlash,
                       {{"reference", reference},
                        {"list", state.star.trimmed() + std::string(texts::kListNameJoin) +
                                     reference + std::string(texts::kObservedExtension)},
                        {"reference_file", reference + std::string(texts::kAbundanceExtension)}}));
  velko::stop_program(velko::kExitStopFailure);
}

void read_arguments(IronsiftState& state) {
  const std::string first_argument = velko::argument_text(1, kNameLength);
  const std::string second_argument = velko::argument_text(2);
  const char mode = second_argument.front();
  if (mode != 'w' && mode != 'i' && mode != 'c') {
    velko::console::write_list({texts::kBadRunMode});
    // How to call the program, as --help shows it.
    say(texts::kModeIsOneLetter);
    note(kUsageText);
    velko::stop_program(velko::kExitStopFailure);
  }
  state.run_mode = mode;
  split_names(first_argument, state);
  refuse_reference_with_slash(state);
}

void load_reference_abundances(IronsiftState& state) {
  ReferenceAbundances& reference = state.reference_abundances;
  if (!reference.given) return;
  const std::string file_name = state.reference.trimmed() + std::string(texts::kAbundanceExtension);
  if (!velko::file_exists(file_name)) {
    velko::console::write_list({std::string(texts::kReferenceMissing) + file_name});
    tell_missing_star_file(state.reference.trimmed(), texts::kAbundanceExtension);
    // The "/" may have been meant as a folder ("data/HD123"): say how the
    // argument was read.
    say(velko::fill_text(texts::kSlashNames,
                         {{"argument", state.star.trimmed() + "/" + state.reference.trimmed()},
                          {"star", state.star.trimmed()},
                          {"reference", state.reference.trimmed()}}));
    velko::stop_program(velko::kExitStopFailure);
  }
  reference.exists = true;
  std::fill(reference.values.begin(), reference.values.end(), kMissingReference);
  reference.record_count = 0;

  velko::RecordReader reader = velko::RecordReader::open_file(file_name, texts::kUnitReference);
  AbundanceRecord record;
  int records_read = 0;
  while (records_read < kAbundanceRecordLimit && read_abundance_record(reader, record)) {
    ++records_read;
    if (record.comment) continue;
    ++reference.record_count;
    if (record.line_number < 1 || record.line_number > kReferenceSize) {
      // The table holds line numbers 1 to 9999 only, and no line of the line
      // table outside that range can be found in it either, so the record is
      // passed over, with a warning rather than silently.
      warn(velko::fill_text(texts::kReferenceLineOutside,
                            {{"file", file_name},
                             {"record", std::to_string(reader.record_number())},
                             {"line", std::to_string(record.line_number)},
                             {"size", std::to_string(kReferenceSize)}}));
      continue;
    }
    reference.values[static_cast<std::size_t>(record.line_number - 1)] = record.width;
  }
  if (records_read == kAbundanceRecordLimit) {
    std::string more(velko::kRecordTextLength, ' ');
    if (reader.read_text(more, velko::kRecordTextLength, velko::Handled::EndOfFile) ==
        velko::Outcome::Done) {
      warn(velko::fill_text(
          texts::kReferenceRestNotRead,
          {{"file", file_name}, {"limit", std::to_string(kAbundanceRecordLimit)}}));
    }
  }
  reader.close();
}

void start_up(IronsiftState& state) {
  const std::string params_path = locate_parameter_file();
  // A parameter file found neither here nor in MOD_DIR: said in one line with
  // where it was looked for, instead of the end-of-file report of the empty
  // file it would be read as, with that report's status. An existing empty
  // file keeps the report.
  if (!velko::file_exists(params_path)) {
    say(params_nowhere_message());
    velko::stop_program(velko::kExitRecordFailure);
  }
  load_line_table(params_path, state);
  read_arguments(state);
  load_reference_abundances(state);
}

}  // namespace ironsift
