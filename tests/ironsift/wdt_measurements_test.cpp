// Measurement records told from others, matched to the line table within
// the single-precision 0.02, and the mean width of a line.
#include "wdt_measurements.h"

#include <gtest/gtest.h>

#include <string>

#include "ironsift_state.h"

namespace ironsift {
namespace {

TEST(WdtMeasurements, OnlyFeIAndFeIIRecordsAreMeasurements) {
  const struct {
    std::string record;
    bool measurement;
  } cases[] = {
      {" 26.00 5001.863", true},  {" 26.01", true},   {"26.00 5001.863", false},
      {" 26.02 5001.863", false}, {" 26.0", false},   {"", false},
      {"X26.01", true},           {"  26.00", false},  // character 1 does not count
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_measurement_record(c.record), c.measurement) << '"' << c.record << '"';
  }
}

TEST(WdtMeasurements, FirstTableLineCloserThanTheSinglePrecisionTolerance) {
  IronsiftState state;
  state.line_table[3].wavelength = 1000.01;
  state.line_table[7].wavelength = 1000.0;
  state.line_table[9].wavelength = 2000.0;
  const struct {
    double wavelength;
    int index;
  } cases[] = {
      {1000.005, 3},  // both lie within: the first wins
      {999.99, 7},    {2000.0199, 9},
      {1999.9801, 9}, {2000.02, -1},  // exactly 0.02 away: the single-precision 0.02 is smaller
      {1999.98, -1},  {1500.0, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_table_line(state.line_table, c.wavelength), c.index) << c.wavelength;
  }
}

TEST(WdtMeasurements, MeanOfTheWidthsAboveZero) {
  MeasurementTable table{};
  const float widths[] = {40.0f, -5.0f, 0.0f, 60.0f};
  for (float width : widths)
    table[0].measurements[static_cast<std::size_t>(table[0].count++)].width = width;
  table[1].measurements[0].width = -3.0f;
  table[1].count = 1;
  compute_means(table);
  EXPECT_EQ(table[0].mean, 50.0f);
  EXPECT_TRUE(table[0].has_positive_width);
  EXPECT_EQ(table[1].mean, 0.0f);
  EXPECT_FALSE(table[1].has_positive_width);
  EXPECT_FALSE(table[2].has_positive_width);
}

}  // namespace
}  // namespace ironsift
