// Message texts with named placeholders: each "{name}" is replaced by its
// value, one given twice is filled twice, and one without a value stays as
// written so that the gap shows in the message.
#include <gtest/gtest.h>

#include <string>

#include "text_fill.h"

namespace velko {
namespace {

TEST(FillText, EachNamedPlaceholderTakesItsValue) {
  struct Case {
    std::string_view text;
    std::string expected;
  };
  const Case cases[] = {
      {"\"{program}\" wrote no {file}", "\"width\" wrote no ewtemp.csv"},
      {"{limit} and {limit} again", "300 and 300 again"},
      {"{unknown} stays", "{unknown} stays"},
      {"no placeholder", "no placeholder"},
      {"an open { without its close", "an open { without its close"},
      {"{}", "{}"},
      {"", ""},
      {"{program}{file}", "widthewtemp.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(fill_text(c.text, {{"program", "width"}, {"file", "ewtemp.csv"}, {"limit", "300"}}),
              c.expected);
  }
}

TEST(FillText, AValueIsNotReadAgainForPlaceholders) {
  EXPECT_EQ(fill_text("{a}-{b}", {{"a", "{b}"}, {"b", "x"}}), "{b}-x");
}

}  // namespace
}  // namespace velko
