// The bus-error guard: its table of slots, and a fault in a watched window
// turned into zero pages instead of the end of the program.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "scratch_dir.h"
#include "sigbus_guard.h"
#include "test_files.h"

namespace velko {
namespace {

const std::size_t kPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));

// A file of three pages of 'f', mapped whole.
struct MappedPages {
  explicit MappedPages(const std::string& file_path) : path(file_path) {
    test_files::write_file(path, std::string(3 * kPage, 'f'));
    fd = ::open(path.c_str(), O_RDONLY);
    bytes = static_cast<const volatile char*>(
        ::mmap(nullptr, 3 * kPage, PROT_READ, MAP_PRIVATE, fd, 0));
  }
  ~MappedPages() {
    ::munmap(const_cast<char*>(bytes), 3 * kPage);
    ::close(fd);
  }
  std::string path;
  int fd = -1;
  const volatile char* bytes = nullptr;
};

TEST(SigbusGuard, SixteenSlotsAndAReleasedOneIsTakenAgain) {
  std::vector<SigbusGuard> guards;
  for (SigbusGuard guard = SigbusGuard::claim(); guard; guard = SigbusGuard::claim())
    guards.push_back(std::move(guard));
  EXPECT_EQ(guards.size(), 16u);
  EXPECT_FALSE(SigbusGuard::claim());
  guards.pop_back();
  SigbusGuard again = SigbusGuard::claim();
  EXPECT_TRUE(again);
  // A guard moved from gives its slot to the new one; only that one releases it.
  SigbusGuard moved = std::move(again);
  EXPECT_TRUE(moved);
  EXPECT_FALSE(again);  // NOLINT(bugprone-use-after-move): the moved-from state is the point
  EXPECT_FALSE(SigbusGuard::claim());
}

TEST(SigbusGuard, AWatchedWindowCutShortReadsAsZerosAndIsLost) {
  test_support::ScratchDir dir("sigbus");
  MappedPages file(dir / "cut.10");
  ASSERT_NE(file.bytes, MAP_FAILED);
  SigbusGuard guard = SigbusGuard::claim();
  ASSERT_TRUE(guard);
  guard.watch(const_cast<const char*>(file.bytes), 3 * kPage);
  EXPECT_FALSE(guard.lost());
  ASSERT_EQ(::truncate(file.path.c_str(), 0), 0);
  // The first page is gone too, but only the pages touched fault; the one
  // touched is replaced by zeros up to the window's end.
  EXPECT_EQ(file.bytes[2 * kPage], '\0');
  EXPECT_TRUE(guard.lost());
  EXPECT_EQ(file.bytes[2 * kPage + 5], '\0');
  // A lost slot is clean again for its next holder.
  guard = SigbusGuard();
  std::vector<SigbusGuard> all;
  for (SigbusGuard g = SigbusGuard::claim(); g; g = SigbusGuard::claim())
    all.push_back(std::move(g));
  for (const SigbusGuard& g : all) EXPECT_FALSE(g.lost());
}

TEST(SigbusGuard, AFaultOutsideEveryWatchedWindowStillEndsTheProgram) {
  test_support::ScratchDir dir("sigbus");
  EXPECT_DEATH(
      {
        MappedPages file(dir / "unwatched.10");
        SigbusGuard guard = SigbusGuard::claim();  // the handler is installed, nothing watched
        if (::truncate(file.path.c_str(), 0) != 0) std::_Exit(0);  // not a death: the test fails
        static_cast<void>(file.bytes[kPage]);
      },
      "");
  // Nor does a window no longer watched stay protected.
  EXPECT_DEATH(
      {
        MappedPages file(dir / "unwatched.10");
        SigbusGuard guard = SigbusGuard::claim();
        guard.watch(const_cast<const char*>(file.bytes), 3 * kPage);
        guard.unwatch();
        if (::truncate(file.path.c_str(), 0) != 0) std::_Exit(0);  // not a death: the test fails
        static_cast<void>(file.bytes[kPage]);
      },
      "");
}

}  // namespace
}  // namespace velko
