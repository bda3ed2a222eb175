// The statistics file of --stats end to end: against the standard-error lines
// of the same run in modes w and c, against the listing and the files in mode
// i, nothing on "x", and a file that cannot be written refused before the
// update question.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run_support.h"

namespace {

using ironsift_test::ProgramRun;
using ironsift_test::ScratchDir;

// Both paths come from build-time macros.
const std::string kIronsift = IRONSIFT_PATH;
const std::string kExamples = EXAMPLES_DIR;
// Rejected rows fill all 11 columns; run, stats, balance and counts rows have 6 fields, the last
// of them empty when no error applies.
const std::string kHeader =
    "kind,species,when,name,value,error,line,wavelength,reason,round,distance";

// getline drops a final empty field, so the check below adds it back: "a,b," gives {"a", "b", ""}
// and "run,,,star,HD123," gives six fields. Empty text gives no fields at all.
std::vector<std::string> split(const std::string& text, char at) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, at)) parts.push_back(part);
  if (!text.empty() && text.back() == at) parts.emplace_back();
  return parts;
}

// Splits on newlines without a trailing empty line for a final newline.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The sample star's files in a scratch directory.
void copy_sample(const ScratchDir& dir) {
  for (const char* name : {"params.dat", "HD123.abd", "HD123.wdt", "SUN.abd"}) {
    const auto text = ironsift_test::read_file(kExamples + "/" + name);
    ASSERT_TRUE(text) << name;
    ironsift_test::write_file(dir.file(name), *text);
  }
}

// The keys become standard input; PGPLOT_DEV and DISPLAY are unset, so the outcome does not depend
// on the tester's environment.
ProgramRun run_in(const ScratchDir& dir, const std::vector<std::string>& args,
                  const std::string& keys) {
  return ironsift_test::run_program_in(kIronsift, dir.path(), args, keys,
                                       {{"PGPLOT_DEV", std::nullopt}, {"DISPLAY", std::nullopt}});
}

// "kind|species|when|name" -> {value, error} of the stats and balance rows.
std::map<std::string, std::pair<std::string, std::string>> values_of(
    const std::vector<std::string>& rows) {
  // Keys look like "stats|Fe I|before|mean"; a later row with the same key overwrites an earlier
  // one.
  std::map<std::string, std::pair<std::string, std::string>> values;
  for (const std::string& row : rows) {
    const auto f = split(row, ',');
    // The six-field filter leaves out rejected rows (11 fields), and the kind test leaves out run
    // and counts rows.
    if (f.size() != 6 || (f[0] != "stats" && f[0] != "balance")) continue;
    values[f[0] + "|" + f[1] + "|" + f[2] + "|" + f[3]] = {f[4], f[5]};
  }
  return values;
}

// Text that is not a number reads as 0, so a missing value fails the closeness checks rather than
// throwing.
double number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

