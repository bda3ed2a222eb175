#include "field_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace velko {
namespace {

struct RealCase {
  double value;
  int width;
  int decimals;
  const char* expected;
};

TEST(RealEdit, RoundsTheExactExpansionHalfAwayFromZero) {
  const RealCase cases[] = {
      {12345.6, 7, 1, "12345.6"}, {123456.7, 7, 1, "*******"}, {0.5, 6, 2, "  0.50"},
      {0.5, 4, 3, ".500"},                                // no room for the zero
      {-0.25, 5, 2, "-0.25"},     {-0.25, 4, 2, "-.25"},  // the sign takes the last free column
      {-0.25, 3, 2, "***"},       {12.345f, 7, 1, "   12.3"},  {-12.345f, 7, 1, "  -12.3"},
      {0.125, 5, 2, " 0.13"},  // exact tie: away from zero (printf gives 0.12)
      {-0.125, 6, 2, " -0.13"},   {2.5, 3, 0, " 3."},          {0.375, 6, 2, "  0.38"},
      {2.675, 5, 2, " 2.67"},   // binary value just below the tie
      {1.005, 5, 2, " 1.00"},   // likewise
      {9.995, 5, 2, " 9.99"},   // 9.9949999...
      {9.9951, 5, 2, "10.00"},  // the carry adds a digit
      {99.96, 5, 1, "100.0"},     {99.96, 4, 1, "****"},       {150.0, 8, 1, "   150.0"},
      {0.0, 6, 1, "   0.0"},      {-0.04, 6, 1, "  -0.0"},  // keeps the deletion sign
      {-0.0, 7, 1, "   -0.0"},    {1e30, 8, 1, "********"},    {4389.2451, 9, 3, " 4389.245"},
      {-10.0, 6, 2, "-10.00"},    {-9.999, 6, 3, "-9.999"},    {1.2398099, 6, 3, " 1.240"},
  };
  for (const RealCase& c : cases)
    EXPECT_EQ(edit_real(c.value, c.width, c.decimals), c.expected)
        << "value " << c.value << " F" << c.width << '.' << c.decimals;
}

TEST(RealEdit, SinglePrecisionValuesExpandFromTheirOwnBits) {
  // 0.45f is 0.449999988..., 0.45 as a double is 0.450000000000000011...
  EXPECT_EQ(edit_real(0.45f, 4, 1), " 0.4");
  EXPECT_EQ(edit_real(0.45, 4, 1), " 0.5");
  // 7.65f is 7.6500000953..., the double 7.65 is 7.6500000000000003552...
  EXPECT_EQ(edit_real(7.65f, 5, 1), "  7.7");
  // 1.15f is 1.14999997615..., the double is 1.149999999999999911...
  EXPECT_EQ(edit_real(1.15f, 4, 1), " 1.1");
}

TEST(RealEdit, NotFiniteIsAsterisks) {
  EXPECT_EQ(edit_real(std::numeric_limits<double>::infinity(), 6, 1), "******");
  EXPECT_EQ(edit_real(std::numeric_limits<double>::quiet_NaN(), 3, 1), "***");
}

TEST(IntegerEdit, RightJustifiedOrAsterisks) {
  const struct {
    std::int64_t value;
    int width;
    const char* expected;
  } cases[] = {
      {12345, 4, "****"}, {100, 2, "**"},   {0, 3, "  0"},     {-5, 3, " -5"},
      {-100, 3, "***"},   {120, 4, " 120"}, {9999, 4, "9999"},
  };
  for (const auto& c : cases) EXPECT_EQ(edit_integer(c.value, c.width), c.expected) << c.value;
}

TEST(TextEdit, PadsOnTheLeftOrCuts) {
  std::string out;
  edit_text(out, "abc", 5);
  edit_text(out, "abcdef", 2);
  edit_text(out, "12345678", 8);
  EXPECT_EQ(out, "  abcab12345678");
}

TEST(RealEdit, FastPathGivesTheExactExpansionsText) {
  std::vector<double> values = {0.0,   -0.0,   0.5,     -0.5,   0.125,    -0.125, 2.675,
                                1.005, 0.0005, -0.0004, 9.9995, 99.995,   -9.995, 123456.7,
                                1e12,  -1e12,  1e30,    1e-30,  12345.65, 0.05,   -0.05};
  std::mt19937 random(11);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int i = 0; i < 4000; ++i) values.push_back(unit(random) * std::pow(10.0, i % 9 - 2));
  // Values exactly halfway between two results, where only the exact
  // expansion decides.
  for (int i = 0; i < 1000; ++i) values.push_back((2 * i + 1) / 2000.0);
  for (double value : values) {
    for (int width : {1, 2, 3, 4, 5, 6, 7, 9, 12}) {
      for (int decimals : {0, 1, 2, 3, 4}) {
        if (decimals >= width) continue;
        std::string exact;
        edit_real_exact(exact, value, width, decimals);
        ASSERT_EQ(edit_real(value, width, decimals), exact)
            << value << " F" << width << '.' << decimals;
      }
    }
  }
}

