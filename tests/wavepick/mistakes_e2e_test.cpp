// The ordinary mistakes a new user makes with wavepick, one table: each row
// the line on standard error that must tell what to do, the status, and the
// files that must not appear or change. Then "wavepick --check" against a
// real run for the same arguments: the same accept or reject, the same
// report, and nothing written by the check.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "test_files.h"
#include "wavepick_run.h"

namespace wavepick_test {
namespace {

namespace fs = std::filesystem;

// Runs wavepick once for each row of a table of typical user mistakes. Each row checks the status,
// the first line on standard error, an optional further whole line, whether OUTPUT changed, and
// which files may not appear or must stay exactly as they were. mistake_rows builds the table from
// the fixture's VELKO path. WavepickMistakes exposes the fixture members the rows' setup lambdas
// touch and rebuilds the working directory and line list between rows, and snapshot records every
// entry below a folder for before-and-after comparison. The same table then drives --check: it
// must agree with a real run on accept or reject, print only lines the run prints in the same
// order, and leave the root untouched. A separate test keeps the console records of an out-of-grid
// model ahead of wavepick's own line.
bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// getline drops each newline and a trailing newline gives no empty last entry, so "a\nb\n" yields
// two lines; empty text yields none.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) lines.push_back(line);
  return lines;
}

// True when every line of part appears in whole, in the same order, in whole.
bool in_order_within(const std::string& part, const std::string& whole) {
  // The scan is greedy: each line of part is matched at the first equal line at or after the
  // previous match. For example, part "b\nd" in "a\nb\nc\nd" matches at index 1, then 3, and is
  // within, while "d\nb" is not. An empty part is always within.
  const std::vector<std::string> all = lines_of(whole);
  std::size_t at = 0;
  for (const std::string& line : lines_of(part)) {
    while (at < all.size() && all[at] != line) ++at;
    if (at == all.size()) return false;
    // Stepping past the match means a repeated line in part needs as many copies in whole.
    ++at;
  }
  return true;
}

// Every file below dir with its content, to see that nothing changed.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  // Keys are paths relative to dir, so two snapshots of one folder compare entry by entry. Links
  // are recorded by their target and are not followed, so a dangling or retargeted link shows as a
  // change. A directory shows as "(dir)", so even an added empty folder differs.
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string key = fs::relative(entry.path(), dir).string();
    if (entry.is_symlink()) {
      files[key] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      // A regular file that cannot be read is recorded as "?" rather than stopping the snapshot.
      files[key] = test_files::read_file(entry.path().string()).value_or("?");
    } else {
      files[key] = "(dir)";
    }
  }
  return files;
}

// The using-declarations make inherited fixture members public, so the setup lambdas in the table,
// which receive the fixture by reference, can write files and set VELKO.
class WavepickMistakes : public WavepickRun {
 public:
  // For the rows' set-up steps.
  using WavepickRun::environment_;
  using WavepickRun::root_;
  using WavepickRun::velko_;
  using WavepickRun::work_;
  using WavepickRun::write_gf;
  using WavepickRun::write_work_file;

 protected:
  // One 26.00 record and one 26.01 record in GF0510.10, so the range 5005 to 5020 used by most
  // rows finds a line of either code.
  void SetUp() override {
    WavepickRun::SetUp();
    write_gf("GF0510.10",
             {gf_record(501.0, 1.0, "26.00", 0, 100), gf_record(502.0, 1.0, "26.01", 0, 100)});
  }
  // A fresh working directory and line list for the next row.
  void reset() {
    // Wipes the working directory and the line list, then writes the slice again. Links, extra
    // slices or a removed slice from one row's setup therefore never reach the next, and clearing
    // environment_ drops any VELKO override.
    fs::remove_all(work_);
    fs::create_directories(work_);
    fs::remove_all(velko_ / "kbgfdos");
    fs::create_directories(velko_ / "kbgfdos");
    SetUpGf();
    environment_.clear();
  }
  // Writes the same slice as SetUp, so every row starts from the same line list.
  void SetUpGf() {
    write_gf("GF0510.10",
             {gf_record(501.0, 1.0, "26.00", 0, 100), gf_record(502.0, 1.0, "26.01", 0, 100)});
  }
};

