#include "model_set.h"

#include "console.h"
#include "diagnostics.h"
#include "directory_keys.h"
#include "outcome.h"
#include "padded_text.h"
#include "process_env.h"
#include "program_end.h"
#include "record_reader.h"
#include "suite_program.h"
#include "text_fill.h"
#include "texts.h"

namespace wavepick {
namespace {

constexpr std::size_t kModelNameLength = 17;

struct Range {
  std::int32_t low;
  std::int32_t high;
};
constexpr Range kTemperatureRange{3500, 50000};
constexpr Range kGravityRange{0, 500};
constexpr Range kMetallicityRange{-500, 100};
constexpr Range kMixingRange{0, 1};

// One integer from a field by a free-format read; false for a field that is
// not an integer or is all blank (its read meets the end of the text).
bool read_field(const std::string& field, std::int32_t& value) {
  return velko::read_list_text(field, {&value}, velko::Handled::Errors) == velko::Outcome::Done;
}

bool read_and_check(const std::string& field, std::int32_t& value, Range range) {
  std::int32_t read = kFieldNotRead;
  if (!read_field(field, read)) return false;
  value = read;
  return range.low <= value && value <= range.high;
}

// What is wrong with one field, or nothing; every field is looked at, so that
// the line names all of them, not only the first that the check stops at.
std::string field_fault(std::string_view label, const std::string& field, Range range) {
  std::int32_t value = kFieldNotRead;
  if (!read_field(field, value)) {
    return velko::fill_text(texts::kFieldNotInteger,
                            {{"field", std::string(label)}, {"text", field}});
  }
  if (range.low <= value && value <= range.high) return {};
  return velko::fill_text(texts::kFieldOutsideLimits, {{"field", std::string(label)},
                                                       {"value", std::to_string(value)},
                                                       {"low", std::to_string(range.low)},
                                                       {"high", std::to_string(range.high)}});
}

// The two console records of a name outside the grid, then the line that
// names each field outside its limits.
void report_outside_grid(std::string_view model_file, const ModelName& name) {
  velko::console::write_list(
      {texts::kModelParameters, name.temperature, name.gravity, name.metallicity, name.mixing});
  velko::console::write_list({texts::kModelUnsupported});
  tell(velko::fill_text(
      texts::kModelOutsideGrid,
      {{"model", std::string(velko::trimmed(model_file))}, {"fields", grid_faults(name)}}));
}

}  // namespace

std::string grid_faults(const ModelName& name) {
  std::string all;
  for (const std::string& fault :
       {field_fault(texts::kTemperatureField, name.t_field, kTemperatureRange),
        field_fault(texts::kGravityField, name.g_field, kGravityRange),
        field_fault(texts::kMetallicityField, name.x_field, kMetallicityRange),
        field_fault(texts::kMixingField, name.m_field, kMixingRange)}) {
    if (fault.empty()) continue;
    if (!all.empty()) all += texts::kFieldSeparator;
    all += fault;
  }
  return all;
}

bool parse_model_name(std::string_view model_file, ModelName& name) {
  int first = 0;
  int last = 0;
  velko::first_last_nonblank(model_file, static_cast<int>(model_file.size()), first, last);
  if (last - first + 1 != static_cast<int>(kModelNameLength)) return false;
  // The letters are located from the first non-blank character.
  const std::string_view letters = model_file.substr(static_cast<std::size_t>(first - 1));
  if (letters[0] != 't' || letters[6] != 'g' || letters[10] != 'x' || letters[15] != 'm') {
    return false;
  }
  // The fields are read from the first character of the name, blank or not:
  // a name led by blanks has a letter or blanks in its t field, so it is
  // refused as unsupported instead of being made under another name. A
  // 17-character name within the 60 always leaves positions 2 to 17 there.
  const std::string_view fields = model_file;
  name.t_field = std::string(fields.substr(1, 5));
  name.g_field = std::string(fields.substr(7, 3));
  name.x_field = std::string(fields.substr(11, 4));
  name.m_field = std::string(fields.substr(16, 1));
  return true;
}

bool model_parameters_supported(ModelName& name) {
  return read_and_check(name.t_field, name.temperature, kTemperatureRange) &&
         read_and_check(name.g_field, name.gravity, kGravityRange) &&
         read_and_check(name.x_field, name.metallicity, kMetallicityRange) &&
         read_and_check(name.m_field, name.mixing, kMixingRange);
}

std::vector<ModelProgramRun> model_program_runs(const ModelName& name, std::string_view directory) {
  // log g and the metallicity are handed over with a decimal point: 444 gives
  // 4.44, +020 gives +0.20.
  const std::string g_text = name.g_field.substr(0, 1) + "." + name.g_field.substr(1, 2);
  const std::string x_text = name.x_field.substr(0, 2) + "." + name.x_field.substr(2, 2);
  const std::string dir(directory);
  auto run = [&](const char* program, std::vector<std::string> arguments) {
    ModelProgramRun r;
    r.program = dir + "/" + program;
    r.command_line = r.program;
    for (const std::string& a : arguments) r.command_line += " " + a;
    r.arguments = std::move(arguments);
    return r;
  };
  return {
      run("tolmar", {name.t_field, g_text, x_text}),
      run("vessik", {name.m_field}),
      run("quorra", {name.t_field, g_text, x_text, name.m_field}),
  };
}

ModelVerdict judge_model(const RunParameters& parameters, ModelName& name) {
  const std::string_view model_file = parameters.model_file;
  const std::string_view trimmed = velko::trimmed(model_file);
  // A blank name is no file at all; the equivalent-width run says so.
  if (trimmed.empty() || velko::file_exists(model_file)) return ModelVerdict::Ready;
  if (!parse_model_name(model_file, name)) {
    // Neither there nor to be made: "width" would get no model at all and
    // its widths would mean nothing.
    tell(velko::fill_text(texts::kModelNotThere, {{"model", std::string(trimmed)}}));
    tell(velko::fill_text(texts::kOutputLeft,
                          {{"output", std::string(velko::trimmed(parameters.output_file))}}));
    return ModelVerdict::Refused;
  }
  if (!model_parameters_supported(name)) {
    report_outside_grid(model_file, name);
    return ModelVerdict::Refused;
  }
  return ModelVerdict::ToBeMade;
}

void ensure_model(const RunParameters& parameters) {
  const std::string_view model_file = parameters.model_file;
  ModelName name;
  switch (judge_model(parameters, name)) {
    case ModelVerdict::Ready: return;
    case ModelVerdict::Refused: velko::stop_program(velko::kExitStopFailure);
    case ModelVerdict::ToBeMade: break;
  }

  const std::string directory(velko::trimmed(suite_directory("VLK_DIR")));
  // Each program is started with an argument vector, never through a shell,
  // and waited for. One that cannot start or fails is named on standard
  // error; the next runs in any case, and only the model file left behind
  // decides the outcome.
  bool all_ran = true;
  for (const ModelProgramRun& run : model_program_runs(name, directory)) {
    all_ran = run_suite_program(run.program, run.arguments, run.command_line) && all_ran;
  }
  if (!all_ran && !velko_is_set()) tell(texts::kVelkoNotSet);

  if (!velko::file_exists(model_file)) {
    velko::console::write_list({texts::kModelNotCreated, model_file});
    velko::console::write_list({texts::kModelStopped});
    velko::stop_program(velko::kExitStopFailure);
  }
}

}  // namespace wavepick
