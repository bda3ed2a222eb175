// Model-atmosphere set-up (ensure_model): makes sure the model file named by
// model_file exists, running the suite's model programs tolmar, vessik and quorra
// for a missing model of the grid form "t05750g444x+020m0".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run_parameters.h"

namespace wavepick {

inline constexpr std::int32_t kFieldNotRead = -999;

// The four fields of a grid model name, as texts, and their integer values
// (kFieldNotRead for a field not read or not readable).
struct ModelName {
  std::string t_field;                       // 5 characters, effective temperature
  std::string g_field;                       // 3 characters, log g times 100
  std::string x_field;                       // 4 characters, signed metallicity times 100
  std::string m_field;                       // 1 character
  std::int32_t temperature = kFieldNotRead;  // K
  std::int32_t gravity = kFieldNotRead;      // log g times 100
  std::int32_t metallicity = kFieldNotRead;  // [M/H] times 100
  std::int32_t mixing = kFieldNotRead;       // the mixing field
};

// parse_model_name
//   Does:    takes the fields of a grid name from positions 2-6, 8-10, 12-15
//            and 17 of the name itself (the same places when the name starts
//            with its "t"); they are not checked.
//   Returns: true when the 60-character name has the grid form: 17
//            non-blank-bounded characters with "t", "g", "x", "m" at places
//            1, 7, 11 and 16 of them (name filled); false otherwise.
//   Ends the program: never.
bool parse_model_name(std::string_view model_file, ModelName& name);

// model_parameters_supported
//   Does:    reads the fields in the order t, g, x, m into their values and
//            checks each right after reading it.
//   Returns: false at the first field that is not an integer or is outside
//            the grid (the later fields then stay kFieldNotRead); true when
//            all four lie in the grid.
//   Ends the program: never.
bool model_parameters_supported(ModelName& name);

// grid_faults
//   Returns: every field of the name outside its limits, with the limits,
//            joined into one text; empty when all four lie in the grid.
//   Ends the program: never.
std::string grid_faults(const ModelName& name);

// judge_model
//   Does:    applies the model rules before anything is made; for Refused
//            writes the report: for a grid name outside the grid the two
//            console records and a line naming each field outside its
//            limits; for a missing name not of the grid form the reason and
//            that the result file is left as it was.
//   Returns: Ready (the file is there, or no name is given: the
//            equivalent-width run says so), ToBeMade, or Refused.
//   Ends the program: never (the caller stops on Refused).
enum class ModelVerdict { Ready, ToBeMade, Refused };
ModelVerdict judge_model(const RunParameters& parameters, ModelName& name);

// One run of a suite program: the program path, its arguments, and the
// command line as users know it (for messages).
struct ModelProgramRun {
  std::string program;
  std::vector<std::string> arguments;
  std::string command_line;
};

// model_program_runs
//   Returns: the three runs tolmar, vessik, quorra for a name, the programs
//            in directory.
//   Ends the program: never.
std::vector<ModelProgramRun> model_program_runs(const ModelName& name, std::string_view directory);

// ensure_model
//   Does:    the stage: makes a missing grid model with the three programs.
//   Returns: when the model file exists or was made (or no name is given).
//   Ends the program: when the model cannot be had (outside the grid, not of
//            the grid form, or not made by the programs), after its report,
//            status 1; "width" is not run.
void ensure_model(const RunParameters& parameters);

}  // namespace wavepick
