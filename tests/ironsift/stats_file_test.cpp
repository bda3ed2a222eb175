// The statistics file's rows: CSV fields, numbers, and the rejected row.
#include "stats_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The cases show that a field is quoted only when it holds a comma, a double quote or a newline. A
// quote inside a field is doubled, so a"b becomes "a""b". A newline stays raw inside the quotes,
// and empty fields stay empty between commas.
TEST(StatsFile, FieldsAreQuotedOnlyWhenTheyMustBe) {
  struct Case {
    std::vector<std::string> fields;
    std::string row;
  };
  const std::vector<Case> cases = {
      {{"run", "", "", "star", "HD123", ""}, "run,,,star,HD123,"},
      {{"run", "", "", "star", "HD 1,2", ""}, "run,,,star,\"HD 1,2\","},
      {{"a\"b"}, "\"a\"\"b\""},
      {{"line\nend", "x"}, "\"line\nend\",x"},
  };
  for (const Case& c : cases) EXPECT_EQ(ironsift::csv_row(c.fields), c.row);
}

TEST(StatsFile, NumbersAndRejectedRows) {
  // The expected strings keep up to six significant digits and drop trailing zeros: 3.0 gives "3",
  // 7.4969512 gives "7.49695", and -0.000180742 keeps its six digits 180742 instead of rounding to
  // zero.
  EXPECT_EQ(ironsift::stats_number(3.0), "3");
  EXPECT_EQ(ironsift::stats_number(7.4969512), "7.49695");
  EXPECT_EQ(ironsift::stats_number(-0.000180742), "-0.000180742");
  // The row below shows this rejection's 2 and 7.764712 in its last two columns, the latter cut to
  // six digits as 7.76471.
  const ironsift::ClipRejection clip{&ironsift::kFe1, 30, 2, 7.764712};
  // The wavelength is written with three decimals, so 4661.54004f becomes 4661.540; the five
  // columns between the species and the line number stay empty.
  EXPECT_EQ(ironsift::rejected_row("Fe I", 30, 4661.54004f, ironsift::kReasonClip, &clip),
            "rejected,Fe I,,,,,30,4661.540,clip,2,7.76471");
  // Without a clip rejection the last two columns stay empty, and an empty species leaves the
  // second column empty.
  EXPECT_EQ(ironsift::rejected_row("", 12, 4566.52, ironsift::kReasonNoReference),
            "rejected,,,,,,12,4566.520,no reference,,");
}

TEST(StatsFile, RunRows) {
  static ironsift::IronsiftState state;
  // The name is padded with blanks to kNameLength, and first..last (1..5) picks "HD123"; the
  // expected row shows none of the padding.
  state.star.text = "HD123" + std::string(ironsift::kNameLength - 5, ' ');
  state.star.first = 1;
  state.star.last = 5;
  state.run_mode = 'c';
  // With a clip_k of 2.5 the rows are star, mode, clip_k and version in that order. Only the
  // version row's prefix is checked: rfind at 0 tests "starts with".
  const std::vector<std::string> rows = ironsift::run_rows(state, 2.5);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], "run,,,star,HD123,");
  EXPECT_EQ(rows[1], "run,,,mode,c,");
  EXPECT_EQ(rows[2], "run,,,clip_k,2.5,");
  EXPECT_EQ(rows[3].rfind("run,,,version,", 0), 0u);
  // Once a reference is given, its row comes right after the star, which makes five rows. A
  // missing clip_k (nullopt) leaves the value column empty.
  state.reference_abundances.given = true;
  state.reference.text = "SUN" + std::string(ironsift::kNameLength - 3, ' ');
  state.reference.first = 1;
  state.reference.last = 3;
  const std::vector<std::string> with_reference = ironsift::run_rows(state, std::nullopt);
  ASSERT_EQ(with_reference.size(), 5u);
  EXPECT_EQ(with_reference[1], "run,,,reference,SUN,");
  EXPECT_EQ(with_reference[3], "run,,,clip_k,,");
}

}  // namespace
