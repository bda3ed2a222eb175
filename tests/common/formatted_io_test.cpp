/*
 * Tests parsing of Layout notation and the formatted read and write paths built on it.
 * format_records applies a parsed Layout to a list of values and returns the output records. Its
 * cases cover quoted text, X skips, asterisks for values that do not fit, and reversion to the
 * last top-level group when values remain after the layout ends. read_formatted_text and
 * RecordReader::read_formatted fill typed targets from fixed columns and treat short records as
 * blank-padded. The Handled argument decides whether an error or end of file comes back as an
 * Outcome or ends the program with a fatal message.
 */
#include "formatted_io.h"

#include <gtest/gtest.h>

#include <vector>

#include "record_reader.h"

namespace velko {
namespace {

std::vector<std::string> write(const char* notation, std::vector<OutValue> values) {
  return format_records(Layout(notation), values);
}

TEST(LayoutParse, RejectsBadNotation) {
  // Each one is refused: no parentheses or an unclosed one, an unknown edit letter, F with no
  // decimals, a trailing comma, an unclosed quote, a zero repeat count, and F3.3, whose decimals
  // are not fewer than its width.
  for (const char* bad : {"I4", "(I4", "(Q4)", "(F7)", "(I4,)", "('abc)", "(0I4)", "(F3.3)"})
    EXPECT_THROW(Layout{bad}, std::invalid_argument) << bad;
}

TEST(FormattedWrite, TrailingQuotedTextAfterTheLastValue) {
  EXPECT_EQ(write("('OK, lines stronger than ', F8.1, ' mA are not used.')", {150.0f}),
            std::vector<std::string>{"OK, lines stronger than    150.0 mA are not used."});
  // With no value at all only the text before the first value field is written.
  EXPECT_EQ(write("('(', I2, ' lines will be rejected)')", {}), std::vector<std::string>{"("});
  // 100 does not fit in I2, so the field is two asterisks while the text on both sides is still
  // written.
  EXPECT_EQ(write("('(', I2, ' lines will be rejected)')", {std::int32_t{100}}),
            std::vector<std::string>{"(** lines will be rejected)"});
  // A doubled quote inside quoted text stands for one quote, and 2X puts two blanks between the
  // texts.
  EXPECT_EQ(write("('it''s', 2X, 'x')", {}), std::vector<std::string>{"it's  x"});
}

TEST(FormattedWrite, RecordEndsAfterTheLastColumnWritten) {
  // A trailing 3X writes nothing after the last value, so the record stops at column 4; a skip
  // followed by a value does put blanks, as with A2 below.
  EXPECT_EQ(write("(I4, 3X)", {std::int32_t{5}}), std::vector<std::string>{"   5"});
  EXPECT_EQ(write("(I4, 3X, A2)", {std::int32_t{5}, std::string_view("ab")}),
            std::vector<std::string>{"   5   ab"});
}

TEST(FormattedWrite, ReversionToTheLastTopLevelGroupWithItsCount) {
  // Seven measurements: six groups on the first record, the seventh on a
  // continuation record that begins at column 1.
  const char* o1 = "(I4, F7.1, 1X, A3, 1X, 6(F6.1, 1X, A3))";
  std::vector<OutValue> values = {std::int32_t{12}, 50.0f, std::string_view("abc")};
  for (int i = 1; i <= 7; ++i) {
    values.emplace_back(static_cast<float>(i * 10));
    values.emplace_back(std::string_view("A01"));
  }
  // The first record holds I4, F7.1 and A3, then the six F6.1/A3 pairs. The seventh pair runs past
  // the layout's end and goes back to the 6(...) group, which starts a new record.
  const auto records = format_records(Layout(o1), values);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0],
            "  12   50.0 abc   10.0 A01  20.0 A01  30.0 A01  40.0 A01  50.0 A01  60.0 A01");
  EXPECT_EQ(records[1], "  70.0 A01");
  // Without a group the whole layout is used again.
  EXPECT_EQ(write("(I3, I3)", {std::int32_t{1}, std::int32_t{2}, std::int32_t{3}}),
            (std::vector<std::string>{"  1  2", "  3"}));
  // The group's repeat count applies again on reversion; an earlier group is not the reversion
  // point.
  EXPECT_EQ(write("(I2, 2(I2), 'x', 2(I1))",
                  {std::int32_t{1}, std::int32_t{2}, std::int32_t{3}, std::int32_t{4},
                   std::int32_t{5}, std::int32_t{6}, std::int32_t{7}, std::int32_t{8}}),
            (std::vector<std::string>{" 1 2 3x45", "67", "8"}));
}