TEST(StatsFileEndToEnd, AgreesWithStandardErrorInBothPlotModes) {
  for (const char* mode : {"w", "c"}) {
    ScratchDir dir;
    copy_sample(dir);
    // The key "g" is the only input; the checks below compare the CSV with the run's own standard
    // error.
    const ProgramRun r = run_in(dir, {"HD123", mode, "--clip", "2.5", "--stats", "s.csv"}, "g");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto csv = ironsift_test::read_file(dir.file("s.csv"));
    ASSERT_TRUE(csv);
    const std::vector<std::string> rows = lines_of(*csv);
    ASSERT_GT(rows.size(), 6u);
    EXPECT_EQ(rows[0], kHeader);
    EXPECT_EQ(rows[1], "run,,,star,HD123,");
    EXPECT_EQ(rows[2], std::string("run,,,mode,") + mode + ",");
    EXPECT_EQ(rows[3], "run,,,clip_k,2.5,");
    // Only the prefix of the version row is checked, since its value is not fixed here.
    EXPECT_EQ(rows[4].rfind("run,,,version,", 0), 0u) << rows[4];
    const auto values = values_of(rows);
    // Statistics lines: the first of each species before, the last after.
    std::map<std::string, std::vector<std::string>> shown;
    std::vector<std::string> balances, rejections;
    for (const std::string& line : lines_of(r.err)) {
      // "Fe I: n" cannot match a "Fe II: n" line, because the two differ at the fifth character.
      if (line.rfind("Fe I: n", 0) == 0) shown["Fe I"].push_back(line);
      if (line.rfind("Fe II: n", 0) == 0) shown["Fe II"].push_back(line);
      if (line.rfind("Fe II - Fe I: ", 0) == 0) balances.push_back(line);
      if (line.rfind("rejected: ", 0) == 0) rejections.push_back(line);
    }
    for (const char* species : {"Fe I", "Fe II"}) {
      ASSERT_GE(shown[species].size(), 2u) << r.err;
      for (const bool before : {true, false}) {
        const std::string& line = before ? shown[species].front() : shown[species].back();
        const std::string key = std::string("stats|") + species + (before ? "|before|" : "|after|");
        int n = 0;
        double mean = 0, sigma = 0, slope = 0, error = 0, t = 0;
        // Parsing starts after the species name; %*[A-Za-z] skips the unit word after "per"
        // without storing it, so exactly six values must be read.
        ASSERT_EQ(std::sscanf(line.c_str() + std::string(species).size(),
                              ": n %d, mean %lf, sigma %lf, slope %lf +- %lf per %*[A-Za-z], t %lf",
                              &n, &mean, &sigma, &slope, &error, &t),
                  6)
            << line;
        // n must match exactly as text. Three-decimal values get 0.0005, half a last printed
        // digit, and slopes and their errors a relative 0.6 per cent.
        EXPECT_EQ(values.at(key + "n").first, std::to_string(n)) << line;
        EXPECT_NEAR(number(values.at(key + "mean").first), mean, 0.0005) << line;
        EXPECT_NEAR(number(values.at(key + "sigma").first), sigma, 0.0005) << line;
        EXPECT_NEAR(number(values.at(key + "slope").first), slope, std::fabs(slope) * 0.006)
            << line;
        EXPECT_NEAR(number(values.at(key + "slope").second), error, error * 0.006) << line;
        EXPECT_NEAR(number(values.at(key + "slope_t").first), t, 0.005) << line;
        // The reduced-width slope row exists only in mode w.
        EXPECT_EQ(values.count(key + "rw_slope"), std::string(mode) == "w" ? 1u : 0u) << line;
        if (std::string(mode) == "w") {
          double rw = 0, rw_error = 0;
          const std::size_t at = line.find("reduced-width slope ");
          ASSERT_NE(at, std::string::npos) << line;
          ASSERT_EQ(
              std::sscanf(line.c_str() + at, "reduced-width slope %lf +- %lf", &rw, &rw_error), 2);
          EXPECT_NEAR(number(values.at(key + "rw_slope").first), rw, std::fabs(rw) * 0.006);
          EXPECT_NEAR(number(values.at(key + "rw_slope").second), rw_error, rw_error * 0.006);
        }
      }
    }
    // Exactly two balance lines are expected: the first from before clipping, the second from
    // after.
    ASSERT_EQ(balances.size(), 2u) << r.err;
    for (const bool before : {true, false}) {
      double difference = 0, error = 0;
      ASSERT_EQ(std::sscanf(balances[before ? 0 : 1].c_str(), "Fe II - Fe I: %lf +- %lf",
                            &difference, &error),
                2);
      const auto& row =
          values.at(std::string("balance||") + (before ? "before" : "after") + "|feii_minus_fei");
      EXPECT_NEAR(number(row.first), difference, 0.0005);
      EXPECT_NEAR(number(row.second), error, 0.0005);
    }
    // One rejected row per "rejected:" line, in order, with its round and distance.
    std::vector<std::string> rejected_rows;
    for (const std::string& row : rows) {
      if (row.rfind("rejected,", 0) == 0) rejected_rows.push_back(row);
    }
    ASSERT_EQ(rejected_rows.size(), rejections.size()) << *csv << r.err;
    ASSERT_FALSE(rejections.empty());
    for (std::size_t i = 0; i < rejections.size(); ++i) {
      const auto f = split(rejected_rows[i], ',');
      ASSERT_EQ(f.size(), 11u) << rejected_rows[i];
      EXPECT_EQ(
          rejections[i].rfind("rejected: line " + f[6] + ", " + f[1] + ", " + f[7] + " A,", 0), 0u)
          << rejections[i] << " / " << rejected_rows[i];
      EXPECT_EQ(f[8], "clip");
      char tail[64];
      // The CSV distance is reprinted to two decimals, so its finer digits can be compared with
      // the two shown on standard error.
      std::snprintf(tail, sizeof tail, ", round %s, distance %.2f", f[9].c_str(), number(f[10]));
      EXPECT_TRUE(rejections[i].ends_with(tail)) << rejections[i] << " / " << rejected_rows[i];
    }
    // Modes w and c report zero carried lines.
    EXPECT_NE(csv->find("\ncounts,,,carried,0,\n"), std::string::npos);
  }
}

