// Run modes "w" and "c" end to end on a picture-file device, which has no
// cursor: the plot makes one pass and returns, and the run goes on to the
// listing and the update question.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "run_support.h"

namespace {

using ironsift_test::ProgramRun;
using ironsift_test::ScratchDir;

const std::string kIronsift = IRONSIFT_PATH;
// The summary of suppressions used would follow the program's own lines on
// standard error in a sanitizer build.
const std::string kLeakSuppressions = "suppressions=" GRAPHICS_LEAKS_SUPP ":print_suppressions=0";

std::string abd(int line, const char* species, double chi, double width, double a1, double a2) {
  char text[100];
  std::snprintf(text, sizeof text, "%4d %s  4500.000  %4.2f -1.000  %6.1f  %5.3f  %5.3f", line,
                species, chi, width, a1, a2);
  return std::string(text) + "\n";
}

// Three Fe I lines, one Fe II line, one titanium line.
std::string star_abd() {
  return "# line species wavelength chi loggf EW A(FeI) A(FeII)\n" +
         abd(11, "26.00", 3.65, 44.2, 7.486, 0.0) + abd(12, "26.01", 2.86, 87.3, 0.0, 7.660) +
         abd(13, "22.00", 1.00, 12.0, 4.9, 0.0) + abd(14, "26.00", 1.20, 33.2, 7.230, 0.0) +
         abd(15, "26.00", 4.20, 63.0, 7.555, 0.0);
}

class PlotModesEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    ironsift_test::write_file(dir_.file("params.dat"), ironsift_test::params_text({}));
  }
  // device: PGPLOT_DEV, or unset (the window) when nullopt; display: DISPLAY.
  ProgramRun run(const std::vector<std::string>& args, const std::string& keys,
                 const std::optional<std::string>& device,
                 const std::optional<std::string>& display = std::nullopt) {
    return ironsift_test::run_program_in(
        kIronsift, dir_.path(), args, keys,
        {{"PGPLOT_DEV", device}, {"DISPLAY", display}, {"LSAN_OPTIONS", kLeakSuppressions}});
  }
  std::string file(const std::string& name) { return dir_.file(name); }
  ScratchDir dir_;
};

bool is_png_of_at_least(const std::optional<std::string>& bytes, std::size_t size) {
  return bytes && bytes->size() >= size && bytes->compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 &&
         bytes->find("IEND") != std::string::npos;
}

TEST_F(PlotModesEndToEnd, FileDeviceWritesThePictureAndGoWritesAllLines) {
  for (const char* mode : {"w", "c"}) {
    ironsift_test::write_file(file("HD123.abd"), star_abd());
    const std::string picture = std::string("HD123_") + mode + ".png";
    const ProgramRun r = run({"HD123", mode}, "g", file(picture) + "/png");
    EXPECT_EQ(r.status, 0) << mode << r.err;
    EXPECT_NE(r.out.find(" You have escaped from the graphics mode...\n"
                         " List of manually rejected lines are as follows:\n"
                         "( 0 lines will be rejected)\n"
                         " May I update HD123.obs ?\n"
                         " GO->\"g\", redo->\"r\",stop -> \"x\"\n"
                         " file update finished !\n"),
              std::string::npos)
        << r.out;
    // Fe I lines first, then Fe II, each in file order; titanium nowhere.
    const auto obs = ironsift_test::read_file(file("HD123.obs"));
    ASSERT_TRUE(obs);
    EXPECT_EQ(obs->substr(0, 12), "  11   44.2 ");
    EXPECT_NE(obs->find("\n  14   33.2 "), std::string::npos);
    EXPECT_NE(obs->find("\n  12   87.3 "), std::string::npos);
    EXPECT_EQ(obs->find("  13 "), std::string::npos);
    EXPECT_EQ(ironsift_test::read_file(file("HD123.del")), std::string());
    // The picture is complete: closed once when the program ended.
    EXPECT_TRUE(is_png_of_at_least(ironsift_test::read_file(file(picture)), 5000)) << mode;
  }
}

