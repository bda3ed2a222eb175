// The ordinary mistakes a new user makes with ironsift, one table: each row
// the status, the first line on standard error (which must say what is
// wrong), and whether the line list and log changed; most rows answer "g"
// where a question would come, so that a mistake that lets the run go on
// shows as a changed file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "run_support.h"

namespace ironsift_test {
namespace {

namespace fs = std::filesystem;

const std::string kIronsift = IRONSIFT_PATH;
const fs::path kExamples = IRONSIFT_EXAMPLES_DIR;

std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string key = fs::relative(entry.path(), dir).string();
    files[key] = entry.is_regular_file() ? read_file(entry.path().string()).value_or("?") : "(dir)";
  }
  return files;
}

// The folder a row runs in: the examples' params.dat, star and reference
// files, an old line list and log of HD123, and refs/SUN.abd; a row may take
// some of them away or give another params.dat.
enum class Folder { Full, OnlyParams, NoWdt, NoParams, Params200 };

struct Row {
  std::string name;
  std::vector<std::string> args;
  std::string input;  // the console answers
  int status;
  std::string first_line;      // the first line on standard error; empty: none at all
  std::string later_line;      // a further whole line it must hold; empty: none asked for
  bool files_changed = false;  // .obs or .del (only the row that answers "g" and may)
  Folder folder = Folder::Full;
};

void make_folder(const ScratchDir& dir, Folder folder) {
  if (folder == Folder::Params200) {
    write_file(dir.file("params.dat"), params_text({}, 200, 200));
  } else if (folder != Folder::NoParams) {
    fs::copy_file(kExamples / "params.dat", dir.file("params.dat"));
  }
  if (folder == Folder::OnlyParams) return;
  for (const char* name : {"HD123.abd", "SUN.abd"}) fs::copy_file(kExamples / name, dir.file(name));
  if (folder != Folder::NoWdt) fs::copy_file(kExamples / "HD123.wdt", dir.file("HD123.wdt"));
  write_file(dir.file("HD123.obs"), "old list\n");
  write_file(dir.file("HD123.del"), "old log\n");
  fs::create_directory(dir.file("refs"));
  fs::copy_file(kExamples / "SUN.abd", dir.file("refs/SUN.abd"));
}

