/*
 * Decides whether the star's observed-line file is a list that an earlier screening of the same
 * abundance file wrote. If it is, the lines that list lacks are marked rejected before screening
 * starts. take_all_lines_option and refuse_all_lines_outside_plot_modes strip out and check the
 * --all-lines option. earlier_screening_lines accepts only a newer regular file each of whose
 * records matches a line of the loaded tables by line number and copied columns.
 * carry_earlier_rejections needs the tables already loaded in state.fe; it sets their flags and
 * writes one note.
 */
#include "carried_rejections.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "abundance_records.h"
#include "fe_tables.h"
#include "program_end.h"
#include "record_reader.h"
#include "text_fill.h"
#include "texts.h"
#include "warnings.h"

namespace ironsift {

namespace {

constexpr int kExitUsageError = 2;

// Columns of a line record of the interactive update: I4, F7.1, 1X, then the
// copied characters 5 to 33 of the ".abd" record (copied_columns).
constexpr std::size_t kNumberWidth = 4;
// Four columns of I4, seven of F7.1 and one of 1X put the copied characters at index 12.
constexpr std::size_t kCopiedStart = 12;
constexpr std::size_t kCopiedLength = 29;

// Seconds are compared first, then nanoseconds; equal times do not count as after.
bool modified_after(const struct stat& a, const struct stat& b) {
  if (a.st_mtim.tv_sec != b.st_mtim.tv_sec) return a.st_mtim.tv_sec > b.st_mtim.tv_sec;
  return a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

// The line number of a record's first four columns; -1 when they are not one.
std::int32_t line_number_of(std::string_view record) {
  if (record.size() < kNumberWidth) return -1;
  std::int32_t number = 0;
  bool digits = false;
  for (std::size_t i = 0; i < kNumberWidth; ++i) {
    const char c = record[i];
    // Leading blanks are skipped, but a blank after a digit is refused: "  25" gives 25, while " 2
    // 5" and four blanks give -1.
    if (c == ' ' && !digits) continue;
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
    digits = true;
  }
  return digits ? number : -1;
}

// The text of a record from position start, n characters, blank-padded.
std::string columns(std::string_view record, std::size_t start, std::size_t n) {
  std::string text(n, ' ');
  // A record ending before start gives all blanks.
  if (record.size() > start) {
    const std::string_view part = record.substr(start, n);
    std::copy(part.begin(), part.end(), text.begin());
  }
  return text;
}

}  // namespace

AllLinesRequest take_all_lines_option(int& argc, char** argv) {
  AllLinesRequest request;
  // Slot 0, the program name, stays; kept never passes i, so copying down never overwrites an
  // argument not yet seen.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i] == nullptr ? std::string_view() : argv[i];
    if (argument != texts::kAllLinesOption) {
      argv[kept++] = argv[i];
      continue;
    }
    if (request.given) {
      say(texts::kAllLinesTwice);
      velko::stop_program(kExitUsageError);
    }
    request.given = true;
  }
  argc = kept;
  // Keeps the null entry at argv[argc], now at the new end.
  if (argv != nullptr) argv[argc] = nullptr;
  return request;
}

void refuse_all_lines_outside_plot_modes(const AllLinesRequest& request, char run_mode) {
  if (request.given && run_mode != 'w' && run_mode != 'c') {
    say(texts::kAllLinesModeI);
    velko::stop_program(kExitUsageError);
  }
}

std::set<std::int32_t> earlier_screening_lines(const std::string& observed_name,
                                               const std::string& abundance_name,
                                               const FeTables& tables) {
  struct stat observed {
  }, abundance{};
  // A missing file, a directory or another non-regular file means no earlier list, not an error.
  if (::stat(observed_name.c_str(), &observed) != 0 || !S_ISREG(observed.st_mode)) return {};
  if (::stat(abundance_name.c_str(), &abundance) != 0) return {};
  // A list not modified after the abundance file is not taken as its screening.
  if (!modified_after(observed, abundance)) return {};
  // The copied columns of each line of the tables, by line number.
  std::vector<std::pair<std::int32_t, std::string>> known;
  for (const ConstFeTableView& table : tables.views()) {
    for (const FeLine& line : table.lines) {
      known.emplace_back(line.line_number, copied_columns(line.record));
    }
  }
  velko::RecordReader reader =
      velko::RecordReader::open_file(observed_name, texts::kUnitObserved, false);
  std::set<std::int32_t> lines;
  for (;;) {
    std::string_view record;
    const velko::Outcome outcome = reader.read_record(record, velko::Handled::Errors);
    if (outcome == velko::Outcome::EndOfFile) break;
    // A record that fails to read discards the whole list instead of carrying part of it.
    if (outcome != velko::Outcome::Done) return {};
    const std::int32_t number = line_number_of(record);
    const std::string copied = columns(record, kCopiedStart, kCopiedLength);
    const bool of_this_abd =
        number >= 0 && std::any_of(known.begin(), known.end(), [&](const auto& entry) {
          return entry.first == number && entry.second == copied;
        });
    // One foreign record, such as a number absent from the tables or changed columns, makes the
    // whole file another kind of list.
    if (!of_this_abd) return {};
    lines.insert(number);
  }
  // An empty file gives an empty set, the same as no list.
  return lines;
}

int carry_earlier_rejections(IronsiftState& state) {
  const std::string observed_name = state.star.trimmed() + std::string(texts::kObservedExtension);
  const std::set<std::int32_t> kept =
      earlier_screening_lines(observed_name, star_abundance_file_name(state), state.fe);
  if (kept.empty()) return 0;
  std::vector<std::int32_t> carried;
  for (const FeTableView& table : state.fe.views()) {
    for (FeLine& line : table.lines) {
      // Lines the list holds keep their flags, and lines already rejected are not counted again.
      if (kept.count(line.line_number) != 0 || line.use_flag <= 0) continue;
      // The negated in-use flag is the rejected state; carried records that the earlier list
      // caused it.
      line.use_flag = -table.species.in_use_flag;
      line.carried = true;
      carried.push_back(line.line_number);
    }
  }
  if (carried.empty()) return 0;
  // Sorted so that the note lists the numbers in ascending order across both tables.
  std::sort(carried.begin(), carried.end());
  std::string lines;
  for (const std::int32_t number : carried) {
    if (!lines.empty()) lines += texts::kCarriedLineComma;
    lines += std::to_string(number);
  }
  note(velko::fill_text(
      carried.size() == 1 ? texts::kCarriedOneLine : texts::kCarriedLines,
      {{"count", std::to_string(carried.size())}, {"file", observed_name}, {"lines", lines}}));
  return static_cast<int>(carried.size());
}

}  // namespace ironsift
