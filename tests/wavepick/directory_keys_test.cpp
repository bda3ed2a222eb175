// The suite directories below VELKO and the digit test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "directory_keys.h"

namespace wavepick {
namespace {

// Expected paths are fixed 80-character fields padded with blanks.
std::string padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

TEST(DirectoryKeys, PathsBelowVelko) {
  struct Case {
    const char* velko;  // nullptr: not set
    const char* key;
    std::string path;
  };
  // A VELKO of 90 characters comes back as its first 80 characters, with no suffix and no padding.
  const std::string long_home = "/" + std::string(89, 'h');
  // Unset and empty VELKO both give the bare suffix. Blanks around VELKO are dropped and blanks
  // inside it are kept. The key " VELKO" returns VELKO itself.
  const Case cases[] = {
      {nullptr, "KGF_DIR", padded("/kbgfdos")},
      {"", "VLK_DIR", padded("/exefiles")},
      {"  /opt/my velko  ", "VLK_DIR", padded("/opt/my velko/exefiles")},
      {"/opt/velko", " VELKO", padded("/opt/velko")},
      {"/opt/velko", "MOD_DIR", padded("/opt/velko/k2models")},
      {"/opt/velko", "SFX_DIR", padded("/opt/velko/sflxkpno")},
      {"/opt/velko", "DAT_DIR", padded("/opt/velko/miscdata")},
      {"/opt/velko/", "KGF_DIR", padded("/opt/velko//kbgfdos")},  // nothing added or removed
      {long_home.c_str(), "KGF_DIR", long_home.substr(0, 80)},    // cut at 80
  };
  // VELKO is process-wide, so each case sets or unsets it before the call, and it is unset at the
  // end so that later tests do not see it.
  for (const Case& c : cases) {
    if (c.velko == nullptr) {
      unsetenv("VELKO");
    } else {
      setenv("VELKO", c.velko, 1);
    }
    EXPECT_EQ(suite_directory(c.key), c.path) << (c.velko ? c.velko : "(unset)") << ' ' << c.key;
  }
  unsetenv("VELKO");
}

TEST(DirectoryKeysDeathTest, UnknownKeyStops) {
  // Keys are matched exactly: a lowercase key, like a key that is not known, ends the process with
  // status 1.
  EXPECT_EXIT(suite_directory("kgf_dir"), testing::ExitedWithCode(1), "");
  EXPECT_EXIT(suite_directory("HOME"), testing::ExitedWithCode(1), "");
}

TEST(DirectoryKeys, DigitTest) {
  EXPECT_TRUE(starts_with_digit("0"));
  EXPECT_TRUE(starts_with_digit("9abc"));
  // Only the very first character counts: a blank or a sign before the digit fails.
  EXPECT_FALSE(starts_with_digit(" 1"));
  EXPECT_FALSE(starts_with_digit("-1"));
  EXPECT_FALSE(starts_with_digit(""));
}

}  // namespace
}  // namespace wavepick
