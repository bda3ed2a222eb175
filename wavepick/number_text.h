// Numbers as they appear inside wavepick's messages.
#pragma once

#include <cstdio>
#include <string>

namespace wavepick {

// fixed_decimals
//   Does:    writes a value with a fixed number of decimals ("%.*f"), as the
//            messages show wavelengths (3), species codes (2) and abundances.
//   Returns: the text; decimals outside 0 to 17 are taken as the nearest of
//            those.
//   Ends the program: never.
inline std::string fixed_decimals(double value, int decimals) {
  char text[400];  // the widest double with 17 decimals fits
  const int places = decimals < 0 ? 0 : (decimals > 17 ? 17 : decimals);
  std::snprintf(text, sizeof text, "%.*f", places, value);
  return text;
}

}  // namespace wavepick
