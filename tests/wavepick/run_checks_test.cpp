// A species code near Fe I or Fe II that is neither: the warning names the
// code as typed and the likely one; the codes themselves pass in silence.
#include "run_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process_env.h"
#include "run_parameters.h"

namespace wavepick {
namespace {

TEST(RunChecks, UnlikelySpeciesCodeNamesTheLikelyOne) {
  const struct {
    const char* typed;
    double species_code;
    const char* likely;  // nullptr: no warning
  } cases[] = {
      {"26.00", 26.00, nullptr}, {"26.01", 26.01, nullptr}, {"26.0005", 26.0005, nullptr},
      {"2600", 2600.0, "26.00"}, {"2601", 2601.0, "26.01"}, {"260.1", 260.1, "26.01"},
      {"260.0", 260.0, "26.00"}, {"26.1", 26.1, "26.01"},   {"25.9", 25.9, "26.00"},
      {"26.11", 26.11, "26.01"}, {"25.89", 25.89, nullptr}, {"8.0", 8.0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    std::vector<std::string> storage = {
        "wavepick", "5000", "5100", std::string(" ") + c.typed, "model", "1.0", "7.5", "5", "out"};
    std::vector<char*> argv;
    for (std::string& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    velko::set_arguments(static_cast<int>(storage.size()), argv.data());
    RunParameters parameters;
    parameters.species_code = c.species_code;
    testing::internal::CaptureStderr();
    const bool warned = warn_unlikely_code(parameters);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(warned, c.likely != nullptr);
    if (c.likely != nullptr) {
      EXPECT_NE(err.find(std::string("CODE ") + c.typed + " is neither"), std::string::npos) << err;
      EXPECT_NE(err.find(std::string("did you mean ") + c.likely + "?"), std::string::npos) << err;
    } else {
      EXPECT_EQ(err, "");
    }
  }
}

}  // namespace
}  // namespace wavepick