// The OUTPUT of most rows; the no-selection message names it.
const std::string kSel = "o.sel";
const std::string kGoodSelection = "a good selection of an earlier run\n";  // o.sel before each row

// Rows are written with aggregate initialisation in field order. later_err_line has a default, so
// most rows end at files_unchanged.
struct Row {
  std::string name;
  std::vector<std::string> arguments;
  std::function<void(WavepickMistakes&)> setup;  // may be empty
  int status;
  std::string first_err_line;  // the first line on standard error; empty: nothing there
  bool output_changed;         // o.sel no longer holds the earlier selection
  std::vector<std::string> must_not_appear;  // in the working directory
  bool files_unchanged;             // the working directory and line list exactly as before
  std::string later_err_line = {};  // a further whole line standard error must hold
};

// XI 1.2, ABUND 7.5 and EWMIN 0 raise no hint, so only the range, code, model and OUTPUT vary
// between rows built with it.
std::vector<std::string> args(const std::string& w1, const std::string& w2, const std::string& code,
                              const std::string& model, const std::string& output = kSel) {
  return {w1, w2, code, model, "1.2", "7.5", "0", output};
}

// The arguments of a good run with XI, ABUND and EWMIN as given.
std::vector<std::string> values(const std::string& xi, const std::string& abund,
                                const std::string& ewmin) {
  // The range 5005 to 5020 with code 26 finds a line in the slice SetUp writes. A row that only
  // raises a hint therefore still runs to a selection and changes OUTPUT.
  return {"5005", "5020", "26", kModel, xi, abund, ewmin, kSel};
}

// The closing line when nothing is selected; rows give it as later_err_line to show that OUTPUT
// was kept.
const std::string kOutputLeft = "wavepick: no line is selected; o.sel is left as it was";

