// Temporary file names, and the removal of those an ended run left.
#include "temporary_names.h"

#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "unique_fd.h"

namespace velko {
namespace {

constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kSuffixLength = 6;
// A temporary file changed less long ago than this may belong to a writer
// that has made it but not locked it yet: it is left alone.
constexpr time_t kSettledSeconds = 60;

bool is_suffix_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Six characters for a temporary file's name, as mkstemp makes them.
std::string random_suffix() {
  unsigned char bytes[kSuffixLength] = {};
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    static unsigned counter = 0;
    const unsigned seed = static_cast<unsigned>(::getpid()) * 7919u + ++counter * 104729u +
                          static_cast<unsigned>(::clock());
    for (std::size_t i = 0; i < sizeof bytes; ++i)
      bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
  }
  std::string suffix;
  for (const unsigned char byte : bytes) suffix += kLetters[byte % (sizeof kLetters - 1)];
  return suffix;
}

// The names in the folder that look like temporary files of base.
std::vector<std::string> candidates(int folder, const std::string& base) {
  std::vector<std::string> names;
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return names;
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (is_temporary_name_of(entry->d_name, base)) names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return names;
}

// True when the file `name` in the folder was left by an ended writer.
bool left_by_ended_writer(int folder, const std::string& name, struct ::stat& seen) {
  if (::fstatat(folder, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISREG(seen.st_mode) || seen.st_uid != ::geteuid() || seen.st_nlink != 1) return false;
  if (std::time(nullptr) - seen.st_mtime < kSettledSeconds) return false;
  const UniqueFd file(
      ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct ::stat opened {};
  if (file.get() < 0 || ::fstat(file.get(), &opened) != 0) return false;
  if (opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino) return false;
  // A writer that still lives holds the lock; the test lock goes with file.
  return ::flock(file.get(), LOCK_EX | LOCK_NB) == 0;
}

}  // namespace

std::string temporary_name_for(const std::string& base) { return base + "." + random_suffix(); }

bool is_temporary_name_of(std::string_view name, std::string_view base) {
  if (name.size() != base.size() + 1 + kSuffixLength) return false;
  if (name.substr(0, base.size()) != base || name[base.size()] != '.') return false;
  for (const char c : name.substr(base.size() + 1)) {
    if (!is_suffix_letter(c)) return false;
  }
  return true;
}

void mark_temporary_in_use(int fd) noexcept { ::flock(fd, LOCK_EX | LOCK_NB); }

int remove_ended_temporaries(int folder, const std::string& base) noexcept {
  int removed = 0;
  try {
    for (const std::string& name : candidates(folder, base)) {
      struct ::stat seen {};
      if (!left_by_ended_writer(folder, name, seen)) continue;
      // Looked at once more just before: the name must still be that file.
      struct ::stat now {};
      if (::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
          now.st_ino != seen.st_ino || now.st_dev != seen.st_dev)
        continue;
      if (::unlinkat(folder, name.c_str(), 0) == 0) ++removed;
    }
  } catch (...) {
    // Out of memory while listing: the leftovers wait for another run.
  }
  return removed;
}

}  // namespace velko