TEST_F(PlotModesEndToEnd, RedoShowsThePlotAgainAndStopWritesNothing) {
  ironsift_test::write_file(file("HD123.abd"), star_abd());
  const ProgramRun r = run({"HD123", "w"}, "r\nQ\nx", file("redo.png") + "/png");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string heading = " You have escaped from the graphics mode...\n";
  const std::size_t first = r.out.find(heading);
  ASSERT_NE(first, std::string::npos) << r.out;
  const std::size_t again = r.out.find(" OK, then try again in the graphics window...\n");
  ASSERT_NE(again, std::string::npos);
  EXPECT_NE(r.out.find(heading, again), std::string::npos);
  EXPECT_NE(r.out.find(" Aborted and stopted!\n"), std::string::npos);
  EXPECT_FALSE(ironsift_test::read_file(file("HD123.obs")));
  EXPECT_FALSE(ironsift_test::read_file(file("HD123.del")));
  EXPECT_TRUE(is_png_of_at_least(ironsift_test::read_file(file("redo.png")), 5000));
}

TEST_F(PlotModesEndToEnd, DevicesAreVettedBeforeAnythingIsDrawnOrWritten) {
  // A picture file says where it went; a device that cannot be used stops the
  // run before the update question: status 1, one line naming the device (and
  // what to do), nothing written, and no line of the library's own.
  struct Case {
    const char* what;
    std::optional<std::string> device;
    std::optional<std::string> display;
    int status;
    std::string err;      // the whole of standard error after the statistics lines
    const char* picture;  // the picture file made in the star's folder
  };
  const std::string no_display_advice =
      ". Set DISPLAY to an X display for the plot window, or PGPLOT_DEV=file.png/png to draw "
      "the plot into a picture file. Nothing was written.\n";
  const std::vector<Case> cases = {
      {"picture file named", std::string("HD123_w.png/png"), std::nullopt, 0,
       "plot written to HD123_w.png\n", "HD123_w.png"},
      {"bare /png: the library's default name", std::string("/png"), std::nullopt, 0,
       "plot written to giza.png\n", "giza.png"},
      {"file name alone", std::string("pic.png"), std::nullopt, 0, "plot written to pic.png\n",
       "pic.png"},
      {"unknown device", std::string("/foo"), std::nullopt, 1,
       "ironsift: the graphics device \"/foo\" is not one the graphics library knows; the "
       "devices that work: /xw, /png, /svg, /eps, /pdf, /vpdf, /ps, /vps, /null (a picture file: "
       "PGPLOT_DEV=file.png/png). Nothing was written.\n",
       nullptr},
      {"DISPLAY unset", std::nullopt, std::nullopt, 1,
       "ironsift: cannot open the graphics device \"/xw\" (DISPLAY is not set)" + no_display_advice,
       nullptr},
      {"DISPLAY blank", std::string("/xw"), std::string("  "), 1,
       "ironsift: cannot open the graphics device \"/xw\" (DISPLAY is not set)" + no_display_advice,
       nullptr},
      {"DISPLAY without an X server", std::nullopt, std::string(":97"), 1,
       "ironsift: cannot open the graphics device \"/xw\": the X display \":97\" could not be "
       "opened (no X server reachable there). Run ironsift where that display can be reached, "
       "or set PGPLOT_DEV=file.png/png to draw the plot into a picture file. Nothing was "
       "written.\n",
       nullptr},
      {"folder missing", std::string("nodir/x.png/png"), std::nullopt, 1,
       "ironsift: cannot write the picture file \"nodir/x.png\" (No such file or directory). "
       "Nothing was written.\n",
       nullptr},
      {"folder read-only (also for root)", std::string("/proc/x.png/png"), std::nullopt, 1,
       "ironsift: cannot write the picture file \"/proc/x.png\"", nullptr},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    ironsift_test::write_file(dir.file("params.dat"), ironsift_test::params_text({}));
    ironsift_test::write_file(dir.file("HD123.abd"), star_abd());
    const ProgramRun r = ironsift_test::run_program_in(
        kIronsift, dir.path(), {"HD123", "w"}, "g",
        {{"PGPLOT_DEV", c.device}, {"DISPLAY", c.display}, {"LSAN_OPTIONS", kLeakSuppressions}});
    EXPECT_EQ(r.status, c.status) << c.what << r.err;
    EXPECT_EQ(r.err.find("%giza"), std::string::npos)
        << c.what << ": a line of the library's own: " << r.err;
    if (c.status == 0) {
      // The statistics lines, then where the picture went.
      const std::string tail = r.err.substr(r.err.rfind("Fe II - Fe I: "));
      EXPECT_EQ(tail.substr(tail.find('\n') + 1), c.err) << c.what;
      EXPECT_TRUE(ironsift_test::read_file(dir.file("HD123.obs"))) << c.what;
      EXPECT_TRUE(is_png_of_at_least(ironsift_test::read_file(dir.file(c.picture)), 5000))
          << c.what;
    } else {
      EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.what;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << r.err;
      EXPECT_EQ(r.out, "") << c.what;
      EXPECT_FALSE(ironsift_test::read_file(dir.file("HD123.obs"))) << c.what;
      EXPECT_FALSE(ironsift_test::read_file(dir.file("HD123.del"))) << c.what;
    }
  }
}

