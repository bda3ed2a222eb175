// Screening that adds up: when the star's ".obs" is the list an earlier
// screening of this ".abd" wrote, the lines it left out start rejected, so
// that screening in one mode and then in the other (or clipping twice) does
// not put back what the first screening took out, nor log it twice.
#pragma once

#include <set>
#include <string>

#include "ironsift_state.h"

namespace ironsift {

// "--all-lines": start from every line of the ".abd" in use, as if no
// screening had been done.
struct AllLinesRequest {
  bool given = false;
};

// take_all_lines_option
//   Takes "--all-lines" out of the arguments (the rest move down and argc
//   shrinks).
// Returns: whether it was given.
// Ends the program: with a usage error (status 2) when it is given twice.
AllLinesRequest take_all_lines_option(int& argc, char** argv);

// refuse_all_lines_outside_plot_modes
//   Mode "i" screens the ".wdt", not the ".abd": "--all-lines" there is
//   refused.
// Returns: nothing.
// Ends the program: with a usage error (status 2) for "--all-lines" in a mode
//   other than w and c.
void refuse_all_lines_outside_plot_modes(const AllLinesRequest& request, char run_mode);

// earlier_screening_lines
//   Reads observed_name when it may be an earlier screening's list: a
//   regular file, modified after abundance_name, every record of which is a
//   line record this program writes (I4, F7.1, 1X, then characters 5 to 33
//   of the ".abd" record) of a line of the tables, copied from that line's
//   record, and at least one such record.
// Returns: the line numbers of that list; empty otherwise (no file, an older
//   file, a list of other lines, another kind of list).
// Ends the program: with the record layer's report (status 2) when the file
//   that is there cannot be opened.
std::set<std::int32_t> earlier_screening_lines(const std::string& observed_name,
                                               const std::string& abundance_name,
                                               const FeTables& tables);

// carry_earlier_rejections
//   Marks the lines of the tables that the earlier screening's list lacks as
//   rejected and carried (their flags as a click sets them), and says so once
//   on standard error:
//     "6 lines not in HD123.obs start rejected: 25, 30, 36, 100, 221, 327"
// Returns: the number of lines marked.
// Ends the program: as earlier_screening_lines does.
int carry_earlier_rejections(IronsiftState& state);

}  // namespace ironsift
