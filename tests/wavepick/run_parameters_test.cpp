// The eight arguments decoded: numbers by a free-format read of each
// argument's text, names cut or padded to 60 characters, and a number that
// cannot be read reported with a line naming the argument.
#include "run_parameters.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "outcome.h"
#include "process_env.h"
#include "program_end.h"

namespace wavepick {
namespace {

// Keeps the argument texts alive while they are the program's arguments.
class Arguments {
 public:
  explicit Arguments(std::vector<std::string> args) : storage_(std::move(args)) {
    storage_.insert(storage_.begin(), "wavepick");
    for (std::string& a : storage_) argv_.push_back(a.data());
    argv_.push_back(nullptr);
    velko::set_arguments(static_cast<int>(storage_.size()), argv_.data());
  }

 private:
  std::vector<std::string> storage_;
  std::vector<char*> argv_;
};

std::string name60(const std::string& text) { return text + std::string(60 - text.size(), ' '); }

TEST(RunParameters, NumbersInFreeFormatAndNamesOfSixtyCharacters) {
  const std::string long_name(70, 'm');
  const Arguments args(
      {"5000,5100", " 5100.5 ", "26.01", "t05750g444x+020m0", "1.2", "7.5E0", "5 mA", long_name});
  const RunParameters p = decode_run_parameters();
  EXPECT_EQ(p.w1, 5000.0);  // the read stops at the comma
  EXPECT_EQ(p.w2, 5100.5);
  EXPECT_EQ(p.species_code, 26.01);
  EXPECT_EQ(p.model_file, name60("t05750g444x+020m0"));
  EXPECT_EQ(p.xi, 1.2);
  EXPECT_EQ(p.abund, 7.5);
  EXPECT_EQ(p.ewmin, 5.0);
  EXPECT_EQ(p.output_file, long_name.substr(0, 60));
}

TEST(RunParameters, ANumberThatCannotBeReadIsNamed) {
  const Arguments args({"5000", "5100", "t05750g444x+020m0", "model", "1", "7.5", "5", "o"});
  testing::internal::CaptureStderr();
  EXPECT_EQ(velko::run_program([] { decode_run_parameters(); }), velko::kExitRecordFailure);
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::regex_search(report, std::regex("t05750g444x\\+020m0.*\n  argument 3, CODE, ")))
      << report;
}

}  // namespace
}  // namespace wavepick
