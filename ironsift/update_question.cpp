#include "update_question.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "console.h"
#include "file_lock.h"
#include "file_naming.h"
#include "held_folders.h"
#include "layout.h"
#include "padded_text.h"
#include "process_env.h"
#include "program_end.h"
#include "text_fill.h"
#include "texts.h"
#include "unique_fd.h"
#include "values.h"
#include "warnings.h"

namespace ironsift {
namespace {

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
  const std::string folder = folder_name(dir);
  const std::string reason = std::strerror(err);
  if (unlocked_update_accepted()) {
    warn(velko::fill_text(texts::kUpdateUnlocked, {{"folder", folder}, {"reason", reason}}));
    return;
  }
  say(velko::fill_text(texts::kUpdateLockFailed, {{"folder", folder}, {"reason", reason}}));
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
      bool operator<(const Folder& other) const {
        return std::tie(id, dir) < std::tie(other.id, other.dir);
      }
    };
    std::vector<Folder> directories;
    for (const std::string& name : file_names) {
      struct stat info {};
      if (const velko::HeldFolder* held = velko::held_folder_of(name)) {
        const std::string dir = velko::directory_of(held->path);
        if (::fstat(held->folder.get(), &info) == 0) {
          directories.push_back({{info.st_dev, info.st_ino}, dir, held->folder.get()});
        } else {
          lock_not_taken(dir, errno);
        }
        continue;
      }
      const std::string dir = velko::directory_of(velko::resolved_target(name));
      if (::stat(dir.c_str(), &info) == 0)
        directories.push_back({{info.st_dev, info.st_ino}, dir});
      else if (errno != ENOENT && errno != ENOTDIR)
        lock_not_taken(dir, errno);
    }
    std::sort(directories.begin(), directories.end());
    directories.erase(std::unique(directories.begin(), directories.end(),
                                  [](const Folder& a, const Folder& b) { return a.id == b.id; }),
                      directories.end());
    const auto on_wait = [](const std::string& path) {
      say(velko::fill_text(texts::kUpdateWaiting, {{"folder", folder_name(path)}}));
    };
    for (const Folder& folder : directories) {
      velko::FileLock lock;
      if (folder.held < 0) {
        lock = velko::FileLock::lock_path(folder.dir, false, on_wait);
      } else {
        // Opened for reading as the path would be (a folder the user may not
        // read cannot be locked either way).
        const velko::UniqueFd readable(
            ::openat(folder.held, ".", O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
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

// The further file of set_update_companion.
struct UpdateCompanion {
  velko::RecordWriter* writer = nullptr;
  std::function<void(velko::RecordWriter&)> fill;
};

UpdateCompanion& update_companion() {
  static UpdateCompanion companion;
  return companion;
}

}  // namespace

void set_update_companion(velko::RecordWriter* writer,
                          std::function<void(velko::RecordWriter&)> fill) {
  update_companion() = UpdateCompanion{writer, std::move(fill)};
}

char ask_update_key(std::string_view list_name, std::string_view prompt_layout) {
  const std::string question = velko::fill_text(texts::kUpdateQuestion, {{"list", list_name}});
  velko::console::write_list({question});
  const velko::Layout prompt(prompt_layout);
  for (;;) {
    velko::console::write_formatted(prompt, {});
    const char key = velko::console::read_key();  // at end of input: stops, nothing written
    if (key == 'x' || key == 'g' || key == 'r') return key;
  }
}

void check_update_files(const UpdateFiles& files) {
  velko::hold_output_folders(
      {{files.observed, texts::kUnitObserved}, {files.deleted, texts::kUnitDeleted}});
}

void update_question(std::string_view list_name, std::string_view prompt_layout,
                     const UpdateFiles& files, const UpdateRecords& write_records) {
  switch (ask_update_key(list_name, prompt_layout)) {
    case 'x':
      velko::console::write_list({texts::kAborted});
      velko::stop_program(velko::kExitNormal);
    case 'g': {
      const UpdateLocks locks({files.observed, files.deleted});
      velko::RecordWriter observed(files.observed, texts::kUnitObserved,
                                   velko::RecordWriter::Mode::Replace);
      velko::RecordWriter deleted(files.deleted, texts::kUnitDeleted, files.deleted_mode);
      write_records(observed, deleted);
      // Both in place together, once both are written out in full: a failure
      // to write or to put either in place (a full disk, a file that cannot be
      // replaced) ends the run with both old files as they were.
      UpdateCompanion& companion = update_companion();
      if (companion.writer == nullptr) {
        velko::commit_together({&deleted, &observed});
      } else {
        if (companion.fill) companion.fill(*companion.writer);
        velko::commit_together({&deleted, &observed, companion.writer});
      }
      velko::console::write_list({texts::kUpdateFinished});
      velko::stop_program(velko::kExitNormal);
    }
    default: return;  // 'r': back to the mode
  }
}

}  // namespace ironsift
