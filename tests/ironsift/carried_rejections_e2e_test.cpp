// Screening that adds up: the lines that an earlier screening of the same
// ".abd" left out of the star's ".obs" start rejected, are not logged twice,
// and --all-lines starts from every line again.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "run_support.h"

namespace {

using ironsift_test::ProgramRun;
using ironsift_test::ScratchDir;

const std::string kIronsift = IRONSIFT_PATH;
// The graphics library's own leaks, for a sanitizer build (the picture device).
const std::string kLeakSuppressions = "suppressions=" GRAPHICS_LEAKS_SUPP ":print_suppressions=0";

// Builds one ".abd" record whose wavelength is 4500 plus the line number. For example, abd(1,
// "26.00", 40.0, 7.50, 0) gives "   1 26.00  4501.000  2.00 -1.000    40.0  7.500  0.000".
std::string abd(int line, const char* species, double width, double a1, double a2) {
  char text[100];
  std::snprintf(text, sizeof text, "%4d %s  45%02d.000  2.00 -1.000  %6.1f  %5.3f  %5.3f", line,
                species, line, width, a1, a2);
  return std::string(text) + "\n";
}

// Four Fe I lines and two Fe II lines.
const std::string kStar = "# carried\n" + abd(1, "26.00", 40.0, 7.50, 0) +
                          abd(2, "26.00", 50.0, 7.52, 0) + abd(3, "26.00", 60.0, 7.48, 0) +
                          abd(4, "26.00", 70.0, 7.51, 0) + abd(5, "26.01", 45.0, 0, 7.55) +
                          abd(6, "26.01", 55.0, 0, 7.56);

// The ".obs" record this program writes for a line of kStar.
std::string obs_record(int line, double width) {
  // The source record is rebuilt only so its first 12 characters, the line number and the species,
  // can locate the line in kStar. The width and abundances passed here need not match kStar.
  const std::string source =
      abd(line, line >= 5 ? "26.01" : "26.00", width, line >= 5 ? 0 : 7.5, 0);
  char head[16];
  std::snprintf(head, sizeof head, "%4d%7.1f ", line, width);
  return head + kStar.substr(kStar.find(source.substr(0, 12)) + 4, 29) + "\n";
}

void set_modified(const std::string& path, std::time_t when) {
  // Sets both the access and modification times to `when` whole seconds. A failing ASSERT returns
  // only from this helper.
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// SetUp fixes the ".abd" time at 1,700,000,000, the reference that each case's ".obs" time is
// newer or older than. run() uses the PNG picture device, unsets DISPLAY and passes the leak
// suppressions.
class CarriedRejections : public testing::Test {
 protected:
  void SetUp() override {
    ironsift_test::write_file(dir_.file("params.dat"), ironsift_test::params_text({}));
    ironsift_test::write_file(dir_.file("HD123.abd"), kStar);
    set_modified(dir_.file("HD123.abd"), 1'700'000'000);
  }
  ProgramRun run(std::vector<std::string> args, const std::string& keys) {
    return ironsift_test::run_program_in(kIronsift, dir_.path(), args, keys,
                                         {{"PGPLOT_DEV", "p.png/png"},
                                          {"DISPLAY", std::nullopt},
                                          {"LSAN_OPTIONS", kLeakSuppressions}});
  }
  std::string file(const std::string& name) { return dir_.file(name); }
  ScratchDir dir_;
};

TEST_F(CarriedRejections, WhenTheObsIsAnEarlierScreeningOfThisAbd) {
  // An earlier screening kept 1, 3, 4 and 6: it left out 2 and 5.
  const std::string earlier =
      obs_record(1, 40.0) + obs_record(3, 60.0) + obs_record(4, 70.0) + obs_record(6, 55.0);
  struct Case {
    const char* what;
    std::optional<std::string> obs;  // none: no ".obs"
    std::time_t obs_time;
    std::vector<std::string> extra_args;
    bool carried;
  };
  const std::time_t later = 1'700'000'100, sooner = 1'699'999'900;
  const std::vector<Case> cases = {
      {"a newer .obs of this .abd", earlier, later, {}, true},
      {"an older .obs", earlier, sooner, {}, false},
      {"no .obs", std::nullopt, later, {}, false},
      {"a .obs with a line the .abd lacks",
       earlier + "   9   12.0  26.00  4509.000  2.00 -1.000\n",
       later,
       {},
       false},
      {"a .obs whose record differs from the .abd's",
       obs_record(1, 40.0) + "   3   60.0  26.00  9999.000  2.00 -1.000\n",
       later,
       {},
       false},
      {"--all-lines starts from every line", earlier, later, {"--all-lines"}, false},
  };
  for (const Case& c : cases) {
    // Both files are removed before each case, so one case's output cannot feed the next.
    std::remove(file("HD123.obs").c_str());
    std::remove(file("HD123.del").c_str());
    if (c.obs) {
      ironsift_test::write_file(file("HD123.obs"), *c.obs);
      set_modified(file("HD123.obs"), c.obs_time);
    }
    std::vector<std::string> args = {"HD123", "w", "--stats", "s.csv"};
    args.insert(args.end(), c.extra_args.begin(), c.extra_args.end());
    const ProgramRun r = run(args, "g");
    ASSERT_EQ(r.status, 0) << c.what << r.err;
    const bool said =
        r.err.find("2 lines not in HD123.obs start rejected: 2, 5\n") != std::string::npos;
    EXPECT_EQ(said, c.carried) << c.what << r.err;
    // This second search makes sure no other "not in HD123.obs" message appears when nothing is
    // carried.
    EXPECT_EQ(r.err.find("not in HD123.obs") != std::string::npos, c.carried) << c.what << r.err;
    // Carried lines are listed as rejected and kept out of the new list,
    // but not logged again.
    EXPECT_NE(r.out.find(c.carried ? "( 2 lines will be rejected)" : "( 0 lines will be rejected)"),
              std::string::npos)
        << c.what << r.out;
    const auto obs = ironsift_test::read_file(file("HD123.obs"));
    ASSERT_TRUE(obs) << c.what;
    EXPECT_EQ(*obs == earlier, c.carried) << c.what << *obs;
    // Carried lines are not logged, so ".del" is absent or empty in every case.
    EXPECT_EQ(ironsift_test::read_file(file("HD123.del")).value_or(""), "") << c.what;
    const auto stats = ironsift_test::read_file(file("s.csv"));
    ASSERT_TRUE(stats) << c.what;
    EXPECT_NE(stats->find(c.carried ? "\ncounts,,,carried,2,\n" : "\ncounts,,,carried,0,\n"),
              std::string::npos)
        << c.what << *stats;
    EXPECT_EQ(stats->find("\nrejected,"), std::string::npos) << c.what << *stats;
    EXPECT_NE(stats->find(c.carried ? "stats,Fe I,before,n,3," : "stats,Fe I,before,n,4,"),
              std::string::npos)
        << c.what;
  }
}

TEST_F(CarriedRejections, ARerunLogsNothingTwice) {
  // First screening: --clip takes line 4 of a star with an outlier.
  const std::string star = "# rerun\n" + abd(1, "26.00", 40.0, 7.50, 0) +
                           abd(2, "26.00", 50.0, 7.52, 0) + abd(3, "26.00", 60.0, 7.48, 0) +
                           abd(4, "26.00", 70.0, 8.50, 0) + abd(7, "26.00", 30.0, 7.51, 0) +
                           abd(8, "26.00", 35.0, 7.49, 0);
  ironsift_test::write_file(file("HD123.abd"), star);
  set_modified(file("HD123.abd"), 1'700'000'000);
  for (int pass = 1; pass <= 3; ++pass) {
    const ProgramRun r = ironsift_test::run_program_in(
        kIronsift, dir_.path(), {"HD123", pass == 2 ? "c" : "w", "--clip", "3"}, "g",
        {{"PGPLOT_DEV", std::nullopt}, {"DISPLAY", std::nullopt}});
    ASSERT_EQ(r.status, 0) << pass << r.err;
    EXPECT_EQ(r.err.find("rejected: line 4,") != std::string::npos, pass == 1) << pass << r.err;
    EXPECT_EQ(r.err.find("1 line not in HD123.obs starts rejected: 4\n") != std::string::npos,
              pass > 1)
        << pass << r.err;
    const auto del = ironsift_test::read_file(file("HD123.del"));
    ASSERT_TRUE(del) << pass;
    EXPECT_EQ(std::count(del->begin(), del->end(), '\n'), 1) << pass << *del;
    const auto obs = ironsift_test::read_file(file("HD123.obs"));
    ASSERT_TRUE(obs) << pass;
    EXPECT_EQ(obs->find("   4 "), std::string::npos) << pass << *obs;
    // The next run must see the list as newer than the ".abd".
    set_modified(file("HD123.obs"), 1'700'000'100 + pass);
  }
}

}  // namespace
