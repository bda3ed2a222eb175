// The ordinary mistakes a new user makes with ironsift, one table: each row
// the line on standard error that must say what to do, the status, and that
// no file appears or changes (no row answers "g").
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

struct Row {
  std::string name;
  std::vector<std::string> args;
  std::string input;     // the console answers
  std::string err_line;  // a whole line standard error must hold; empty: no line of ours
  int status;
  bool bare_folder = false;  // only params.dat in the folder
};

TEST(IronsiftMistakes, EachMistakeSaysWhatToDo) {
  const std::string usage = "Usage: ironsift STAR[/REFERENCE] MODE";
  const std::string where = " was looked for in ";
  const std::vector<Row> rows = {
      {"no argument", {}, "", usage, 1},
      {"no mode", {"HD123"}, "", usage, 1},
      {"arguments swapped", {"i", "HD123"}, "", usage, 1},
      {"upper-case mode", {"HD123", "W"}, "", usage, 1},
      {"mistyped star, plot mode", {"HD132", "w"}, "",
       "ironsift: star names with a .abd file in this folder, closest first: HD123, SUN", 1},
      {"star with its extension", {"HD123.abd", "w"}, "",
       "ironsift: HD123.abd.abd" + where + "@ and is not there; give the star name without "
       "extension: HD123",
       1},
      {"mistyped star, mode i", {"HD132", "i"}, "\nx",
       "Warning: HD132.wdt does not exist: the run goes on with no measured line", 0},
      {"mistyped star, where", {"HD132", "i"}, "\nx",
       "ironsift: HD132.wdt" + where + "@ and is not there; the star name is given without "
       "extension (STAR for STAR.abd and STAR.wdt)",
       0},
      {"mistyped reference", {"HD123/SUM", "i"}, "",
       "ironsift: star names with a .abd file in this folder, closest first: SUN, HD123", 1},
      {"no star files here", {"HD123", "c"}, "",
       "ironsift: no .abd file in this folder: run ironsift in the folder that holds the star's "
       "files",
       1, true},
      {"reference in a folder", {"HD123/refs/SUN", "i"}, "\ng",
       "ironsift: the reference name \"refs/SUN\" holds a \"/\": the line list would be named "
       "HD123~refs/SUN.obs, which cannot be made in this folder; run ironsift in the folder that "
       "holds refs/SUN.abd with the reference's bare name, or link it here (ln -s refs/SUN.abd .)",
       1},
      {"threshold in words", {"HD123", "i"}, "abc\nx",
       "ironsift: \"abc\" is not a number: no threshold; type the threshold in mA, e.g. 120, or "
       "just Enter for none",
       0},
      {"threshold with a decimal comma", {"HD123", "i"}, "1,2e2\nx",
       "ironsift: \"1,2e2\" was read as 1.0, the rest ignored; type one number in mA, e.g. 120",
       0},
      {"two thresholds", {"HD123", "i"}, "150 200\nx",
       "ironsift: \"150 200\" was read as 150.0, the rest ignored; type one number in mA, e.g. "
       "120",
       0},
      {"negative threshold", {"HD123", "i"}, "-5\nx", "ironsift: \"-5\" is 0 or below: no threshold",
       0},
      {"a plain threshold", {"HD123", "i"}, "120\nx", "", 0},
      {"no threshold", {"HD123", "i"}, "\nx", "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchDir dir;
    fs::copy_file(kExamples / "params.dat", dir.file("params.dat"));
    if (!row.bare_folder) {
      for (const char* name : {"HD123.wdt", "HD123.abd", "SUN.abd"}) {
        fs::copy_file(kExamples / name, dir.file(name));
      }
      fs::create_directory(dir.file("refs"));
      fs::copy_file(kExamples / "SUN.abd", dir.file("refs/SUN.abd"));
    }
    const auto before = snapshot(dir.path());
    const ProgramRun run = run_program_in(kIronsift, dir.path(), row.args, row.input);
    EXPECT_EQ(run.status, row.status) << run.err;
    std::string line = row.err_line;
    if (const std::size_t at = line.find('@'); at != std::string::npos) {
      line.replace(at, 1, fs::canonical(dir.path()).string());
    }
    if (line.empty()) {
      EXPECT_EQ(run.err.find("ironsift:"), std::string::npos) << run.err;
    } else {
      EXPECT_NE(("\n" + run.err).find("\n" + line + "\n"), std::string::npos) << run.err;
    }
    EXPECT_EQ(snapshot(dir.path()), before);  // no stray file, nothing changed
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