// ---- statistics on standard error -------------------------------------------

struct Parsed {
  int n = 0;
  double mean = 0, sigma = 0, slope = 0, error = 0;
  std::string unit;
};

// "Fe I: n 287, mean 7.512, sigma 0.101, slope -0.00123 +- 0.000410 per mA".
std::optional<Parsed> parse_statistics(const std::string& err, const std::string& species) {
  const std::size_t at = err.find(species + ": n ");
  if (at == std::string::npos) return std::nullopt;
  Parsed p;
  char unit[8] = {};
  const std::string line = err.substr(at, err.find('\n', at) - at);
  if (std::sscanf(line.c_str() + species.size(),
                  ": n %d, mean %lf, sigma %lf, slope %lf +- %lf per %7[A-Za-z]", &p.n, &p.mean,
                  &p.sigma, &p.slope, &p.error, unit) != 6) {
    return std::nullopt;
  }
  p.unit = unit;
  return p;
}

// The same statistics computed here from the raw sums (not the centred sums
// the program uses), from the sample star's ".abd".
Parsed by_raw_sums(const std::string& abd_text, const char* species, bool against_width) {
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
  std::size_t pos = 0;
  while (pos < abd_text.size()) {
    const std::size_t end = abd_text.find('\n', pos);
    const std::string record = abd_text.substr(pos, end - pos);
    pos = end == std::string::npos ? abd_text.size() : end + 1;
    if (record.empty() || record[0] == '#') continue;
    int line = 0;
    float code = 0, wavelength = 0, chi = 0, loggf = 0, width = 0, a1 = 0, a2 = 0;
    if (std::sscanf(record.c_str(), "%d %f %f %f %f %f %f %f", &line, &code, &wavelength, &chi,
                    &loggf, &width, &a1, &a2) != 8) {
      continue;
    }
    const bool fe2 = std::string(species) == "Fe II";
    if (code != (fe2 ? 26.01f : 26.00f)) continue;
    const double x = against_width ? width : chi;
    const double y = fe2 ? a2 : a1;
    n += 1;
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
    syy += y * y;
  }
  Parsed p;
  p.n = static_cast<int>(n);
  p.mean = sy / n;
  p.sigma = std::sqrt(syy / n - p.mean * p.mean);
  const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  const double intercept = (sy - slope * sx) / n;
  const double rss = syy - intercept * sy - slope * sxy;
  p.slope = slope;
  p.error = std::sqrt(rss / (n - 2) / (sxx - sx * sx / n));
  p.unit = against_width ? "mA" : "eV";
  return p;
}