// Several messages hold absolute paths, so they are built from velko: the line-list folder, a
// sibling "velk" for the misspelled VELKO, and the sibling "work" folder. The rows are used by two
// tests, so setup lambdas act only through the fixture they are handed.
std::vector<Row> mistake_rows(const fs::path& velko) {
  const std::string gf_dir = (velko / "kbgfdos").string();
  const std::string velk_report = "Fatal error: open failure, unit 11, file " +
                                  (velko.parent_path() / "velk").string() + "/kbgfdos/GF0510.10";
  const std::string work = (velko.parent_path() / "work").string();
  // The shared wording of an OUTPUT clash; each row supplies the part that says what OUTPUT names,
  // such as "\"lines.tmp\" is the working file lines.tmp".
  auto outside = [](const std::string& what) {
    return "wavepick: OUTPUT " + what +
           ", which the selection would overwrite: give OUTPUT another name; nothing was run";
  };
  // Too few arguments stop with status 2 before anything runs, so files_unchanged holds and the
  // usage line may follow. Arguments after the eighth only warn, and the run goes on to status 0
  // and a new selection.
  return {
      // The count of arguments.
      {"three arguments",
       {"5000", "5050", "26.00"},
       {},
       2,
       "wavepick: needs 8 arguments, got 3",
       false,
       {"lines.tmp"},
       true},
      {"no argument", {}, {}, 2, "wavepick: needs 8 arguments, got 0", false, {"lines.tmp"}, true},
      {"usage after the count",
       {"5000"},
       {},
       2,
       "wavepick: needs 8 arguments, got 1",
       false,
       {"lines.tmp"},
       true,
       "Usage: wavepick W1 W2 CODE MODEL XI ABUND EWMIN OUTPUT"},
      {"arguments after the eighth",
       {"5005", "5020", "26", kModel, "1.2", "7.5", "0", kSel, "x", "y"},
       {},
       0,
       "wavepick: warning: the run takes 8 arguments; what follows OUTPUT is ignored: \"x\" \"y\"",
       true,
       {},
       false},
      // A range or a code that selects no line: width is not run, OUTPUT kept.
      {"range in nm",
       args("500", "505", "26", kModel),
       {},
       3,
       "wavepick: no candidate line: no gf slice for the range from 500.000 to 505.000 \u00c5 "
       "exists under " +
           gf_dir + " (looked for GF0050.10 to GF0060.10)",
       false,
       {"winput.in", "ewtemp.csv"},
       false,
       "wavepick: W1 and W2 are in \u00e5ngstr\u00f6m: 5000 \u00c5 is 500 nm"},
      {"range holding no line",
       args("5050", "5060", "26", kModel),
       {},
       3,
       "wavepick: no candidate line: the gf slices GF0510.10 under " + gf_dir +
           " hold no line from 5050.000 to 5060.000 \u00c5",
       false,
       {"winput.in", "ewtemp.csv"},
       false,
       kOutputLeft},
      {"range reversed",
       args("5020", "5005", "26", kModel),
       {},
       3,
       "wavepick: no candidate line: the range is reversed (W1 5020.000 is above W2 5005.000)",
       false,
       {"winput.in"},
       false,
       kOutputLeft},
      {"code with no line in the range",
       args("5005", "5015", "26.01", kModel),
       {},
       3,
       "wavepick: no candidate line: none of the lines from 5005.000 to 5015.000 \u00c5 in "
       "GF0510.10 under " +
           gf_dir + " has the species code 26.01",
       false,
       {"winput.in"},
       false,
       kOutputLeft},
      {"code 26.1",
       args("5005", "5020", "26.1", kModel),
       {},
       3,
       "wavepick: CODE 26.1 is neither 26.00 (Fe I) nor 26.01 (Fe II): did you mean 26.01?",
       false,
       {"winput.in"},
       false,
       kOutputLeft},
      {"code 25.99",
       args("5005", "5020", "25.99", kModel),
       {},
       3,
       "wavepick: CODE 25.99 is neither 26.00 (Fe I) nor 26.01 (Fe II): did you mean 26.00?",
       false,
       {"winput.in"},
       false,
       kOutputLeft},
      {"code without its point",
       args("5005", "5020", "2601", kModel),
       {},
       3,
       "wavepick: CODE 2601 is neither 26.00 (Fe I) nor 26.01 (Fe II): did you mean 26.01?",
       false,
       {"winput.in"},
       false,
       kOutputLeft},
      // Values in another unit or scale: a hint, and the run goes on.
      {"ABUND as [Fe/H]",
       values("1.2", "-0.5", "0"),
       {},
       0,
       "wavepick: ABUND is log \u03b5(Fe), about 7.5 for the Sun: [Fe/H] = -0.5 is 7.0",
       true,
       {},
       false},
      {"ABUND as [Fe/H] with two places",
       values("1.2", "+0.25", "0"),
       {},
       0,
       "wavepick: ABUND is log \u03b5(Fe), about 7.5 for the Sun: [Fe/H] = +0.25 is 7.75",
       true,
       {},
       false},
      {"XI in m/s", values("1200", "7.5", "0"), {}, 0, "wavepick: XI is in km/s", true, {}, false},
      {"EWMIN in angstrom",
       values("1.2", "7.5", "0.010"),
       {},
       0,
       "wavepick: EWMIN is in m\u00c5",
       true,
       {},
       false},
      {"EWMIN 0 keeps every line", values("1.2", "7.5", "0"), {}, 0, "", true, {}, false},
      {"values at their limits", values("10", "3", "0.5"), {}, 0, "", true, {}, false},
      // The model.
      {"model below the grid",
       args("5005", "5020", "26", "t02000g444x+020m0"),
       {},
       1,
       "wavepick: model t02000g444x+020m0 is outside the model grid: the t field (Teff in K) 2000 "
       "is outside 3500 to 50000; give a name inside the grid, or the file name of a model that "
       "exists",
       false,
       {"t02000g444x+020m0", "winput.in"},
       false},
      {"two fields outside",
       args("5005", "5020", "26", "t02000g600x+020m2"),
       {},
       1,
       "wavepick: model t02000g600x+020m2 is outside the model grid: the t field (Teff in K) 2000 "
       "is outside 3500 to 50000, the g field (log g times 100) 600 is outside 0 to 500, the m "
       "field 2 is outside 0 to 1; give a name inside the grid, or the file name of a model that "
       "exists",
       false,
       {"t02000g600x+020m2", "winput.in"},
       false},
      {"field not a number",
       args("5005", "5020", "26", "t057a0g444x+000m0"),
       {},
       1,
       "wavepick: model t057a0g444x+000m0 is outside the model grid: the t field (Teff in K) "
       "\"057a0\" is not a whole number; give a name inside the grid, or the file name of a model "
       "that exists",
       false,
       {"winput.in"},
       false},
      {"model not there, not of the grid form",
       args("5005", "5020", "26", "mymodel.dat"),
       {},
       1,
       "wavepick: model file \"mymodel.dat\" does not exist, and its name is not of the grid form "
       "t05750g444x+020m0 that the model programs make: give the file name of an existing model, "
       "or a grid name",
       false,
       {"mymodel.dat", "winput.in", "ewtemp.csv"},
       false,
       kOutputLeft},
      // VELKO.
      {"VELKO misspelled",
       args("5005", "5020", "26", kModel),
       [](WavepickMistakes& t) { t.environment_["VELKO"] = (t.root_ / "velk").string(); },
       2,
       velk_report,
       false,
       {"winput.in"},
       true,
       "  VELKO is \"" + (velko.parent_path() / "velk").string() +
           "\", a folder that cannot be used (No such file or directory): set VELKO to the "
           "suite's home directory, the one with kbgfdos/ and exefiles/"},
      {"VELKO a file",
       args("5005", "5020", "26", kModel),
       [](WavepickMistakes& t) {
         // A regular file given as VELKO: the slice path below it cannot open, and the hint
         // reports Not a directory.
         t.write_work_file("home", "x\n");
         t.environment_["VELKO"] = (t.work_ / "home").string();
       },
       2,
       "Fatal error: open failure, unit 11, file " + work + "/home/kbgfdos/GF0510.10",
       false,
       {},
       true,
       "  VELKO is \"" + work +
           "/home\", a folder that cannot be used (Not a directory): set "
           "VELKO to the suite's home directory, the one with kbgfdos/ and exefiles/"},
      {"VELKO without kbgfdos",
       args("5005", "5020", "26", kModel),
       [](WavepickMistakes& t) { t.environment_["VELKO"] = t.work_.string(); },
       2,
       "Fatal error: open failure, unit 11, file " + work + "/kbgfdos/GF0510.10",
       false,
       {},
       true,
       "  VELKO is \"" + work + "\", but its line-list folder " + work +
           "/kbgfdos cannot be used (No such file or directory): the line list GF0010.10 ... "
           "GFEND.10 must be in kbgfdos/ below the suite's home directory"},
      {"a slice of the range missing",
       args("4995", "5150", "26", kModel),
       [](WavepickMistakes& t) {
         // The range 4995 to 5150 takes GF0500.10, GF0510.10 and GF0520.10. With the middle slice
         // removed, the run warns about it and still selects from the other two, ending with
         // status 0.
         t.write_gf("GF0500.10", {gf_record(499.9, 1.0, "26.00", 0, 100)});
         t.write_gf("GF0520.10", {gf_record(511.0, 1.0, "26.00", 0, 100)});
         std::filesystem::remove(t.velko_ / "kbgfdos" / "GF0510.10");
       },
       0,
       "wavepick: warning: the gf slice GF0510.10 of the range from 4995.000 to 5150.000 \u00c5 "
       "not found under " +
           gf_dir +
           ": the lines there are missing from the line set; check the "
           "line list",
       true,
       {},
       false},
      // OUTPUT over a file the run reads or works with.
      {"OUTPUT is the model",
       args("5005", "5020", "26", "plain.mod", "plain.mod"),
       [](WavepickMistakes& t) { t.write_work_file("plain.mod", "TEFF 5750\n"); },
       2,
       outside("\"plain.mod\" is the model file plain.mod"),
       false,
       {"lines.tmp", "winput.in"},
       true},
      {"OUTPUT links to the model",
       args("5005", "5020", "26", "plain.mod", "sel"),
       [](WavepickMistakes& t) {
         // The link target is relative, so it resolves inside the working directory to the model,
         // and the clash must be found through the link.
         t.write_work_file("plain.mod", "TEFF 5750\n");
         std::filesystem::create_symlink("plain.mod", t.work_ / "sel");
       },
       2,
       outside("\"sel\" is the model file plain.mod"),
       false,
       {"lines.tmp"},
       true},
      {"OUTPUT is a hard link to the model",
       args("5005", "5020", "26", "plain.mod", "sel"),
       [](WavepickMistakes& t) {
         // A hard link is the model file under another name, so the clash must be found with
         // neither the name nor a link pointing at the model.
         t.write_work_file("plain.mod", "TEFF 5750\n");
         std::filesystem::create_hard_link(t.work_ / "plain.mod", t.work_ / "sel");
       },
       2,
       outside("\"sel\" is the model file plain.mod"),
       false,
       {"lines.tmp"},
       true},
      {"OUTPUT is a grid model still to be made",
       args("5005", "5020", "26", kModel, "./" + kModel),
       {},
       2,
       outside("\"./" + kModel + "\" is the model file " + kModel),
       false,
       {"lines.tmp", kModel},
       true},
      {"OUTPUT is lines.tmp",
       args("5005", "5020", "26", kModel, "lines.tmp"),
       {},
       2,
       outside("\"lines.tmp\" is the working file lines.tmp"),
       false,
       {"lines.tmp", kModel},
       true},
      {"OUTPUT is ./ewtemp.csv",
       args("5005", "5020", "26", kModel, "./ewtemp.csv"),
       {},
       2,
       outside("\"./ewtemp.csv\" is the working file ewtemp.csv"),
       false,
       {"lines.tmp"},
       true},
      {"OUTPUT is winput.in, through a dangling link",
       args("5005", "5020", "26", kModel, "sel"),
       [](WavepickMistakes& t) { std::filesystem::create_symlink("winput.in", t.work_ / "sel"); },
       2,
       outside("\"sel\" is the working file winput.in"),
       false,
       {"winput.in"},
       true},
      {"OUTPUT is widfiles.lst",
       args("5005", "5020", "26", kModel, "widfiles.lst"),
       {},
       2,
       outside("\"widfiles.lst\" is the working file widfiles.lst"),
       false,
       {"widfiles.lst"},
       true},
      {"OUTPUT is a gf slice",
       args("5005", "5020", "26", kModel, gf_dir + "/GF0510.10"),
       {},
       2,
       outside("\"" + gf_dir + "/GF0510.10\" is the gf slice " + gf_dir +
               "/GF0510.10 of the line list"),
       false,
       {"lines.tmp"},
       true},
      {"OUTPUT is a gf slice not yet there",
       args("5005", "5020", "26", kModel, gf_dir + "/GF0900.10"),
       {},
       2,
       outside("\"" + gf_dir + "/GF0900.10\" is the gf slice " + gf_dir +
               "/GF0900.10 of the line list"),
       false,
       {"lines.tmp"},
       true},
      {"OUTPUT a link into the line list",
       args("5005", "5020", "26", kModel, "sel"),
       [](WavepickMistakes& t) {
         // Only GF0510.10 is written by reset(), so this link into the line list dangles, yet its
         // target is still refused as a gf slice.
         std::filesystem::create_symlink(t.velko_ / "kbgfdos" / "GFEND.10", t.work_ / "sel");
       },
       2,
       outside("\"sel\" is the gf slice " + gf_dir + "/GFEND.10 of the line list"),
       false,
       {"lines.tmp"},
       true},
      {"OUTPUT through a folder linked to the line list",
       args("5005", "5020", "26", kModel, "list/GF0500.10"),
       [](WavepickMistakes& t) {
         // The OUTPUT path passes through a linked folder into the line list; GF0500.10 is not
         // there, and the name is still refused.
         std::filesystem::create_directory_symlink(t.velko_ / "kbgfdos", t.work_ / "list");
       },
       2,
       outside("\"list/GF0500.10\" is the gf slice " + gf_dir + "/GF0500.10 of the line list"),
       false,
       {"lines.tmp"},
       true},
      {"OUTPUT a hard link to a slice outside the range",
       args("5005", "5020", "26", kModel, "sel"),
       [](WavepickMistakes& t) {
         // GF0900.10 lies outside 5005 to 5020, so it is no slice this run reads, yet writing over
         // it through a hard link is still refused.
         t.write_gf("GF0900.10", {gf_record(899.0, 1.0, "26.00", 0, 100)});
         std::filesystem::create_hard_link(t.velko_ / "kbgfdos" / "GF0900.10", t.work_ / "sel");
       },
       2,
       outside("\"sel\" is the gf slice " + gf_dir + "/GF0900.10 of the line list"),
       false,
       {"lines.tmp"},
       true},
  };
}

