// The option "--clip K" of ironsift: in modes "w" and "c", reject the lines
// farther than K sigma from the mean before the plot, without a window.
#pragma once

#include <optional>
#include <string_view>

namespace ironsift {

struct ClipRequest {
  bool given = false;
  double k = 0.0;
};

// K as given: digits with at most one decimal point, above 0 ("2.5", "3",
// ".5"), as the batch's clip column takes it; nullopt for anything else ("",
// "x", "0", "-1", "+2", "1e-3", "0x10", "nan", "2.5x").
// Ends the program: never.
std::optional<double> parse_clip_factor(std::string_view text);

// Takes "--clip K" or "--clip=K" out of the arguments (the rest move down and
// argc shrinks), so that the other arguments are read as without it. A missing
// or bad K, or a second --clip, is a usage error: one line on standard error
// and status 2, before anything is read or written.
// Ends the program: with a usage error (status 2) as said above.
ClipRequest take_clip_option(int& argc, char** argv);

// Mode "i" has no plot to clip: "--clip" there is a usage error (status 2).
// Ends the program: with a usage error (status 2) for --clip in mode "i".
void refuse_clip_outside_plot_modes(const ClipRequest& clip, char run_mode);

}  // namespace ironsift
