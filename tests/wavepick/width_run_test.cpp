// The records written for "width" and the result record of a selected line.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "run_parameters.h"
#include "width_run.h"

namespace wavepick {
namespace {

// Blank-pads text to the 80-character record width; text must be at most 80 long.
std::string padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

TEST(WidthRecords, LineCountAndResultRecord) {
  RunParameters parameters;
  parameters.xi = 1.2;
  parameters.abund = 7.5;
  const std::vector<std::string> model = {padded("m")};
  // The fifth record holds the line count right-aligned in four columns after LINE: 120 gets one
  // leading blank and 9999 fills all four.
  EXPECT_EQ(width_input_records(parameters, std::vector<std::string>(120, padded("l")), model)[4],
            "LINE 120");
  EXPECT_EQ(width_input_records(parameters, std::vector<std::string>(9999, padded("l")), model)[4],
            "LINE9999");

  WidthResult result;
  const double values[12] = {26.0,  5001.863, 3.882, -9.99, 8.18,  -5.29,
                             -7.27, 0,        1.2,   7.5,   45.25, 0};
  std::copy(std::begin(values), std::end(values), result.values);
  const std::string model_file = "t05750g444x+020m0" + std::string(43, ' ');
  const std::string record = result_record(result, model_file);
  // The record shows 45.25 as 45.3 and leaves out values 7 and 11. Of the 60-character model name
  // it keeps only the first 20 characters.
  EXPECT_EQ(record,
            " 26.00 5001.863 3.882-9.990  8.18 -5.29 -7.27   45.3 (v= 1.20 A=  7.50)         "
            "t05750g444x+020m0   ");
  EXPECT_EQ(record.size(), 100u);
  // -10.0 does not fit the six columns of field 3 with three decimals, so it is written with two:
  // -10.00.
  result.values[3] = -10.0;
  EXPECT_EQ(result_record(result, model_file).substr(21, 6), "-10.00");
}

}  // namespace
}  // namespace wavepick