TEST(RealEdit, ExactDecimalsGiveTheTextOfTheirNearestDouble) {
  // A decimal read from a field of fewer decimals than the edit's, edited
  // from its digits, against the edit of its nearest double and of ten times
  // the double nearest to its tenth; zeros with and without a sign, ties of
  // the field's next decimal out of reach, asterisks left to edit_real.
  std::mt19937_64 random(17);
  struct Case {
    std::uint64_t digits;
    int scale;
  };
  std::vector<Case> cases = {{0, 0},     {0, 2},    {5, 1},       {125, 3},
                             {99995, 4}, {9999, 2}, {5044211, 4}, {12345678901234, 3},
                             {1, 15},    {999, 0}};
  for (int i = 0; i < 3000; ++i) {
    const int scale = static_cast<int>(random() % 6);
    const std::uint64_t digits = random() % std::uint64_t{10000000000} >> (random() % 34);
    cases.push_back({digits, scale});
  }
  const double tens[] = {1e0, 1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7, 1e8,
                         1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};
  for (const Case& c : cases) {
    for (bool negative : {false, true}) {
      const double nearest = static_cast<double>(c.digits) / tens[c.scale];
      const double value = negative ? -nearest : nearest;
      const double tenth = static_cast<double>(c.digits) / tens[c.scale + 1];
      const double ten_times_tenth = (negative ? -tenth : tenth) * 10.0;
      for (int width : {1, 3, 6, 7, 9, 12, 20}) {
        for (int decimals = 0; decimals <= 5 && decimals < width; ++decimals) {
          const std::string what = std::to_string(c.digits) + "e-" + std::to_string(c.scale) +
                                   (negative ? " negative" : "") + " F" + std::to_string(width) +
                                   '.' + std::to_string(decimals);
          std::string text(static_cast<std::size_t>(width), '?');
          const bool edited =
              edit_decimal(text.data(), negative, c.digits, c.scale, width, decimals);
          if (c.scale > decimals) {
            EXPECT_FALSE(edited) << what;
            continue;
          }
          if (!edited) {  // only asterisks and numbers beyond the bound are left
            EXPECT_TRUE(edit_real(value, width, decimals).find('*') != std::string::npos ||
                        c.digits * static_cast<std::uint64_t>(tens[decimals - c.scale]) >=
                            (std::uint64_t{1} << 50))
                << what;
            continue;
          }
          std::string exact;
          edit_real_exact(exact, value, width, decimals);
          ASSERT_EQ(text, exact) << what;
          std::string from_tenth;
          edit_real_exact(from_tenth, ten_times_tenth, width, decimals);
          ASSERT_EQ(text, from_tenth) << what;
        }
      }
    }
  }
}

}  // namespace
}  // namespace velko
