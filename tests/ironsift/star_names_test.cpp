// The star names offered when a file is missing: those of the folder's files
// of the kind asked for, closest spelling first (letters without case), ties
// alphabetically.
#include "star_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scratch_dir.h"
#include "test_files.h"

namespace ironsift {
namespace {

TEST(StarNames, ClosestSpellingFirstThenAlphabetically) {
  test_support::ScratchDir dir("star-names");
  for (const char* file : {"HD124.abd", "HD122.abd", "hd123.abd", "SUN.abd", "HD123.wdt",
                           "HD123.abd.bak", ".abd", "HD12.abd"}) {
    test_files::write_file(dir / file, "");
  }
  EXPECT_EQ(star_names_like("HD123", ".abd", dir.path()),
            (std::vector<std::string>{"hd123", "HD12", "HD122", "HD124", "SUN"}));
  EXPECT_EQ(star_names_like("HD132", ".wdt", dir.path()), (std::vector<std::string>{"HD123"}));
  EXPECT_EQ(star_names_like("HD123", ".obs", dir.path()), (std::vector<std::string>{}));
  EXPECT_EQ(star_names_like("HD123", ".abd", dir / "no-such-folder"), (std::vector<std::string>{}));
}

}  // namespace
}  // namespace ironsift
