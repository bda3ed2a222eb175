// Model names of the grid form and the model programs' command lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model_set.h"

namespace wavepick {
namespace {

TEST(ModelName, GridFormIsRecognised) {
  // Pads a name with blanks to 60 characters, the width of a model name; a name longer than 60
  // would make the length negative.
  auto name60 = [](const std::string& s) { return s + std::string(60 - s.size(), ' '); };
  ModelName name;
  ASSERT_TRUE(parse_model_name(name60("t05750g444x+020m0"), name));
  EXPECT_EQ(name.t_field, "05750");
  EXPECT_EQ(name.g_field, "444");
  EXPECT_EQ(name.x_field, "+020");
  EXPECT_EQ(name.m_field, "0");
  // Each bad name differs from the good one in one place: empty, a missing or extra m digit, a
  // capital T, a wrong tag letter, or a blank in the m field.
  for (const std::string bad :
       {"", "t05750g444x+020m", "t05750g444x+020m00", "T05750g444x+020m0", "t05750h444x+020m0",
        "t05750g444y+020m0", "t05750g444x+020n0", "t05750g444x+020 0"}) {
    EXPECT_FALSE(parse_model_name(name60(bad), name)) << '"' << bad << '"';
  }
  // Leading blanks: the letters are found from the first non-blank
  // character, the fields read from position 1 of the name.
  struct BlankLed {
    std::string name;
    std::string t, g, x, m;
  };
  const BlankLed blank_led[] = {
      {" t04000g150x-150m1", "t0400", "g15", "x-15", "m"},
      {"  t04000g150x-150m1", " t040", "0g1", "0x-1", "0"},
      {"      t04000g150x-150m1", "     ", "040", "0g15", "x"},
  };
  for (const BlankLed& c : blank_led) {
    ModelName fields;
    ASSERT_TRUE(parse_model_name(name60(c.name), fields)) << '"' << c.name << '"';
    EXPECT_EQ(
        (std::vector<std::string>{fields.t_field, fields.g_field, fields.x_field, fields.m_field}),
        (std::vector<std::string>{c.t, c.g, c.x, c.m}))
        << '"' << c.name << '"';
    // These names parse but are rejected as unsupported, and the temperature keeps kFieldNotRead.
    EXPECT_FALSE(model_parameters_supported(fields)) << '"' << c.name << '"';
    EXPECT_EQ(fields.temperature, kFieldNotRead);
  }
}

TEST(ModelName, CommandLinesOfTheThreePrograms) {
  ModelName name;
  ASSERT_TRUE(parse_model_name("t05750g444x+020m0", name));
  const auto runs = model_program_runs(name, "/suite dir/exefiles");
  ASSERT_EQ(runs.size(), 3u);
  // The g and x fields become two-decimal numbers ("444" gives 4.44, "+020" gives +0.20), and the
  // t field is passed as written; the blank in the directory stays unquoted.
  EXPECT_EQ(runs[0].command_line, "/suite dir/exefiles/tolmar 05750 4.44 +0.20");
  // Only the m field goes to vessik, while quorra takes all four values.
  EXPECT_EQ(runs[1].command_line, "/suite dir/exefiles/vessik 0");
  EXPECT_EQ(runs[2].command_line, "/suite dir/exefiles/quorra 05750 4.44 +0.20 0");
  EXPECT_EQ(runs[0].program, "/suite dir/exefiles/tolmar");
  EXPECT_EQ(runs[2].arguments, (std::vector<std::string>{"05750", "4.44", "+0.20", "0"}));
  ASSERT_TRUE(parse_model_name("t04000g150x-150m1", name));
  // A negative x keeps its sign: "-150" gives -1.50.
  EXPECT_EQ(model_program_runs(name, "d")[0].command_line, "d/tolmar 04000 1.50 -1.50");
}

}  // namespace
}  // namespace wavepick
