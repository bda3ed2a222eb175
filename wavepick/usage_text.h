// What "wavepick --help" prints.
#pragma once

#include <string_view>

namespace wavepick {

// A raw string literal, so its line breaks and the seven-space indent of the second and third
// usage lines print exactly as written, ending with the newline after the last line. The statuses
// it lists follow run_width_and_select: 3 (kExitNoCandidateLine) when lines.tmp holds no line, and
// 1 (velko::kExitStopFailure) when run_width reports a failure. Both stops come before
// select_results writes any record to the result file. Keep this text in step with those constants
// and with texts.h.
inline constexpr std::string_view kUsageText =
    R"(Usage: wavepick W1 W2 CODE MODEL XI ABUND EWMIN OUTPUT
       wavepick --check W1 W2 CODE MODEL XI ABUND EWMIN OUTPUT
       wavepick --help | --version

Picks the lines of species CODE (26.00 Fe I, 26.01 Fe II) from W1 to W2
(angstrom) in the line list $VELKO/kbgfdos, makes sure the model atmosphere
file MODEL exists (a missing one named like t05750g444x+020m0 is made by
$VELKO/exefiles/tolmar, vessik and quorra), runs "width" (found through PATH)
with microturbulence XI and abundance ABUND, and writes the lines whose
equivalent width is at least EWMIN (mA) to the file OUTPUT.
Working files in the current directory: lines.tmp, winput.in, widfiles.lst,
ewtemp.csv.
Example: wavepick 5000 5050 26.00 t05750g444x+020m0 1.2 7.50 10.0 fe1.sel
A second run in the same directory waits for the first to end.
--check decodes and checks the eight arguments as a run does (count, numbers,
CODE, range, gf slices, MODEL against the grid, OUTPUT, a range that selects
nothing) and prints what a run would say, but writes no file and runs nothing:
status 0 when a run would raise nothing, else 2.
Exit status: 0 normal end, 1 a stop for a failure (also a "width" that could
not start, failed or wrote no ewtemp.csv, or a missing model that cannot be
made: OUTPUT is then left as it was), 2 a file that could not be opened, read
or written, fewer than 8 arguments, an argument that is not a number, or an
OUTPUT that names the model, a working file or a gf slice, 3 no candidate line
(a range or CODE that selects nothing): "width" not run, OUTPUT left as it was.
See wavepick(1).
)";

}  // namespace wavepick
