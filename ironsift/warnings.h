// ironsift's messages on standard error are those of the shared message
// module (messages.h): say for a line led by the program's name, warn for
// something passed over, note for a line as it stands.
#pragma once

#include "messages.h"

namespace ironsift {

using velko::note;
using velko::say;
using velko::warn;

}  // namespace ironsift
