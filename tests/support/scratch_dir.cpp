/*
 * Makes a uniquely named directory with mkdtemp under the temporary directory, or under /dev/shm
 * when memory is asked for. It then opens the directory to every user. On destruction it gives
 * every subdirectory mode 0777 again and then removes the tree, so that a directory a test left
 * unreadable or unsearchable does not stop the removal.
 */
#include "scratch_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace test_support {

ScratchDir::ScratchDir(const std::string& prefix, ScratchPlace place) {
  std::filesystem::path base = std::filesystem::temp_directory_path();
  std::error_code ignored;
  // Without /dev/shm, Memory falls back to the temporary directory.
  if (place == ScratchPlace::Memory && std::filesystem::is_directory("/dev/shm", ignored)) {
    base = "/dev/shm";
  }
  std::string pattern = (base / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a scratch directory " + pattern + ": mkdtemp failed");
  }
  // mkdtemp makes the directory with mode 0700, and chmod is not reduced by the umask.
  if (::chmod(pattern.c_str(), 0777) != 0) {
    ::rmdir(pattern.c_str());
    throw std::runtime_error("cannot open the scratch directory " + pattern + " to every user");
  }
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Each directory gets its permissions back before the walk enters it.
  ::chmod(path_.c_str(), 0777);
  for (auto entry = std::filesystem::recursive_directory_iterator(path_, ignored);
       entry != std::filesystem::recursive_directory_iterator(); entry.increment(ignored)) {
    // Symlinks are skipped so that chmod never follows one out of the tree.
    if (entry->is_directory(ignored) && !entry->is_symlink(ignored)) {
      ::chmod(entry->path().c_str(), 0777);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace test_support
