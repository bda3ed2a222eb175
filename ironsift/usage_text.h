// What "ironsift --help" prints.
#pragma once

#include <string_view>

namespace ironsift {

// The raw literal keeps every character between its delimiters, so the usage text begins at
// "Usage:" with no leading newline and ends with one newline after the last line. The indentation
// that lines up the option descriptions is printed exactly as written, so any edit to spacing
// shows in the output. The text describes the modes, the options and the exit statuses, so a
// change to any of these in the program needs the matching change here.
inline constexpr std::string_view kUsageText =
    R"(Usage: ironsift STAR[/REFERENCE] MODE
       ironsift STAR[/REFERENCE] i --stats FILE
       ironsift STAR[/REFERENCE] w|c [--clip K] [--all-lines] [--stats FILE]
       ironsift --help | --version

Screens the Fe I and Fe II lines of STAR and rewrites its observed line list.
  MODE i  rejects the lines whose mean equivalent width in STAR.wdt reaches a
          threshold typed at the console, and with /REFERENCE the lines that
          REFERENCE.abd has no width for
  MODE w  rejects and restores lines with the mouse in a plot of abundance
          against equivalent width (STAR.abd)
  MODE c  the same, against excitation potential
The line table params.dat is read from the current directory, or else from
the directory in MOD_DIR. After the answer "g" the kept lines go to STAR.obs
(STAR~REFERENCE.obs in mode i) and the rejected ones to STAR.del.
Plots open the PGPLOT device in PGPLOT_DEV, or the X window /xw.
In the plot: left button rejects, middle button restores, a click outside
the frame leaves, the middle button outside quits without writing.
In modes w and c the lines that a newer STAR.obs of an earlier screening left
out start rejected (and are not logged again).
--clip K  (modes w, c) first rejects, round after round, every line farther
          than K robust scales from its own species' centre (Fe I and Fe II
          apart), then plots and asks as usual; without PGPLOT_DEV and DISPLAY
          there is no plot. K: digits and a decimal point. A bad K: status 2.
--all-lines  (modes w, c) starts from every line of STAR.abd in use.
--stats FILE  writes the run's statistics and rejections to FILE (CSV) with
          the update.
Exit status: 0 normal end or the user's stop, 1 a stop for a failure,
2 a file that could not be opened, read or written.
See ironsift(1).
)";

}  // namespace ironsift
