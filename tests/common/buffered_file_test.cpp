// A buffered file: the unconsumed bytes move to the front and stay whole, the
// buffer grows when they fill it, and a refused read is a failure.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "buffered_file.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace velko {
namespace {

BufferedFile open_buffered(const std::string& path) {
  return BufferedFile(UniqueFd(::open(path.c_str(), O_RDONLY)));
}

TEST(BufferedFile, UnconsumedBytesStayAtHandAndTheBufferGrowsForThem) {
  test_support::ScratchDir dir("buffered");
  std::string content;
  for (int i = 0; content.size() < (3u << 20) + 17; ++i) content += std::to_string(i) + ",";
  test_files::write_file(dir / "a.10", content);
  BufferedFile file = open_buffered(dir / "a.10");
  // Nothing consumed: every fill adds to what is at hand (past 1 MiB the
  // buffer must grow to keep it).
  std::size_t previous = 0;
  while (file.fill() == ByteSource::Fill::More) {
    const std::string_view bytes = file.at_hand();
    ASSERT_GT(bytes.size(), previous);
    ASSERT_EQ(bytes, std::string_view(content).substr(0, bytes.size()));
    previous = bytes.size();
  }
  EXPECT_EQ(file.at_hand(), content);
  // Consumed bytes go; the rest moves to the front with the next fill.
  file.consume(content.size() - 5);
  std::ofstream(dir / "a.10", std::ios::app) << "tail";  // another program appends
  ASSERT_EQ(file.fill(), ByteSource::Fill::More);
  EXPECT_EQ(file.at_hand(), content.substr(content.size() - 5) + "tail");
  EXPECT_EQ(file.fill(), ByteSource::Fill::End);
  file.close();
  EXPECT_TRUE(file.at_hand().empty());
  EXPECT_EQ(file.fill(), ByteSource::Fill::End);
}

TEST(BufferedFile, AReadThePlatformRefusesIsAFailure) {
  test_support::ScratchDir dir("buffered");
  BufferedFile file(
      UniqueFd(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY)));  // read(): EISDIR
  EXPECT_EQ(file.fill(), ByteSource::Fill::Failed);
  EXPECT_TRUE(file.at_hand().empty());
}

}  // namespace
}  // namespace velko
