// A file a library writes by name (a picture), put in place at the end
// through the folder held since the check.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "library_output.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using test_files::read_file;
using test_files::write_file;

// One row of the table: whether an old pic.png exists before hold, what happens between hold and
// put_in_place, the value put_in_place must return, and what pic.png must hold afterwards.
struct LibraryCase {
  const char* what;
  bool old_picture;
  // What the library does (and what happens meanwhile) between the check
  // and the end; gets the library's path and the scratch folders.
  std::function<void(const std::string& library_path, const test_support::ScratchDir& dir,
                     const test_support::ScratchDir& victim)>
      meanwhile;
  // Zero when the library's file takes the output's place, otherwise the errno value expected from
  // put_in_place, such as ENODATA, ELOOP or EEXIST.
  int result;
  // A null pointer is used for the link case, where pic.png is then a symlink into the victim
  // folder and reading it would follow the link.
  const char* picture_after;  // pic.png afterwards (nullptr: not a plain file there)
};

TEST(WriterLibraryOutput, TheLibrarysFileTakesThePlaceOfTheOutputOrNothingChanges) {
  const LibraryCase cases[] = {
      {"written when the device closes", false,
       [](const std::string& path, const auto&, const auto&) { write_file(path, "new picture"); },
       0, "new picture"},
      {"written from the open on, its name removed by the end of the program", true,
       [](const std::string& path, const auto&, const auto&) {
         // The file is opened and truncated before its name is unlinked, so the data go only
         // through the descriptor, and the case still expects "new picture" at pic.png.
         const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
         ::unlink(path.c_str());
         ASSERT_EQ(::write(fd, "new picture", 11), 11);
         ::close(fd);
       },
       0, "new picture"},
      {"nothing drawn: the old picture stays", true,
       [](const std::string&, const auto&, const auto&) {}, ENODATA, "old picture"},
      {"a link put at the name meanwhile", true,
       [](const std::string& path, const auto& dir, const auto& victim) {
         // The library's file is complete, and then pic.png is replaced by a symlink into the
         // victim folder, so placing at that name must be refused with ELOOP.
         write_file(path, "new picture");
         fs::remove(dir / "pic.png");
         fs::create_symlink(victim / "target", dir / "pic.png");
       },
       ELOOP, nullptr},
      {"a file put at a new name meanwhile", false,
       [](const std::string& path, const auto& dir, const auto&) {
         // There was no pic.png at hold; a file created there afterwards must not be overwritten,
         // so the result is EEXIST and its content stays.
         write_file(path, "new picture");
         write_file(dir / "pic.png", "someone else's");
       },
       EEXIST, "someone else's"},
  };
  for (const LibraryCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets fresh folders, so nothing left by one case can affect the next; victim holds
    // the one file that must never change.
    test_support::ScratchDir dir;
    test_support::ScratchDir victim;
    write_file(victim / "target", "not to be touched");
    if (c.old_picture) write_file(dir / "pic.png", "old picture");
    std::string private_folder;
    {
      velko::LibraryOutput output;
      // hold is called on the output name and must return 0; the library then writes through
      // library_path, whose parent folder must be readable, writable and searchable only by its
      // owner.
      ASSERT_EQ(output.hold(dir / "pic.png", "picture.png"), 0);
      private_folder = fs::path(output.library_path()).parent_path().string();
      EXPECT_EQ(fs::status(private_folder).permissions(), fs::perms::owner_all);
      c.meanwhile(output.library_path(), dir, victim);
      EXPECT_EQ(output.put_in_place(), c.result);
    }
    // Once output leaves scope, its private folder is gone in every case, whether placing
    // succeeded or failed.
    EXPECT_FALSE(fs::exists(private_folder));
    EXPECT_EQ(read_file(victim / "target"), "not to be touched");
    if (c.picture_after != nullptr) {
      EXPECT_EQ(read_file(dir / "pic.png"), c.picture_after);
    }
    // No name starting with "pic.png." may remain beside the output after any case.
    for (const auto& entry : fs::directory_iterator(dir.path()))
      EXPECT_EQ(entry.path().filename().string().find("pic.png."), std::string::npos)
          << entry.path();
  }
}

}  // namespace