TEST_F(PlotModesEndToEnd, SampleStarStatisticsInBothModes) {
  const auto sample = ironsift_test::read_file(std::string(EXAMPLES_DIR) + "/HD123.abd");
  ASSERT_TRUE(sample);
  ironsift_test::write_file(file("HD123.abd"), *sample);
  for (const char* mode : {"w", "c"}) {
    const ProgramRun r = run({"HD123", mode}, "x", file("s.png") + "/png");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* species : {"Fe I", "Fe II"}) {
      const auto shown = parse_statistics(r.err, species);
      ASSERT_TRUE(shown) << r.err;
      const Parsed expected = by_raw_sums(*sample, species, std::string(mode) == "w");
      EXPECT_EQ(shown->n, expected.n) << species;
      EXPECT_NEAR(shown->mean, expected.mean, 0.0005 + 1e-9) << species;
      EXPECT_NEAR(shown->sigma, expected.sigma, 0.0005 + 1e-6) << species;
      // Three significant digits.
      EXPECT_NEAR(shown->slope, expected.slope, std::fabs(expected.slope) * 0.006) << species;
      EXPECT_NEAR(shown->error, expected.error, expected.error * 0.006) << species;
      EXPECT_EQ(shown->unit, expected.unit);
    }
  }
}

TEST_F(PlotModesEndToEnd, ThePictureIsTheSameWhateverFontsTheMachineHas) {
  // The URW fonts (fonts-urw-base35, brought by ghostscript and many desktops)
  // would stand in for the library's default face; the picture drawn with
  // them installed must be byte for byte the one drawn with them hidden.
  const char* const kUrwFolders[] = {"/usr/share/fonts/opentype/urw-base35",
                                     "/usr/share/fonts/type1/urw-base35",
                                     "/usr/share/fonts/X11/Type1"};
  if (!ironsift_test::read_file(std::string(kUrwFolders[0]) + "/NimbusRoman-Regular.otf")) {
    GTEST_SKIP() << "the URW fonts are not installed (scripts/install-deps installs "
                    "fonts-urw-base35)";
  }
  std::string rejected;
  for (const char* folder : kUrwFolders) rejected += "<glob>" + std::string(folder) + "/*</glob>";
  ironsift_test::write_file(
      file("no-urw.conf"),
      "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
      "<include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
      "<selectfont><rejectfont>" +
          rejected + "</rejectfont></selectfont>\n</fontconfig>\n");
  const auto sample = ironsift_test::read_file(std::string(EXAMPLES_DIR) + "/HD123.abd");
  ASSERT_TRUE(sample);
  ironsift_test::write_file(file("HD123.abd"), *sample);
  for (const char* mode : {"w", "c"}) {
    std::vector<std::optional<std::string>> pictures;
    for (const bool hidden : {false, true}) {
      const std::string name = std::string(hidden ? "hidden_" : "installed_") + mode + ".png";
      const ProgramRun r = ironsift_test::run_program_in(
          kIronsift, dir_.path(), {"HD123", mode}, "x",
          {{"PGPLOT_DEV", file(name) + "/png"},
           {"DISPLAY", std::nullopt},
           {"FONTCONFIG_FILE", hidden ? std::optional(file("no-urw.conf")) : std::nullopt},
           {"LSAN_OPTIONS", kLeakSuppressions}});
      ASSERT_EQ(r.status, 0) << r.err;
      pictures.push_back(ironsift_test::read_file(file(name)));
      ASSERT_TRUE(is_png_of_at_least(pictures.back(), 5000)) << name;
    }
    EXPECT_TRUE(pictures[0] == pictures[1]) << "mode " << mode;
  }
}

// ---- --clip ------------------------------------------------------------------

