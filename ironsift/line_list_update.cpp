#include "line_list_update.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <tuple>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "abundance_records.h"
#include "console.h"
#include "file_lock.h"
#include "file_naming.h"
#include "held_folders.h"
#include "lablen.h"
#include "process_env.h"
#include "program_end.h"
#include "layout.h"
#include "record_writer.h"
#include "texts.h"
#include "unique_fd.h"
#include "values.h"
#include "warnings.h"

namespace ironsift {
namespace {

[[noreturn]] void abort_update() {
  velko::console::write_list({texts::kAborted});
  velko::stop_program(velko::kExitNormal);
}

[[noreturn]] void finish_update() {
  velko::console::write_list({texts::kUpdateFinished});
  velko::stop_program(velko::kExitNormal);
}

// One measured-line record (accepted: the mean, a blank tag; rejected: minus
// the mean, the verdict's tag), with every measurement.
void write_measured_line(velko::RecordWriter& writer, const LineTableEntry& entry,
                         const MeasurementSlot& slot, Verdict verdict) {
  static const velko::Layout layout(texts::kMeasuredLineLayout);
  const bool accepted = verdict == Verdict::Accepted;
  const CopiedPieces pieces = copied_pieces(slot);
  std::vector<velko::OutValue> values = {
      entry.line_number,
      accepted ? slot.mean : -std::fabs(slot.mean),
      pieces.start,
      pieces.middle,
      pieces.tail,
      tag_of(verdict),
      std::int32_t{slot.count},
  };
  for (int i = 0; i < slot.count; ++i) {
    const Measurement& measurement = slot.measurements[static_cast<std::size_t>(i)];
    values.emplace_back(measurement.width);
    values.emplace_back(std::string_view(measurement.code));
  }
  writer.write_formatted(layout, values);
}

// One Fe-line record (in use: the width; rejected: minus the width) per Fe
// line, Fe I first.
void write_fe_lines(velko::RecordWriter& observed, velko::RecordWriter& deleted,
                    const FeTables& tables) {
  static const velko::Layout layout(texts::kAbundanceLineLayout);
  for (const ConstFeTableView& table : tables.views()) {
    for (const FeLine& line : table.lines) {
      const std::string columns = copied_columns(line.record);
      if (line.use_flag > 0) {
        observed.write_formatted(layout, {line.line_number, std::fabs(line.width), columns});
      } else if (!line.carried) {
        // A line carried over rejected is in the log already.
        deleted.write_formatted(layout, {line.line_number, -std::fabs(line.width), columns});
      }
    }
  }
}

// Puts both files in place together, once both are written out in full: a
// failure to write or to put either in place (a full disk, a file that cannot
// be replaced) ends the run with both old files as they were.
struct UpdateCompanion {
  velko::RecordWriter* writer = nullptr;
  std::function<void(velko::RecordWriter&)> fill;
};

UpdateCompanion& update_companion() {
  static UpdateCompanion companion;
  return companion;
}

void commit_update(velko::RecordWriter& observed, velko::RecordWriter& deleted) {
  UpdateCompanion& companion = update_companion();
  if (companion.writer == nullptr) {
    velko::commit_together({&deleted, &observed});
    return;
  }
  if (companion.fill) companion.fill(*companion.writer);
  velko::commit_together({&deleted, &observed, companion.writer});
}

// The folder as the messages name it.
std::string folder_name(const std::string& dir) {
  return dir == "." ? std::string(texts::kCurrentDirectory) : dir;
}

// True when the user accepts updating without the lock (IRONSIFT_NO_LOCK set,
// not blank and not 0).
bool unlocked_update_accepted() {
  const std::string value(velko::trimmed(velko::environment_text(texts::kNoLockVariable)));
  return !value.empty() && value != "0";
}

// A lock that cannot be taken ends the run before anything is written, with
// status 1, unless the user accepts the risk; then a warning says so.
void lock_not_taken(const std::string& dir, int err) {
  const std::string folder = folder_name(dir) + " (" + std::strerror(err) + ")";
  if (unlocked_update_accepted()) {
    warn(folder + std::string(texts::kUpdateUnlockedEnd));
    return;
  }
  note(std::string(texts::kUpdateLockFailedStart) + folder + std::string(texts::kUpdateLockFailedEnd));
  velko::stop_program(velko::kExitStopFailure);
}

// Locks held for the update of one star's files, so that runs updating the
// same files at the same time take turns: the second reads the deletion log
// only after the first has put its own in place, and both runs' rejected lines
// end in it. The lock is on the directories that hold the files (followed
// through links, so that a log shared by links is locked where it lies; the
// folders held since the start check where there are such, so that the lock
// is on the folder the update writes into): unlike the files, which are
// replaced, a directory stays the same while other runs wait for it. Locks
// are taken in one order, so that two runs never wait for each other. A
// folder that does not exist has nothing to lock; the writers report it.
class UpdateLocks {
 public:
  explicit UpdateLocks(std::initializer_list<std::string> file_names) {
    struct Folder {
      std::pair<dev_t, ino_t> id;
      std::string dir;
      int held = -1;  // the folder held since the start check, or -1
      bool operator<(const Folder& other) const { return std::tie(id, dir) < std::tie(other.id, other.dir); }
    };
    std::vector<Folder> directories;
    for (const std::string& name : file_names) {
      struct stat info {};
      if (const velko::HeldFolder* held = velko::held_folder_of(name)) {
        const std::string dir = velko::directory_of(held->path);
        if (::fstat(held->folder.get(), &info) == 0) directories.push_back({{info.st_dev, info.st_ino}, dir, held->folder.get()});
        else lock_not_taken(dir, errno);
        continue;
      }
      const std::string dir = velko::directory_of(velko::resolved_target(name));
      if (::stat(dir.c_str(), &info) == 0) directories.push_back({{info.st_dev, info.st_ino}, dir});
      else if (errno != ENOENT && errno != ENOTDIR) lock_not_taken(dir, errno);
    }
    std::sort(directories.begin(), directories.end());
    directories.erase(std::unique(directories.begin(), directories.end(),
                                  [](const Folder& a, const Folder& b) { return a.id == b.id; }),
                      directories.end());
    const auto on_wait = [](const std::string& path) {
      note(std::string(texts::kUpdateWaitingStart) + folder_name(path));
    };
    for (const Folder& folder : directories) {
      velko::FileLock lock;
      if (folder.held < 0) {
        lock = velko::FileLock::lock_path(folder.dir, false, on_wait);
      } else {
        // Opened for reading as the path would be (a folder the user may not
        // read cannot be locked either way).
        const velko::UniqueFd readable(::openat(folder.held, ".", O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
        if (readable.get() < 0) {
          lock_not_taken(folder.dir, errno);  // returns when the user accepts the risk
          continue;
        }
        lock = velko::FileLock::lock_descriptor(readable.get(), folder.dir, on_wait);
      }
      if (!lock.held()) lock_not_taken(folder.dir, lock.error());
      locks_.push_back(std::move(lock));
    }
  }

 private:
  std::vector<velko::FileLock> locks_;
};

}  // namespace

std::string threshold_list_name(const IronsiftState& state) {
  std::string name = state.star.trimmed();
  if (state.reference_abundances.record_count > 0) {
    name += texts::kListNameJoin;
    name += state.reference.trimmed();
  }
  return name;
}

char ask_update_key(std::string_view list_name, std::string_view prompt_layout) {
  const std::string question = std::string(texts::kUpdateQuestionStart) + std::string(list_name) +
                               std::string(texts::kUpdateQuestionEnd);
  velko::console::write_list({question});
  const velko::Layout prompt(prompt_layout);
  for (;;) {
    velko::console::write_formatted(prompt, {});
    const char key = velko::console::read_key();  // at end of input: stops, nothing written
    if (key == 'x' || key == 'g' || key == 'r') return key;
  }
}

void write_threshold_update(const IronsiftState& state, const MeasurementTable& table,
                            const ScreeningResult& result) {
  const std::string observed_name = threshold_list_name(state) + std::string(texts::kObservedExtension);
  const std::string deleted_name = state.star.trimmed() + std::string(texts::kDeletedExtension);
  const UpdateLocks locks({observed_name, deleted_name});
  velko::RecordWriter observed(observed_name, texts::kUnitObserved, velko::RecordWriter::Mode::Replace);
  velko::RecordWriter deleted(deleted_name, texts::kUnitDeleted, velko::RecordWriter::Mode::Replace);
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Verdict verdict = result.verdicts[i];
    if (verdict == Verdict::NotMeasured) continue;
    write_measured_line(verdict == Verdict::Accepted ? observed : deleted, state.line_table[i],
                        table[i], verdict);
  }
  commit_update(observed, deleted);
}

void write_interactive_update(const IronsiftState& state) {
  const std::string observed_name = state.star.trimmed() + std::string(texts::kObservedExtension);
  const std::string deleted_name = state.star.trimmed() + std::string(texts::kDeletedExtension);
  const UpdateLocks locks({observed_name, deleted_name});
  velko::RecordWriter observed(observed_name, texts::kUnitObserved, velko::RecordWriter::Mode::Replace);
  velko::RecordWriter deleted(deleted_name, texts::kUnitDeleted, velko::RecordWriter::Mode::Append);
  write_fe_lines(observed, deleted, state.fe);
  commit_update(observed, deleted);
}

void set_update_companion(velko::RecordWriter* writer,
                          std::function<void(velko::RecordWriter&)> fill) {
  update_companion() = UpdateCompanion{writer, std::move(fill)};
}

void check_update_files(const IronsiftState& state) {
  const std::string list = state.run_mode == 'i' ? threshold_list_name(state) : state.star.trimmed();
  velko::hold_output_folders(
      {{list + std::string(texts::kObservedExtension), texts::kUnitObserved},
       {state.star.trimmed() + std::string(texts::kDeletedExtension), texts::kUnitDeleted}});
}

void threshold_update_question(const IronsiftState& state, const MeasurementTable& table,
                               const ScreeningResult& result) {
  switch (ask_update_key(threshold_list_name(state), texts::kKeyPromptThresholdLayout)) {
    case 'x': abort_update();
    case 'g':
      write_threshold_update(state, table, result);
      finish_update();
    default: return;  // 'r': the caller asks for another threshold
  }
}

void interactive_update_question(ironsift::IronsiftState& state) {
  switch (ask_update_key(state.star.trimmed(), texts::kKeyPromptInteractiveLayout)) {
    case 'x': abort_update();
    case 'g':
      write_interactive_update(state);
      finish_update();
    default:
      velko::console::write_list({texts::kTryAgainInWindow});
      return;
  }
}

}  // namespace ironsift