TEST(FormattedWrite, TypeMismatchIsAProgrammingError) {
  // "(I4)" given a float, and "('x')" with a value but no field for it, both throw.
  EXPECT_THROW(write("(I4)", {1.0f}), std::logic_error);
  EXPECT_THROW(write("('x')", {std::int32_t{1}}), std::logic_error);
}

TEST(FormattedRead, ShortRecordsReadAsBlankPadded) {
  const Layout wdt("(6X, F9.3, 30X, F7.1, 7X, A1, 9X, A2)");
  double wavelength = -1;
  float width = -1;
  std::string code1(1, '?');
  std::string code2(2, '?');
  // 6X skips " 26.00" and F9.3 reads " 4389.245" in columns 7 to 15. F7.1 at columns 46 to 52, A1
  // at 60 and A2 at 70 to 71 all lie past the 40 characters and read blanks.
  const std::string record = " 26.00 4389.245" + std::string(25, ' ');  // 40 characters
  ASSERT_EQ(
      read_formatted_text(record, wdt, {&wavelength, &width, &code1, &code2}, Handled::Nothing),
      Outcome::Done);
  EXPECT_DOUBLE_EQ(wavelength, 4389.245);
  // An all-blank real field reads as zero.
  EXPECT_EQ(width, 0.0f);
  EXPECT_EQ(code1, " ");
  EXPECT_EQ(code2, "  ");
}

TEST(FormattedRead, FieldWidthsAreExact) {
  double a = 0;
  double b = 0;
  // F9.3 takes exactly nine characters; the tenth belongs to the next field.
  ASSERT_EQ(
      read_formatted_text("1234567891234", Layout("(F9.3, F4.0)"), {&a, &b}, Handled::Nothing),
      Outcome::Done);
  // "123456789" has no point, so the 3 decimals give 123456.789; "1234" with 0 decimals gives
  // 1234.
  EXPECT_DOUBLE_EQ(a, 123456.789);
  EXPECT_DOUBLE_EQ(b, 1234.0);
}

TEST(FormattedRead, OneValueFromEachTextOfAnArray) {
  const std::vector<std::string> names = {"GF0010.10", "GF0990.10", "GF1100.10"};
  RecordReader reader = RecordReader::from_texts(names);
  double bounds[3] = {};
  // Each text is one record and the layout takes one value, so each further target moves on to the
  // next text. For example, 2X skips "GF" and F5.0 reads "0010." as 10.
  ASSERT_EQ(reader.read_formatted(Layout("(2X, F5.0, 2X)"), {&bounds[0], &bounds[1], &bounds[2]},
                                  Handled::Nothing),
            Outcome::Done);
  EXPECT_EQ(bounds[0], 10.0);
  EXPECT_EQ(bounds[1], 990.0);
  EXPECT_EQ(bounds[2], 1100.0);
}

TEST(FormattedRead, OutcomesReturnedWhenHandled) {
  std::int32_t i = 7;
  // With Handled::Errors the bad field comes back as Outcome::Error, and i keeps its 7.
  EXPECT_EQ(read_formatted_text("  x1", Layout("(I4)"), {&i}, Handled::Errors), Outcome::Error);
  EXPECT_EQ(i, 7);
  const std::vector<std::string> none;
  RecordReader empty = RecordReader::from_texts(none);
  // An empty text array gives end of file at the first read.
  EXPECT_EQ(empty.read_formatted(Layout("(I4)"), {&i}, Handled::EndOfFile), Outcome::EndOfFile);
}

TEST(FormattedReadDeathTest, UnhandledConversionErrorEndsTheProgram) {
  std::int32_t i = 0;
  // Handled::EndOfFile covers only end of file, so the conversion error ends the program. The
  // message gives unit -1 for an internal read and quotes record 1.
  EXPECT_EXIT(read_formatted_text("  x1", Layout("(I4)"), {&i}, Handled::EndOfFile),
              testing::ExitedWithCode(2),
              "Fatal error: input conversion error, unit -1, file Internal Formatted Read\n"
              "  at record 1: \"  x1\"");
}

}  // namespace
}  // namespace velko
