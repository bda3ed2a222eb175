// The arguments after STAR and MODE: the known options with their values pass,
// anything else is a usage error (status 2) that names the argument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "known_options.h"
#include "messages.h"
#include "outcome.h"
#include "program_end.h"

namespace ironsift {
namespace {

TEST(KnownOptions, OnlyKnownOptionsWithTheirValuesFollowTheNames) {
  struct Case {
    std::vector<std::string> args;  // after the program's name
    int status;                     // kExitNormal: the arguments pass
    std::string first_err_line;
  };
  const std::vector<Case> cases = {
      {{"HD123", "w"}, velko::kExitNormal, ""},
      {{"HD123"}, velko::kExitNormal, ""},  // the missing mode is start-up's to say
      {{"HD123", "w", "--stats", "s.txt"}, velko::kExitNormal, ""},
      {{"HD123", "w", "--stats=s.txt", "--all-lines"}, velko::kExitNormal, ""},
      {{"--all-lines", "HD123", "c"}, velko::kExitNormal, ""},
      {{"HD123", "w", "3"}, 2, "ironsift: \"3\" after the mode is not an option ironsift knows"},
      {{"HD123", "w", "--clp", "3"}, 2, "ironsift: the option \"--clp\" is not one ironsift knows"},
      {{"HD123", "w", "--all-lines=yes"},
       2,
       "ironsift: the option \"--all-lines=yes\" is not one ironsift knows"},
      {{"HD123", "w", "--stats"}, 2, "ironsift: --stats needs a value after it"},
      // An option's value is not counted among the names, wherever it stands.
      {{"HD123", "--stats", "w", "i"}, velko::kExitNormal, ""},
      {{"HD123", "--stats", "s.txt", "w", "x"},
       2,
       "ironsift: \"x\" after the mode is not an option ironsift knows"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> texts = {"ironsift"};
    texts.insert(texts.end(), c.args.begin(), c.args.end());
    std::vector<const char*> argv;
    for (const std::string& text : texts) argv.push_back(text.c_str());
    argv.push_back(nullptr);
    SCOPED_TRACE(testing::PrintToString(c.args));
    velko::set_program_name("ironsift");
    testing::internal::CaptureStderr();
    const int status = velko::run_program(
        [&] { refuse_unknown_arguments(static_cast<int>(texts.size()), argv.data()); });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status) << err;
    EXPECT_EQ(err.substr(0, err.find('\n')), c.first_err_line);
    if (c.status != velko::kExitNormal) {
      EXPECT_NE(err.find("\nUsage: ironsift STAR[/REFERENCE] MODE\n"), std::string::npos) << err;
    }
  }
}

}  // namespace
}  // namespace ironsift