// Each row starts from reset() and the earlier selection in o.sel, then runs its setup. Both
// folders are snapshotted after setup, so files the setup made do not count as the run's doing.
TEST_F(WavepickMistakes, EachMistakeSaysWhatToDo) {
  for (const Row& row : mistake_rows(velko_)) {
    SCOPED_TRACE(row.name);
    reset();
    write_work_file(kSel, kGoodSelection);
    if (row.setup) row.setup(*this);
    const auto before_work = snapshot(work_);
    const auto before_list = snapshot(velko_ / "kbgfdos");
    const RunOutcome output = run(row.arguments);
    EXPECT_EQ(output.status, row.status) << output.err;
    const std::vector<std::string> err_lines = lines_of(output.err);
    // Only the first line is compared exactly; an empty first_err_line demands an empty standard
    // error.
    EXPECT_EQ(err_lines.empty() ? std::string() : err_lines.front(), row.first_err_line)
        << output.err;
    if (!row.later_err_line.empty()) {
      // The newline before both strings lets a match at the very start count, and makes the line
      // match whole rather than as the tail of a longer line.
      EXPECT_TRUE(contains("\n" + output.err, "\n" + row.later_err_line + "\n")) << output.err;
    }
    // True exactly when the run wrote OUTPUT, which must match the row's output_changed.
    EXPECT_EQ(read_work_file(kSel) != kGoodSelection, row.output_changed) << read_work_file(kSel);
    for (const std::string& name : row.must_not_appear) {
      // A name fails only if it exists after the run and was absent before. symlink_status makes a
      // dangling link left by the run count as present.
      EXPECT_FALSE(fs::exists(fs::symlink_status(work_ / name)) && !before_work.contains(name))
          << name;
    }
    // Rows that stop before any stage must leave every file and link exactly as it was.
    if (row.files_unchanged) {
      EXPECT_EQ(snapshot(work_), before_work);
    }
    EXPECT_EQ(snapshot(velko_ / "kbgfdos"), before_list);  // the line list is never written
  }
}