TEST_F(PlotModesEndToEnd, ClipWithoutAWindow) {
  // Fe I: five lines near 7.5 and line 16 at 7.0. Fe II: five lines near 7.65
  // (0.15 dex above Fe I, as a surface gravity that is off puts them) and
  // line 23 at 8.3. Each species is clipped about its own centre: 16 and 23
  // go, the Fe II offset stays.
  const std::string star =
      "# clip fixture\n" + abd(11, "26.00", 3.65, 44.2, 7.486, 0.0) +
      abd(12, "26.00", 1.20, 33.2, 7.512, 0.0) + abd(14, "26.00", 4.20, 63.0, 7.505, 0.0) +
      abd(15, "26.00", 2.20, 23.0, 7.495, 0.0) + abd(16, "26.00", 2.50, 53.0, 7.000, 0.0) +
      abd(18, "26.00", 3.10, 40.0, 7.490, 0.0) + abd(17, "26.01", 2.86, 87.3, 0.0, 7.650) +
      abd(19, "26.01", 2.81, 81.9, 0.0, 7.640) + abd(20, "26.01", 3.20, 41.5, 0.0, 7.660) +
      abd(21, "26.01", 3.22, 27.0, 0.0, 7.655) + abd(22, "26.01", 3.89, 52.2, 0.0, 7.645) +
      abd(23, "26.01", 2.89, 54.4, 0.0, 8.300);
  ironsift_test::write_file(file("HD123.abd"), star);
  // No PGPLOT_DEV and no display: no picture and no failure.
  const ProgramRun r = run({"HD123", "w", "--clip", "3"}, "g", std::nullopt);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string err = r.err;
  const std::size_t first = err.find("Fe I: n 6,");
  const std::size_t rejected16 = err.find(
      "rejected: line 16, Fe I, wavelength not in params.dat, "
      "W = 53.0 mA, A = 7.000, round 1, distance ");
  const std::size_t rejected23 = err.find(
      "rejected: line 23, Fe II, wavelength not in "
      "params.dat, W = 54.4 mA, A = 8.300, round 1, distance ");
  const std::size_t after = err.find("Fe I: n 5,");
  EXPECT_LT(first, rejected16) << err;
  EXPECT_LT(rejected16, rejected23) << err;
  EXPECT_LT(rejected23, after) << err;
  EXPECT_NE(err.find("Fe II: n 5, mean 7.650,", after), std::string::npos) << err;
  EXPECT_NE(err.find("Fe II - Fe I: 0.152 +- 0.", after), std::string::npos) << err;
  EXPECT_EQ(err.find("not clipped"), std::string::npos) << err;
  EXPECT_EQ(err.find("plot written"), std::string::npos);
  EXPECT_NE(r.out.find("( 2 lines will be rejected)\n"), std::string::npos) << r.out;
  const auto del = ironsift_test::read_file(file("HD123.del"));
  ASSERT_TRUE(del);
  EXPECT_EQ(*del, "  16  -53.0 " + abd(16, "26.00", 2.50, 53.0, 7.000, 0.0).substr(4, 29) +
                      "\n  23  -54.4 " + abd(23, "26.01", 2.89, 54.4, 0.0, 8.300).substr(4, 29) +
                      "\n");
  const auto obs = ironsift_test::read_file(file("HD123.obs"));
  ASSERT_TRUE(obs);
  EXPECT_EQ(std::count(obs->begin(), obs->end(), '\n'), 10);

  // A K that takes nearly every line says so; a species below 5 lines is left
  // alone and says so.
  std::remove(file("HD123.del").c_str());
  ironsift_test::write_file(file("HD123.abd"),
                            star.substr(0, star.find(abd(19, "26.01", 2.81, 81.9, 0.0, 7.640))));
  const ProgramRun tiny = run({"HD123", "c", "--clip", "0.000001"}, "x", std::nullopt);
  EXPECT_EQ(tiny.status, 0) << tiny.err;
  EXPECT_NE(tiny.err.find("Fe II: 1 line in use, not clipped\n"), std::string::npos) << tiny.err;
  EXPECT_NE(tiny.err.find("Warning: Fe I: clipping round 1 left "), std::string::npos) << tiny.err;
  ironsift_test::write_file(file("HD123.abd"), star);

  // With a picture file the clipped picture is written as usual.
  std::remove(file("HD123.del").c_str());
  const ProgramRun pictured = run({"HD123", "c", "--clip=1.5"}, "x", "clip.png/png");
  EXPECT_EQ(pictured.status, 0) << pictured.err;
  EXPECT_NE(pictured.err.find("plot written to clip.png\n"), std::string::npos) << pictured.err;
  EXPECT_TRUE(is_png_of_at_least(ironsift_test::read_file(file("clip.png")), 5000));
  EXPECT_FALSE(ironsift_test::read_file(file("HD123.del")));
  // K large enough: nothing rejected, statistics printed twice the same.
  const ProgramRun wide = run({"HD123", "w", "--clip", "1000"}, "x", std::nullopt);
  EXPECT_EQ(wide.status, 0);
  EXPECT_EQ(wide.err.find("rejected:"), std::string::npos);
  EXPECT_NE(wide.out.find("( 0 lines will be rejected)"), std::string::npos);
}

