/*
 * Tests the padded-text helpers: first_last_nonblank, which finds the 1-based positions of the
 * first and last non-blank characters within the first n characters of a text, and trimmed and
 * fixed_text, which strip blanks or pad and cut a text to a set width. Only the blank counts as
 * padding.
 */
#include "padded_text.h"

#include <gtest/gtest.h>

namespace velko {
namespace {

struct NonBlankCase {
  std::string text;
  int n;
  int first;
  int last;
};

TEST(PaddedText, FirstAndLastNonBlank) {
  // The results show the edge rules: with no non-blank character, first is n + 1 and last is 0 (80
  // blanks give 81 and 0), and with n of 0 or below, first is 1 and last is n.
  const NonBlankCase cases[] = {
      {std::string(80, ' '), 80, 81, 0},
      {std::string(40, 'x'), 40, 1, 40},
      {"  ab  ", 6, 3, 4},
      {" two  words ", 12, 2, 11},
      {"abc", 0, 1, 0},
      {"abc", -3, 1, -3},
      {std::string("    \t     "), 10, 5, 5},  // a tab is content
      {std::string("\0  ", 3), 3, 1, 1},       // so is a NUL
  };
  for (const NonBlankCase& c : cases) {
    // Seeding both outputs with -7 makes a case fail if the function leaves either one unwritten.
    int first = -7;
    int last = -7;
    first_last_nonblank(c.text, c.n, first, last);
    EXPECT_EQ(first, c.first) << '"' << c.text << "\" n=" << c.n;
    EXPECT_EQ(last, c.last) << '"' << c.text << "\" n=" << c.n;
  }
}

TEST(PaddedText, NeverLooksPastTheText) {
  int first = 0;
  int last = 0;
  first_last_nonblank("ab ", 10, first, last);  // n beyond the text is cut to it
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 2);
  // The all-blank result still uses the n that was passed: first is 11 here, not 4, even though n
  // was cut to the text's 3 characters.
  first_last_nonblank("   ", 10, first, last);
  EXPECT_EQ(first, 11);
  EXPECT_EQ(last, 0);
}

TEST(FixedText, TrimmedAndFixed) {
  EXPECT_EQ(trimmed("  HD123  "), "HD123");
  EXPECT_EQ(trimmed("      "), "");
  EXPECT_EQ(fixed_text("abc", 5), "abc  ");
  EXPECT_EQ(fixed_text("abcdef", 4), "abcd");
}

}  // namespace
}  // namespace velko
