/*
 * Writes each cursor request and its event to standard error around the wrapped device's read.
 */
#include "plot_device.h"

#include <cstdio>

namespace ironsift {

CursorEvent CursorTraceDevice::read_cursor(const CursorEvent& start) {
  std::fprintf(stderr, "cursor-request\n");
  // Flushed first, so the request line shows while the read waits.
  std::fflush(stderr);
  const CursorEvent event = inner_.read_cursor(start);
  std::fprintf(stderr, "cursor %.9g %.9g %d\n", static_cast<double>(event.x),
               static_cast<double>(event.y),
               static_cast<int>(static_cast<unsigned char>(event.character)));
  std::fflush(stderr);
  return event;
}

}  // namespace ironsift