TEST_F(PlotModesEndToEnd, ClipWritesWhatRejectingTheSameLinesWrites) {
  // Clipping sets the flags a click sets: the update then writes the same
  // bytes as rejecting those lines by hand (the update's driver stands in for
  // the hand), in both modes.
  const auto sample = ironsift_test::read_file(std::string(EXAMPLES_DIR) + "/HD123.abd");
  ASSERT_TRUE(sample);
  for (const char* mode : {"w", "c"}) {
    ScratchDir clipped;
    ironsift_test::write_file(clipped.file("params.dat"), ironsift_test::params_text({}));
    ironsift_test::write_file(clipped.file("HD123.abd"), *sample);
    const ProgramRun r = ironsift_test::run_program_in(
        kIronsift, clipped.path(), {"HD123", mode, "--clip", "2.5"}, "g",
        {{"PGPLOT_DEV", std::nullopt}, {"DISPLAY", std::nullopt}});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string numbers;
    for (std::size_t at = r.err.find("rejected: line "); at != std::string::npos;
         at = r.err.find("rejected: line ", at + 1)) {
      const std::size_t start = at + std::string("rejected: line ").size();
      numbers += (numbers.empty() ? "" : ",") + r.err.substr(start, r.err.find(',', start) - start);
    }
    ASSERT_FALSE(numbers.empty()) << r.err;
    ScratchDir by_hand;
    ironsift_test::write_file(by_hand.file("HD123.abd"), *sample);
    const ProgramRun hand = ironsift_test::run_program_in(
        INTERACTIVE_UPDATE_DRIVER_PATH, by_hand.path(), {"HD123", numbers}, "g", {});
    ASSERT_EQ(hand.status, 0) << hand.err;
    for (const char* name : {"HD123.obs", "HD123.del"}) {
      EXPECT_EQ(ironsift_test::read_file(clipped.file(name)),
                ironsift_test::read_file(by_hand.file(name)))
          << mode << " " << name;
    }
  }
}