TEST(IronsiftMistakes, EachMistakeSaysWhatToDo) {
  const std::string usage = "Usage: ironsift STAR[/REFERENCE] MODE";
  const std::string one_letter = "ironsift: the mode is one lower-case letter: i, w or c";
  const std::string where = " was looked for in ";
  const std::string given_bare =
      "; the star name is given without extension (STAR for STAR.abd "
      "and STAR.wdt)";
  const std::string no_wdt =
      "ironsift: HD123.wdt does not exist: there is no measured line to screen; nothing was "
      "written";
  const std::vector<Row> rows = {
      {"no argument", {}, "", 1, one_letter, usage},
      {"no mode", {"HD123"}, "", 1, one_letter, usage},
      {"arguments swapped", {"i", "HD123"}, "", 1, one_letter, usage},
      {"upper-case mode", {"HD123", "W"}, "", 1, one_letter, usage},
      {"a number after the mode",
       {"HD123", "w", "3"},
       "g\n",
       2,
       "ironsift: \"3\" after the mode is not an option ironsift knows",
       usage},
      {"a mistyped option",
       {"HD123", "w", "--clp", "3"},
       "g\n",
       2,
       "ironsift: the option \"--clp\" is not one ironsift knows",
       usage},
      {"a mistyped option before the names",
       {"--clp", "3", "HD123", "i"},
       "\ng\n",
       2,
       "ironsift: the option \"--clp\" is not one ironsift knows",
       usage},
      {"an option without its value",
       {"HD123", "w", "--stats"},
       "g\n",
       2,
       "ironsift: --stats needs a file name after it (e.g. --stats HD123_w.csv). See ironsift "
       "--help.",
       ""},
      {"mistyped star, plot mode",
       {"HD132", "w"},
       "",
       1,
       "ironsift: HD132.abd" + where + "@ and is not there" + given_bare,
       "ironsift: star names with a .abd file in this folder, closest first: HD123, SUN"},
      {"star with its extension",
       {"HD123.abd", "w"},
       "",
       1,
       "ironsift: HD123.abd.abd" + where +
           "@ and is not there; give the star name without "
           "extension: HD123",
       ""},
      {"mistyped star, mode i",
       {"HD132", "i"},
       "\ng\n",
       1,
       "ironsift: HD132.wdt does not exist: there is no measured line to screen; nothing was "
       "written",
       "ironsift: HD132.wdt" + where + "@ and is not there" + given_bare},
      {"a star whose .wdt is not here, mode i",
       {"HD123", "i"},
       "\ng\n",
       1,
       no_wdt,
       "ironsift: no .wdt file in this folder: run ironsift in the folder that holds the star's "
       "files",
       false,
       Folder::NoWdt},
      {"mistyped reference",
       {"HD123/SUM", "i"},
       "",
       1,
       "ironsift: SUM.abd" + where + "@ and is not there" + given_bare,
       "ironsift: star names with a .abd file in this folder, closest first: SUN, HD123"},
      {"no star files here",
       {"HD123", "c"},
       "",
       1,
       "ironsift: HD123.abd" + where + "@ and is not there" + given_bare,
       "ironsift: no .abd file in this folder: run ironsift in the folder that holds the star's "
       "files",
       false,
       Folder::OnlyParams},
      {"reference in a folder",
       {"HD123/refs/SUN", "i"},
       "\ng",
       1,
       "ironsift: the reference name \"refs/SUN\" holds a \"/\": the line list would be named "
       "HD123~refs/SUN.obs, which cannot be made in this folder; run ironsift in the folder that "
       "holds refs/SUN.abd with the reference's bare name, or link it here (ln -s refs/SUN.abd .)",
       ""},
      {"a line table of another length",
       {"HD123", "i"},
       "\ng\n",
       1,
       "ironsift: ./params.dat holds 200 lines where 330 are needed",
       "",
       false,
       Folder::Params200},
      {"no params.dat anywhere",
       {"HD123", "i"},
       "\ng\n",
       2,
       "ironsift: params.dat was found neither in the current directory (@) nor in MOD_DIR "
       "(MOD_DIR is not set)",
       "",
       false,
       Folder::NoParams},
      {"threshold in words",
       {"HD123", "i"},
       "abc\nx",
       0,
       "ironsift: \"abc\" is not a number: no threshold; type the threshold in mA, e.g. 120, or "
       "just Enter for none",
       ""},
      {"threshold with a decimal comma",
       {"HD123", "i"},
       "1,2e2\nx",
       0,
       "ironsift: \"1,2e2\" was read as 1.0, the rest ignored; type one number in mA, e.g. 120",
       ""},
      {"two thresholds",
       {"HD123", "i"},
       "150 200\nx",
       0,
       "ironsift: \"150 200\" was read as 150.0, the rest ignored; type one number in mA, e.g. "
       "120",
       ""},
      {"negative threshold",
       {"HD123", "i"},
       "-5\nx",
       0,
       "ironsift: \"-5\" is 0 or below: no threshold",
       ""},
      {"a plain threshold", {"HD123", "i"}, "120\nx", 0, "", ""},
      {"no threshold", {"HD123", "i"}, "\nx", 0, "", ""},
      // Not a mistake: the one row that answers "g" and may change the files.
      {"no threshold, go", {"HD123", "i"}, "\ng", 0, "", "", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchDir dir;
    make_folder(dir, row.folder);
    const auto before = snapshot(dir.path());
    const ProgramRun run = run_program_in(kIronsift, dir.path(), row.args, row.input);
    EXPECT_EQ(run.status, row.status) << run.err;
    const std::string folder = fs::canonical(dir.path()).string();
    const auto in_folder = [&folder](std::string line) {
      if (const std::size_t at = line.find('@'); at != std::string::npos)
        line.replace(at, 1, folder);
      return line;
    };
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), in_folder(row.first_line)) << run.err;
    if (!row.later_line.empty()) {
      EXPECT_NE(("\n" + run.err).find("\n" + in_folder(row.later_line) + "\n"), std::string::npos)
          << run.err;
    }
    const auto after = snapshot(dir.path());
    const auto content = [](const std::map<std::string, std::string>& files, const char* name) {
      const auto found = files.find(name);
      return found == files.end() ? std::string("(none)") : found->second;
    };
    const bool changed = content(after, "HD123.obs") != content(before, "HD123.obs") ||
                         content(after, "HD123.del") != content(before, "HD123.del");
    EXPECT_EQ(changed, row.files_changed);
    if (!row.files_changed) {
      EXPECT_EQ(after, before);  // no stray file, nothing changed
    }
  }
}

// The reference with a "/" is refused before the question: nothing is asked.
TEST(IronsiftMistakes, ReferenceInAFolderIsRefusedBeforeAnyQuestion) {
  ScratchDir dir;
  fs::copy_file(kExamples / "params.dat", dir.file("params.dat"));
  fs::copy_file(kExamples / "HD123.wdt", dir.file("HD123.wdt"));
  fs::create_directory(dir.file("refs"));
  fs::copy_file(kExamples / "SUN.abd", dir.file("refs/SUN.abd"));
  const ProgramRun run = run_program_in(kIronsift, dir.path(), {"HD123/refs/SUN", "i"}, "120\ng\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace ironsift_test