// The two console records of a name outside the grid stay as they are, and
// come before the added line.
TEST_F(WavepickMistakes, OutsideGridKeepsItsConsoleRecords) {
  // The g field 501 is just above its limit of 500. The model program's two console records, as
  // tail(output, 2) gives them, must stay verbatim, and standard error must be exactly wavepick's
  // one added line.
  const RunOutcome output = run(args("5005", "5020", "26", "t05750g501x+000m0"));
  EXPECT_EQ(output.status, 1);
  EXPECT_EQ(tail(output, 2),
            (std::vector<std::string>{" idumt,idumg,idumx,idumm: 5750 501 -999 -999",
                                      " Sorry, specified model parameters unsupported!"}));
  EXPECT_EQ(output.err,
            "wavepick: model t05750g501x+000m0 is outside the model grid: the g field (log g "
            "times 100) 501 is outside 0 to 500; give a name inside the grid, or the file name "
            "of a model that exists\n");
}

// --check against a real run: the rows above and some that pass.
TEST_F(WavepickMistakes, CheckAgreesWithARealRun) {
  // The same table as the mistakes test, with rows added below that pass or fail in other ways.
  std::vector<Row> rows = mistake_rows(velko_);
  // The check reads the slices of the range only up to their first line in
  // the range: a code that no line of the range has is found by the run.
  std::erase_if(rows, [](const Row& row) { return row.name == "code with no line in the range"; });
  // Good runs must pass both. Ranges below 0 fail the run with status 1 and a non-numeric W2 with
  // 2, and their empty first_err_line leaves only agreement with the run to check.
  rows.push_back({"a good run", args("5005", "5020", "26", kModel), {}, 0, "", false, {}, false});
  rows.push_back({"a good run, model there",
                  args("5005", "5020", "26.01", "plain.mod"),
                  [](WavepickMistakes& t) { t.write_work_file("plain.mod", "TEFF 5750\n"); },
                  0,
                  "",
                  false,
                  {},
                  false});
  rows.push_back(
      {"range start below 0", args("-5", "5020", "26", kModel), {}, 1, "", false, {}, false});
  rows.push_back(
      {"range end below 0", args("5005", "-2", "26", kModel), {}, 1, "", false, {}, false});
  rows.push_back({"not a number", args("5005", "x", "26", kModel), {}, 2, "", false, {}, false});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    reset();
    if (row.setup) row.setup(*this);
    // The root covers both the working directory and the VELKO tree, so any file the check writes
    // or removes shows.
    const auto before = snapshot(root_);
    std::vector<std::string> check_arguments = {"--check"};
    // --check goes in front of the same eight or more arguments the real run gets.
    check_arguments.insert(check_arguments.end(), row.arguments.begin(), row.arguments.end());
    const RunOutcome check = run(check_arguments);
    EXPECT_EQ(snapshot(root_), before) << "--check wrote or removed a file";
    // The real run starts from the same state, since the check has just been shown to write
    // nothing.
    const RunOutcome real = run(row.arguments);
    // A run that raises nothing passes the check; anything a run would
    // report, also a warning after which it goes on, is a reject with 2.
    const bool run_raised = real.status != 0 || !real.err.empty();
    // A warning row such as ABUND as [Fe/H], where the run ends with 0 but writes a hint, must
    // make the check return 2.
    EXPECT_EQ(check.status, run_raised ? 2 : 0) << check.err << "\n--- run:\n" << real.err;
    EXPECT_EQ(real.status, row.status) << real.err;
    // The same report: what the check says, the run says too, in order.
    EXPECT_TRUE(in_order_within(check.err, real.err)) << check.err << "\n--- run:\n" << real.err;
    EXPECT_TRUE(in_order_within(check.out, real.out)) << check.out << "\n--- run:\n" << real.out;
    if (!row.first_err_line.empty()) {
      // The row's first line must also appear whole in the check's report, though not necessarily
      // first.
      EXPECT_TRUE(contains("\n" + check.err, "\n" + row.first_err_line + "\n")) << check.err;
    }
    if (run_raised) {
      // A run that raised something must be matched by a check that says something on one of its
      // streams.
      EXPECT_FALSE(check.err.empty() && check.out.empty());
    }
  }
}

}  // namespace
}  // namespace wavepick_test