TEST(StatsFileEndToEnd, ModeIAgreesWithTheFilesItWrites) {
  ScratchDir dir;
  copy_sample(dir);
  // A reference name is given, and standard input answers "50" and then "g".
  const ProgramRun r = run_in(dir, {"HD123/SUN", "i", "--stats=i.csv"}, "50\ng");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto csv = ironsift_test::read_file(dir.file("i.csv"));
  const auto obs = ironsift_test::read_file(dir.file("HD123~SUN.obs"));
  const auto del = ironsift_test::read_file(dir.file("HD123.del"));
  ASSERT_TRUE(csv && obs && del);
  const std::vector<std::string> rows = lines_of(*csv);
  // clip_k is empty in mode i; a version row with the right prefix is compared with itself, and
  // any other row is compared with "" so that it fails.
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 6),
            (std::vector<std::string>{kHeader, "run,,,star,HD123,", "run,,,reference,SUN,",
                                      "run,,,mode,i,", "run,,,clip_k,,",
                                      rows[5].rfind("run,,,version,", 0) == 0 ? rows[5] : ""}));
  // A line's record (I4, F7.1, ...: its point at column 10); a line with more
  // than six measurements goes on over further records, which are left out.
  const auto line_records = [](const std::string& text) {
    std::vector<std::string> records;
    for (const std::string& line : lines_of(text)) {
      // The size test guards the column-10 read; line[4] != '.' is part of how the records are
      // picked.
      if (line.size() > 10 && line[9] == '.' && line[4] != '.') records.push_back(line);
    }
    return records;
  };
  const std::vector<std::string> kept = line_records(*obs), dropped = line_records(*del);
  const auto values = values_of(rows);
  // Rows with an empty species cover all lines: after clipping the count equals the kept records,
  // and before clipping it equals kept plus dropped.
  EXPECT_EQ(values.at("stats||after|n").first, std::to_string(kept.size()));
  EXPECT_EQ(values.at("stats||before|n").first, std::to_string(kept.size() + dropped.size()));
  // Each line of the deletion log, in order, with the reason its tag gives.
  std::vector<std::string> rejected_rows;
  std::map<std::string, int> reasons;
  for (const std::string& row : rows) {
    if (row.rfind("rejected,", 0) != 0) continue;
    rejected_rows.push_back(row);
    ++reasons[split(row, ',')[8]];
  }
  ASSERT_EQ(rejected_rows.size(), dropped.size());
  for (std::size_t i = 0; i < dropped.size(); ++i) {
    const auto f = split(rejected_rows[i], ',');
    // The first four columns of a deletion record hold its line number, which must match the row's
    // line field.
    EXPECT_EQ(std::stoi(dropped[i].substr(0, 4)), std::stoi(f[6])) << dropped[i];
    // The tag at column 51: ">" exceed, "#" no refs, "-" no width.
    const char tag = dropped[i].size() > 50 ? dropped[i][50] : ' ';
    const std::string expected_reason = tag == '#'   ? "no reference"
                                        : tag == '-' ? "no width"
                                                     : "threshold";
    EXPECT_NE(std::string("#->").find(tag), std::string::npos) << dropped[i];
    EXPECT_EQ(f[8], expected_reason) << dropped[i];
  }
  // The counts rows must equal the per-reason tallies of the rejected rows.
  EXPECT_NE(csv->find("counts,,,exceed," + std::to_string(reasons["threshold"]) + ",\n"),
            std::string::npos);
  EXPECT_NE(csv->find("counts,,,no_refs," + std::to_string(reasons["no reference"]) + ",\n"),
            std::string::npos);
  // The sample must include at least one line without a reference, so that reason is actually
  // exercised.
  EXPECT_GT(reasons["no reference"], 0);
}

TEST(StatsFileEndToEnd, NothingOnXAndAPathThatCannotBeWrittenIsRefusedFirst) {
  ScratchDir dir;
  copy_sample(dir);
  // Key "x" ends the run with status 0 and must leave no statistics file.
  const ProgramRun x = run_in(dir, {"HD123", "w", "--clip", "3", "--stats", "s.csv"}, "x");
  EXPECT_EQ(x.status, 0) << x.err;
  EXPECT_FALSE(ironsift_test::read_file(dir.file("s.csv")));
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    const char* err;
  };
  // The folder case expects "", which find always locates at 0, so only its status is checked.
  const std::vector<Case> cases = {
      {"a folder that does not exist",
       {"HD123", "w", "--clip", "3", "--stats", "no/such/s.csv"},
       2,
       "no/such/s.csv"},
      {"a folder", {"HD123", "i", "--stats", "."}, 2, ""},
      {"no file name",
       {"HD123", "w", "--stats"},
       2,
       "ironsift: --stats needs a file name after it (e.g. --stats HD123_w.csv). See ironsift "
       "--help.\n"},
      {"an empty file name",
       {"HD123", "w", "--stats="},
       2,
       "ironsift: --stats needs a file name after it (e.g. --stats HD123_w.csv). See ironsift "
       "--help.\n"},
      {"twice",
       {"HD123", "w", "--stats", "a.csv", "--stats", "b.csv"},
       2,
       "ironsift: --stats is given more than once. See ironsift --help.\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun r = run_in(dir, c.args, "50\ng");
    EXPECT_EQ(r.status, c.status) << c.what << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << r.err;
    // Every refusal must come before the update question and before HD123.obs is written.
    EXPECT_EQ(r.out.find("May I update"), std::string::npos) << c.what << r.out;
    EXPECT_FALSE(ironsift_test::read_file(dir.file("HD123.obs"))) << c.what;
  }
}

}  // namespace
