#include "run_parameters.h"

#include <array>
#include <string_view>

#include "console.h"
#include "layout.h"
#include "lablen.h"
#include "process_env.h"
#include "record_reader.h"
#include "report_hint.h"
#include "text_fill.h"
#include "texts.h"

namespace wavepick {
namespace {

// The further lines of a report on argument k: what it holds, and the order
// of the arguments (a report on argument 3 for a model name means the
// arguments were given in another order).
std::string argument_hint(int k) {
  for (const texts::ArgumentMeaning& a : texts::kNumericArguments) {
    if (a.position == k) {
      return velko::fill_text(texts::kArgumentNamed, {{"position", std::to_string(k)},
                                                      {"name", std::string(a.name)},
                                                      {"meaning", std::string(a.meaning)}}) +
             "\n" + std::string(texts::kArgumentOrder);
    }
  }
  return {};
}

// One real from argument k by a free-format read of its 80-character text.
// A report on it is followed by a line naming the argument.
double numeric_argument(int k) {
  const ReportHint hint(argument_hint(k));
  double value = 0.0;
  velko::read_list_text(velko::argument_text(k, kArgumentLength), {&value},
                        velko::Handled::Nothing);
  return value;
}

// A text argument read with a single A edit into a 60-character name: the
// first 60 characters of the argument's buffer.
std::string name_argument(int k) {
  return velko::fixed_text(velko::argument_text(k, kArgumentLength), kNameLength);
}

}  // namespace

RunParameters decode_run_parameters() {
  RunParameters parameters;
  parameters.w1 = numeric_argument(1);
  parameters.w2 = numeric_argument(2);
  parameters.species_code = numeric_argument(3);
  parameters.model_file = name_argument(4);
  parameters.xi = numeric_argument(5);
  parameters.abund = numeric_argument(6);
  parameters.ewmin = numeric_argument(7);
  parameters.output_file = name_argument(8);
  return parameters;
}

void echo_run_parameters(const RunParameters& parameters) {
  using velko::console::write_formatted;
  write_formatted(velko::Layout(texts::kEchoW1), {parameters.w1});
  write_formatted(velko::Layout(texts::kEchoW2), {parameters.w2});
  write_formatted(velko::Layout(texts::kEchoCod), {parameters.species_code});
  write_formatted(velko::Layout(texts::kEchoModel), {std::string_view(parameters.model_file)});
  write_formatted(velko::Layout(texts::kEchoXi), {parameters.xi});
  write_formatted(velko::Layout(texts::kEchoAbund), {parameters.abund});
  write_formatted(velko::Layout(texts::kEchoOutput), {std::string_view(parameters.output_file)});
}

}  // namespace wavepick
