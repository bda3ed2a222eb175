#include "wavepick_run.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "test_files.h"

extern char** environ;

namespace wavepick_test {
namespace fs = std::filesystem;

std::string gf_record(double wavelength_nm, double log_gf, const std::string& species,
                      double energy1, double energy2) {
  // The fixed-width fields add up to 98 columns, and the tail brings a record to about 135
  // characters, well under 200; snprintf truncates wider values instead of overflowing.
  char record[200];
  std::snprintf(record, sizeof record,
                "%11.4f%7.3f%6s%12.3f%5.1f %-10s%12.3f%5.1f %-10s%6.2f%6.2f%6.2f%s", wavelength_nm,
                log_gf, species.c_str(), energy1, 2.0, "d6s2 a5D", energy2, 3.0, "d6sp z5F", 8.10,
                -5.20, -7.30, "K94  0 0  0 0.000  0 0.000      1147 ");
  return record;
}

void WavepickRun::SetUp() {
  scratch_.emplace("wavepick e2e");
  root_ = scratch_->path();
  velko_ = root_ / "velko home";
  work_ = root_ / "work";
  bin_ = root_ / "bin";
  fs::create_directories(velko_ / "kbgfdos");
  fs::create_directories(velko_ / "exefiles");
  fs::create_directories(work_);
  fs::create_directories(bin_);
  const fs::path standins = WAVEPICK_STANDIN_DIR;
  for (const char* program : {"tolmar", "vessik", "quorra"}) {
    fs::create_symlink(standins / program, velko_ / "exefiles" / program);
  }
  fs::create_symlink(standins / "width", bin_ / "width");
}

void WavepickRun::TearDown() { scratch_.reset(); }

void WavepickRun::write_gf(const std::string& name, const std::vector<std::string>& records) {
  std::ofstream out(velko_ / "kbgfdos" / name, std::ios::binary);
  for (const std::string& r : records) out << r << '\n';
}

void WavepickRun::write_work_file(const std::string& name, const std::string& content) {
  test_files::write_file((work_ / name).string(), content);
}

std::string WavepickRun::read_work_file(const std::string& name) const {
  // A missing or unreadable file reads as an empty string.
  return test_files::read_file((work_ / name).string()).value_or("");
}

std::vector<std::string> WavepickRun::work_records(const std::string& name) const {
  std::vector<std::string> records;
  std::istringstream stream(read_work_file(name));
  std::string line;
  while (std::getline(stream, line)) records.push_back(line);
  return records;
}

bool WavepickRun::work_file_exists(const std::string& name) const {
  return fs::exists(work_ / name);
}

void WavepickRun::standin_width() {
  // create_symlink fails when the link already exists, so the old "width" is removed first.
  fs::remove(bin_ / "width");
  fs::create_symlink(fs::path(WAVEPICK_STANDIN_DIR) / "width", bin_ / "width");
}

void WavepickRun::fake_width(const std::string& ewtemp, int status) {
  fs::remove(bin_ / "width");
  const fs::path results = root_ / "fake_ewtemp.csv";
  std::ofstream(results, std::ios::binary) << ewtemp;
  std::ofstream script(bin_ / "width");
  script << "#!/bin/sh\n";
  // The path is single-quoted so that the blank in the scratch tree's name stays in one argument.
  script << "cp '" << results.string() << "' ewtemp.csv\n";
  script << "exit " << status << "\n";
  script.close();
  // owner_all replaces the file's permissions and makes the script executable.
  fs::permissions(bin_ / "width", fs::perms::owner_all);
}

test_support::RunSetup WavepickRun::setup_for(const std::vector<std::string>& arguments) const {
  test_support::RunSetup setup;
  setup.program = WAVEPICK_EXECUTABLE;
  setup.args = arguments;
  setup.dir = work_.string();
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // rfind at position 0 tests for a prefix, so every inherited variable starting with VELKO is
    // mapped to nullopt.
    if (text.rfind("VELKO", 0) == 0) setup.env[text.substr(0, text.find('='))] = std::nullopt;
  }
  setup.env["PATH"] = bin_.string() + ":/usr/bin:/bin";
  if (!velko_unset_) setup.env["VELKO"] = velko_.string();
  // environment_ is applied last and overrides PATH and VELKO, except that VELKO is skipped while
  // velko_unset_ holds.
  for (const auto& [name, value] : environment_) {
    if (!(velko_unset_ && name == "VELKO")) setup.env[name] = value;
  }
  return setup;
}

RunOutcome WavepickRun::run(const std::vector<std::string>& arguments) {
  return test_support::run_program(setup_for(arguments));
}

StartedProgram WavepickRun::start(const std::vector<std::string>& arguments) {
  return test_support::start_program(setup_for(arguments));
}

RunOutcome WavepickRun::finish(const StartedProgram& started) {
  return test_support::finish_program(started);
}

}  // namespace wavepick_test
