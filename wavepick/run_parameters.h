// The eight command-line arguments of wavepick, decoded once at start-up and
// only read afterwards by the three stages.
#pragma once

#include <cstddef>
#include <string>

namespace wavepick {

inline constexpr std::size_t kArgumentLength = 80;  // each argument's buffer
inline constexpr std::size_t kNameLength = 60;      // model_file and output_file

struct RunParameters {
  double w1 = 0.0;            // lower end of the wavelength range, angstrom
  double w2 = 0.0;            // upper end of the wavelength range, angstrom
  double species_code = 0.0;  // of the wanted lines (26.00 is Fe I)
  std::string model_file = std::string(kNameLength, ' ');  // model-atmosphere file name
  double xi = 0.0;                                         // microturbulence handed to "width"
  double abund = 0.0;                                      // abundance handed to "width"
  double ewmin = 0.0;  // smallest equivalent width that selects a line, mA
  std::string output_file = std::string(kNameLength, ' ');  // result file name
};

// decode_run_parameters
//   Does:    decodes the eight arguments (velko::set_arguments must have
//            been called).
//   Returns: the run parameters.
//   Ends the program: for a numeric argument that is absent or not a number,
//            with the record layer's report for its free-format read and a
//            line naming the argument (status 2).
RunParameters decode_run_parameters();

// echo_run_parameters
//   Does:    writes the seven echo records on the console (ewmin is not
//            echoed).
//   Returns: nothing.
//   Ends the program: never here (console records that cannot be written
//            are reported at the program's end).
void echo_run_parameters(const RunParameters& parameters);

}  // namespace wavepick