TEST_F(PlotModesEndToEnd, ClipUsageErrors) {
  ironsift_test::write_file(file("HD123.abd"), star_abd());
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::string positive =
      "\": K must be a positive number in digits and a decimal point (e.g. --clip 2.5). See "
      "ironsift --help.\n";
  const std::vector<Case> cases = {
      {{"HD123", "w", "--clip"},
       "ironsift: --clip needs a number K after it (e.g. --clip 2.5): lines farther than K "
       "sigma from the mean are rejected. See ironsift --help.\n"},
      {{"HD123", "w", "--clip", "abc"}, "ironsift: --clip \"abc" + positive},
      {{"HD123", "w", "--clip", "0x10"}, "ironsift: --clip \"0x10" + positive},
      {{"HD123", "w", "--clip", "1e-30"}, "ironsift: --clip \"1e-30" + positive},
      {{"HD123", "w", "--clip", "0"}, "ironsift: --clip \"0" + positive},
      {{"HD123", "w", "--clip", "-2"}, "ironsift: --clip \"-2" + positive},
      {{"HD123", "c", "--clip="}, "ironsift: --clip \"" + positive},
      {{"HD123", "w", "--clip", "2", "--clip", "3"},
       "ironsift: --clip is given more than once. See ironsift --help.\n"},
      {{"HD123", "i", "--clip", "2"},
       "ironsift: --clip works in modes w and c only. See ironsift --help.\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun r = run(c.args, "g", "never.png/png");
    EXPECT_EQ(r.status, 2) << c.args.back();
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(ironsift_test::read_file(file("HD123.obs")));
    EXPECT_FALSE(ironsift_test::read_file(file("HD123.del")));
    EXPECT_FALSE(ironsift_test::read_file(file("never.png")));
  }
}

TEST_F(PlotModesEndToEnd, RecordsAfterThe999thThatHoldNoFeLineAreLeftWithAWarning) {
  std::string records = star_abd();  // 6 records
  for (int i = 0; i < 993; ++i) records += "# filler\n";
  ironsift_test::write_file(file("HD123.abd"), records + "\n# end of results\n");
  const ProgramRun r = run({"HD123", "w"}, "g", file("rest.png") + "/png");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Warning: HD123.abd: only the first 999 records are read; the rest hold "
                       "no Fe I or Fe II line and are not read\n"),
            std::string::npos)
      << r.err;
  const auto obs = ironsift_test::read_file(file("HD123.obs"));
  ASSERT_TRUE(obs);
  EXPECT_EQ(std::count(obs->begin(), obs->end(), '\n'), 4);
  // An Fe line after the 999th record is refused, nothing written.
  std::remove(file("HD123.obs").c_str());
  ironsift_test::write_file(file("HD123.abd"), records + abd(16, "26.00", 2.0, 40.0, 7.5, 0.0));
  const ProgramRun refused = run({"HD123", "w"}, "g", file("rest.png") + "/png");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out,
            " More than 999 records in HD123.abd: the lines after the 999th would "
            "be lost from the line list.\n");
  EXPECT_FALSE(ironsift_test::read_file(file("HD123.obs")));
}

TEST_F(PlotModesEndToEnd, FilesThatCannotBePlottedStopWithAMessage) {
  struct Case {
    const char* what;
    std::optional<std::string> abd;
    std::string message;
  };
  std::string too_many_fe2 = "# 29 Fe II lines\n";
  for (int i = 0; i < 29; ++i) too_many_fe2 += abd(100 + i, "26.01", 2.0, 50.0, 0.0, 7.5);
  const std::vector<Case> cases = {
      {"missing", std::nullopt, " H: why not exist ? --> HD123.abd\n"},
      {"no Fe line", "# only titanium\n" + abd(13, "22.00", 1.0, 12.0, 4.9, 0.0),
       " No Fe I (26.00) or Fe II (26.01) line in HD123.abd: nothing to plot.\n"},
      {"too many Fe II", too_many_fe2,
       " More Fe II (26.01) lines in HD123.abd than the 28 that the Fe II table holds.\n"},
      {"too large", std::string("  11 26.00  4500.000  1.00 -1.000  12.0  3.0e38  0.0\n"),
       " Widths or abundances in HD123.abd are too large to plot.\n"},
  };
  for (const Case& c : cases) {
    std::remove(file("HD123.abd").c_str());
    if (c.abd) ironsift_test::write_file(file("HD123.abd"), *c.abd);
    const ProgramRun r = run({"HD123", "c"}, "g", file("never.png") + "/png");
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.out, c.message) << c.what;
    EXPECT_FALSE(ironsift_test::read_file(file("HD123.obs"))) << c.what;
    EXPECT_FALSE(ironsift_test::read_file(file("never.png"))) << c.what;
  }
}

}  // namespace
