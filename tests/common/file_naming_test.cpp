// Link chains as the record layer follows them: where each chain ends, and
// which chains it refuses (a loop, a chain that runs past the kernel's limit).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "file_naming.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// One scenario: the links are made in a fresh scratch directory and the chain is followed from
// name. error is 0 when the chain should end at end, otherwise it is the errno expected for a
// refusal.
struct ChainCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> links;  // link name -> link text
  std::string name;
  std::string end;  // where the chain ends (relative to the scratch directory)
  int error;
};

TEST(FileNaming, LinkChainsEndWhereTheLinksLeadOrAreRefused) {
  const test_support::ScratchDir scratch("file_naming_test");
  const std::string& dir = scratch.path();
  const std::string forty_one = "l41";
  std::vector<std::pair<std::string, std::string>> long_chain;
  // Link li points to l(i+1) for i from 0 to 40, giving 41 links that end at l41, which never
  // exists.
  for (int i = 0; i < 41; ++i)
    long_chain.push_back({"l" + std::to_string(i), "l" + std::to_string(i + 1)});
  // Dropping the last pair leaves 40 links, l0 through l39, so the chain ends at l40.
  std::vector<std::pair<std::string, std::string>> forty_links(long_chain.begin(),
                                                               long_chain.end() - 1);
  const ChainCase cases[] = {
      {"no link", {}, "plain", "plain", 0},
      {"a relative link into a folder", {{"a", "sub/b"}}, "a", "sub/b", 0},
      {"a relative link taken from the link's own folder", {{"sub/c", "d"}}, "sub/c", "sub/d", 0},
      {"a dangling link ends where it points", {{"e", "missing"}}, "e", "missing", 0},
      {"a link to itself", {{"self", "self"}}, "self", "", ELOOP},
      {"two links round each other", {{"p", "q"}, {"q", "p"}}, "p", "", ELOOP},
      {"forty links: as many as the kernel follows", forty_links, "l0", "l40", 0},
      {"forty-one links: one too many", long_chain, "l0", "", ELOOP},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The directory is wiped and rebuilt for each case, so links from an earlier case cannot
    // lengthen this one's chain.
    fs::remove_all(dir);
    fs::create_directories(dir + "/sub");
    for (const auto& [link, text] : c.links) fs::create_symlink(text, dir + "/" + link);
    const velko::LinkChain chain = velko::follow_link_chain(dir + "/" + c.name);
    EXPECT_EQ(chain.error, c.error);
    if (c.error == 0) {
      EXPECT_EQ(chain.end, dir + "/" + c.end);
      // resolved_target must agree with the chain's end whenever the chain is followed to its end.
      EXPECT_EQ(velko::resolved_target(dir + "/" + c.name), dir + "/" + c.end);
    } else {
      // For a refused chain, failed_at is the starting path, and resolved_target gives back the
      // name itself rather than a link partway along.
      EXPECT_EQ(chain.failed_at, dir + "/" + c.name);
      EXPECT_EQ(velko::resolved_target(dir + "/" + c.name), dir + "/" + c.name);
    }
  }
}

TEST(FileNaming, AChainThroughProcIsMarked) {
  // /proc/self/fd/0 is a link the kernel provides for standard input, so following it passes
  // through /proc; /tmp never does.
  EXPECT_TRUE(velko::follow_link_chain("/proc/self/fd/0").through_proc);
  EXPECT_FALSE(velko::follow_link_chain("/tmp").through_proc);
}

}  // namespace
