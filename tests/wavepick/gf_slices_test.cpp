// The line list's slices: names and bounds of the table, the slices of
// range ends, and finding a slice by its file name.
#include <gtest/gtest.h>

#include <string>

#include "gf_slices.h"

namespace wavepick {
namespace {

TEST(GfFileTable, NamesAndBoundsFollowTheSlices) {
  const auto& table = gf_file_table();
  EXPECT_EQ(table[0].name, "GF0010.10");
  EXPECT_EQ(table[0].upper_bound_nm, 10.0);
  EXPECT_EQ(table[98].name, "GF0990.10");
  EXPECT_EQ(table[99].name, "GF1000.10");
  EXPECT_EQ(table[99].upper_bound_nm, 1000.0);
  EXPECT_EQ(table[100].name, "GF1100.10");
  EXPECT_EQ(table[188].name, "GF9900.10");
  EXPECT_EQ(table[188].upper_bound_nm, 9900.0);
  EXPECT_EQ(table[189].name, "GFEND.10 ");
  EXPECT_EQ(table[189].upper_bound_nm, 1e99);
  for (int k = 1; k < kGfFileCount; ++k) {
    EXPECT_LT(table[k - 1].upper_bound_nm, table[k].upper_bound_nm) << k;
  }
}

TEST(GfFileTable, RangeEndsPickTheirSlices) {
  struct Case {
    double lambda_nm;
    int first;  // 0-based
    int last;
  };
  const Case cases[] = {
      {0.0, 0, 0},      // the first file's lower bound
      {500.0, 49, 50},  // a boundary: the start takes the lower slice, the end the upper
      {500.05, 50, 50},   {1000.0, 99, 100},
      {9900.0, 188, 189}, {9900.1, 189, 189},  // above 9900 nm: GFEND.10
      {-0.1, -1, -1},                          // below 0: no slice
  };
  for (const Case& c : cases) {
    EXPECT_EQ(first_gf_file(c.lambda_nm), c.first) << c.lambda_nm;
    EXPECT_EQ(last_gf_file(c.lambda_nm), c.last) << c.lambda_nm;
  }
}

TEST(GfFileTable, SlicesAreFoundByTheirFileNames) {
  struct Case {
    std::string name;
    int index;  // -1: no slice of that name
  };
  const Case cases[] = {
      {"GF0010.10", 0},  {"GF0510.10", 50}, {"GF1000.10", 99}, {"GF9900.10", 188},
      {"GFEND.10", 189}, {"GFEND.10 ", -1}, {"GF0015.10", -1}, {"gf0510.10", -1},
      {"GF0510.1", -1},  {"", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gf_slice_named(c.name), c.index) << '"' << c.name << '"';
    if (c.index >= 0) {
      EXPECT_EQ(gf_slice_name(c.index), c.name);
    }
  }
  EXPECT_EQ(gf_slice_path("/suite/kbgfdos", 189), "/suite/kbgfdos/GFEND.10");
  EXPECT_EQ(gf_slice_path("", 0), "/GF0010.10");  // VELKO not set: from the root
}

}  // namespace
}  // namespace wavepick
