#include "working_dir_lock.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "diagnostics.h"
#include "file_lock.h"
#include "text_fill.h"
#include "texts.h"

namespace wavepick {

void lock_working_directory() {
  // Held until the process ends, which releases it, or, when it ends first,
  // until the suite's programs it started have ended too.
  static velko::FileLock lock;
  lock = velko::FileLock::lock_path(".", false,
                                    [](const std::string&) { tell(texts::kWaitingForDirectory); });
  if (!lock.held()) {
    tell(velko::fill_text(texts::kDirectoryNotLocked, {{"reason", std::strerror(lock.error())}}));
    return;
  }
  // A program left running by a run killed outright (SIGKILL, which cannot
  // be passed on) must still keep the next run waiting: the programs inherit
  // the lock's descriptor and hold the lock with it.
  if (!lock.share_with_started_programs()) {
    tell(velko::fill_text(texts::kLockNotShared, {{"reason", std::strerror(errno)}}));
  }
}

}  // namespace wavepick
