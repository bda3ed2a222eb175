// The equivalent-width run (run_width_and_select): hands "lines.tmp" and the model file to
// the suite's program "width", reads its "ewtemp.csv", writes the lines whose
// equivalent width reaches ewmin to output_file, and shows a count summary.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lablen.h"
#include "record_reader.h"
#include "record_writer.h"
#include "run_parameters.h"

namespace wavepick {

inline constexpr std::size_t kMaxLines = 9999;
inline constexpr std::size_t kMaxModelRecords = 300;
using velko::kRecordTextLength;  // lines.tmp and model records as stored
inline constexpr long kMaxResultRecords = 99'999;

// The exit status of a run whose line set is empty: no line of the species
// in the range, "width" not run, the result file left as it was.
inline constexpr int kExitNoCandidateLine = 3;

// One record of "ewtemp.csv": value 1 an integer, values 2 to 13 reals
// (values[0] is value 2).
struct WidthResult {
  std::int32_t index = 0;
  double values[12] = {};
  double equivalent_width() const { return values[10]; }  // value 12
};

// result_record
//   Returns: the 100-character result record of a selected line.
//   Ends the program: never.
std::string result_record(const WidthResult& result, const std::string& model_file);

// width_input_records
//   Returns: the records of "winput.in" for the stored lines and model
//            records.
//   Ends the program: never.
std::vector<std::string> width_input_records(const RunParameters& parameters,
                                             const std::vector<std::string>& lines,
                                             const std::vector<std::string>& model);

// read_line_table
//   Does:    reads "lines.tmp"; writes "Too many lines --> truncated at
//            9999th" on the console when the limit is reached.
//   Returns: the candidate lines as 80-character texts, at most 9999.
//   Ends the program: with the record layer's report (status 2) when
//            "lines.tmp" cannot be opened or read.
std::vector<std::string> read_line_table();

// read_model_table
//   Returns: the model records as 80-character texts; none for a missing
//            model file (it is not created).
//   Ends the program: for more than 300 records, after a line on standard
//            error (status 1); with the record layer's report (status 2)
//            when the file cannot be opened or read.
std::vector<std::string> read_model_table(const std::string& model_file);

// select_results
//   Does:    reads the result records of "width" (13 free-format values
//            each, at most 99,999 records) and writes those whose equivalent
//            width reaches ewmin to output.
//   Returns: how many were written; records_read, when given, receives how
//            many result records were read.
//   Ends the program: with the record layer's report (status 2) for a
//            result record that cannot be read as 13 numbers, or a record
//            that cannot be written.
std::int32_t select_results(velko::RecordReader& results, velko::RecordWriter& output,
                            const RunParameters& parameters, long* records_read = nullptr);

// run_width_and_select
//   Does:    the stage: hands the lines and the model to "width", runs it and
//            writes the selected lines through result_file, the writer of
//            output_file made before the run began (null only for a blank
//            output_file), which is put in place only after a good run.
//   Returns: when the selection is in place (also an empty one: no line
//            strong enough), after the console summary.
//   Ends the program: for a blank model or result name (status 1); for an
//            empty line set, after its reason on standard error, "width" not
//            run, output_file left as it was and the console summary, with
//            kExitNoCandidateLine; for a "width" that cannot be started,
//            does not exit with status 0 or leaves no "ewtemp.csv", after
//            saying so, output_file left as it was and the summary, status
//            1; with the record layer's report (status 2) for a file that
//            cannot be read or written.
void run_width_and_select(const RunParameters& parameters, velko::RecordWriter* result_file);

}  // namespace wavepick
