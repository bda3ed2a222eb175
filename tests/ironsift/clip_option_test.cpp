// The option "--clip K": the factor K, and the option taken out of the
// arguments so that the rest read as without it.
#include "clip_option.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Only plain decimal text with a value above zero passes. A sign, an exponent, a hex form, a
// space, a comma, trailing text or a word such as nan or inf each give no factor, and so does
// zero.
TEST(ClipOption, KMustBeAPositiveNumber) {
  struct Case {
    const char* text;
    bool valid;
    double k;
  };
  // The batch's clip column's rule: digits and one decimal point at most.
  const std::vector<Case> cases = {
      {"2.5", true, 2.5}, {"3", true, 3.0},    {".5", true, 0.5},   {"3.", true, 3.0},
      {"0", false, 0},    {"0.0", false, 0},   {"-1", false, 0},    {"+2", false, 0},
      {"", false, 0},     {".", false, 0},     {"1.2.3", false, 0}, {"x", false, 0},
      {"2.5x", false, 0}, {"nan", false, 0},   {"inf", false, 0},   {" 2", false, 0},
      {"1e-3", false, 0}, {"1e999", false, 0}, {"0x10", false, 0},  {"0x1p1", false, 0},
      {"2,5", false, 0},
  };
  for (const Case& c : cases) {
    const auto k = ironsift::parse_clip_factor(c.text);
    EXPECT_EQ(k.has_value(), c.valid) << c.text;
    // The k column is compared only when a factor came back; refused texts carry 0 there.
    if (k) {
      EXPECT_EQ(*k, c.k) << c.text;
    }
  }
}

TEST(ClipOption, TakenOutOfTheArguments) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> rest;
    double k;
  };
  const std::vector<Case> cases = {
      {{"ironsift", "HD123", "w", "--clip", "2.5"}, {"ironsift", "HD123", "w"}, 2.5},
      {{"ironsift", "--clip=3", "HD123", "c"}, {"ironsift", "HD123", "c"}, 3.0},
      {{"ironsift", "HD123", "w"}, {"ironsift", "HD123", "w"}, 0.0},
  };
  for (const Case& c : cases) {
    // argv points into a copy of the texts, so take_clip_option can move or drop pointers, and it
    // ends in nullptr as a real argument vector does.
    std::vector<std::string> storage = c.args;
    std::vector<char*> argv;
    for (std::string& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(c.args.size());
    // argc comes back lowered by the arguments taken: 5 becomes 3 for "--clip" and "2.5" given
    // apart, and 4 becomes 3 for "--clip=3".
    const ironsift::ClipRequest clip = ironsift::take_clip_option(argc, argv.data());
    std::vector<std::string> rest(argv.begin(), argv.begin() + argc);
    EXPECT_EQ(rest, c.rest);
    // The shortened list must still end in nullptr right after its last kept argument.
    EXPECT_EQ(argv[static_cast<std::size_t>(argc)], nullptr);
    // A k of 0 in the table marks a run without the option, so given is then false and k stays 0.
    EXPECT_EQ(clip.given, c.k > 0.0);
    EXPECT_EQ(clip.k, c.k);
  }
}

}  // namespace
