// The walk over what only POSIX trees make easy: symbolic links (followed, dangling,
// looping back up), a tree deeper than the descriptor limit with paths past
// PATH_MAX, and a file larger than 32 bits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "app/tarnscan.h"
#include "scan_fixture.h"

namespace {

namespace fs = std::filesystem;

using ScanPosixTest = ScanFixture;

TEST_F(ScanPosixTest, SymbolicLinks) {
  tmp_.write_file("real/one", 1);
  tmp_.write_file("real/two", 1);
  tmp_.write_file("file", 1);
  struct Row {
    const char* link;
    const char* target;
    std::int64_t files;  // regular files counted in the whole tree
  };
  const Row rows[] = {
      {"to_dir", "real", 5},       // followed like a directory: its two files again
      {"to_file", "file", 4},      // a link to a file counts as that file
      {"dangling", "missing", 3},  // skipped
      {"to_top", ".", 3},          // the top is on the path: not entered again
      {"real/up", "..", 3},        // a link back to the top from below
      {"real/self", ".", 3},       // a link to its own directory
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.link);
    const std::string link = tmp_.sub(row.link);
    ASSERT_EQ(symlink(row.target, link.c_str()), 0);
    EXPECT_EQ(scan_count(tmp_.path()), row.files);
    unlink(link.c_str());
  }
}

TEST_F(ScanPosixTest, MutualLinksBetweenSiblingsEndAtTheCycle) {
  tmp_.write_file("a/fa", 1);
  tmp_.write_file("b/fb", 1);
  ASSERT_EQ(symlink("../b", tmp_.sub("a/to_b").c_str()), 0);
  ASSERT_EQ(symlink("../a", tmp_.sub("b/to_a").c_str()), 0);
  // a, a/to_b (= b), b, b/to_a (= a): each file twice, and the walk ends.
  EXPECT_EQ(scan_count(tmp_.path()), 4);
}

TEST_F(ScanPosixTest, DeepTreePastPathMaxAndDescriptorLimit) {
  constexpr int kDepth = 2000;
  // Built with descriptors relative to the previous level: the full path is far
  // longer than PATH_MAX.
  int fd = open(tmp_.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  for (int i = 0; i < kDepth; ++i) {
    ASSERT_EQ(mkdirat(fd, "dd", 0700), 0);
    if (i % 100 == 0) {
      int f = openat(fd, "file", O_WRONLY | O_CREAT, 0600);
      ASSERT_GE(f, 0);
      close(f);
    }
    int next = openat(fd, "dd", O_RDONLY | O_DIRECTORY);
    close(fd);
    ASSERT_GE(next, 0);
    fd = next;
  }
  int f = openat(fd, "bottom", O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(f, 0);
  ASSERT_EQ(write(f, "xyz", 3), 3);
  close(f);
  close(fd);

  struct rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old_limit), 0);
  struct rlimit low = old_limit;
  low.rlim_cur = 200;  // far fewer descriptors than levels
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  const std::int64_t counted = scan_count(tmp_.path());
  setrlimit(RLIMIT_NOFILE, &old_limit);

  EXPECT_EQ(counted, kDepth / 100 + 1);
  std::size_t longest = 0;
  for (std::uint64_t i = 0; i < scan_state().nfiles; ++i)
    longest = std::max(longest, std::string(scan_state().files[i].path).size());
  EXPECT_EQ(longest, tmp_.path().size() + 3 * kDepth + std::string("/bottom").size());
  EXPECT_GT(longest, static_cast<std::size_t>(PATH_MAX));
}

TEST_F(ScanPosixTest, LargeFileBytesIn64Bits) {
  const std::string big = tmp_.write_file("big", 0);
  std::error_code ec;
  fs::resize_file(big, 3221225472ULL, ec);  // sparse: no disk space used
  ASSERT_FALSE(ec) << ec.message();
  EXPECT_EQ(scan_count(tmp_.path()), 1);
  EXPECT_EQ(scan_state().bbytes[0], 3221225472LL);
}

TEST_F(ScanPosixTest, UnreadableDirectoryIsSkipped) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every directory";
  tmp_.write_file("locked/f", 1);
  tmp_.write_file("open/f", 1);
  ASSERT_EQ(chmod(tmp_.sub("locked").c_str(), 0), 0);
  EXPECT_EQ(scan_count(tmp_.path()), 1);
}

}  // namespace
