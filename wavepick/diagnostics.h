// wavepick's own messages on standard error are those of the shared message
// module (messages.h), each line led by "wavepick: " (set once by main).
#pragma once

#include <string_view>

#include "messages.h"

namespace wavepick {

// tell
//   One message line "wavepick: <message>" on standard error (velko::say).
// Returns: nothing.
// Ends the program: never.
inline void tell(std::string_view message) { velko::say(message); }

// fail
//   One message line on standard error, then a stop that reports a failure.
// Returns: never.
// Ends the program: always, with status 1 (velko::fail).
using velko::fail;

}  // namespace wavepick
