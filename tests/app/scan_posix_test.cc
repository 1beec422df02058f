// The walk over what only POSIX trees make easy: symbolic links (followed, dangling,
// looping back up, each directory read once), a tree deeper than the descriptor limit with paths
// past PATH_MAX, more workers than the descriptor limit allows, sparse files of gigabytes and
// terabytes, and directories an unprivileged user may not read (checked in a child
// run as user 65534 when the tests run as root).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/report.h"
#include "app/result.h"
#include "app/scan.h"
#include "app/scan_hooks.h"
#include "platform/files.h"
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
      {"to_dir", "real", 3},       // followed like a directory, but "real" is read already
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
  // a and b are read once each, and the walk ends.
  EXPECT_EQ(scan_count(tmp_.path()), 2);
}

TEST_F(ScanPosixTest, DeepTreePastPathMaxAndDescriptorLimit) {
  constexpr int kDepth = 2000;
  // Built with descriptors relative to the previous level: the full path is far
  // longer than PATH_MAX. Every 100 levels a file, and a side directory with one
  // more, so that directories deep down are also reached by their long paths.
  int fd = open(tmp_.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  for (int i = 0; i < kDepth; ++i) {
    ASSERT_EQ(mkdirat(fd, "dd", 0700), 0);
    if (i % 100 == 0) {
      int f = openat(fd, "file", O_WRONLY | O_CREAT, 0600);
      ASSERT_GE(f, 0);
      close(f);
      ASSERT_EQ(mkdirat(fd, "side", 0700), 0);
      f = openat(fd, "side/file", O_WRONLY | O_CREAT, 0600);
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
  for (std::int32_t workers : {1, 8}) {
    SCOPED_TRACE(workers);
    scan_hooks().workers = workers;
    struct rlimit low = old_limit;
    low.rlim_cur = 200;  // far fewer descriptors than levels
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    const std::int64_t counted = scan_count(tmp_.path());
    setrlimit(RLIMIT_NOFILE, &old_limit);

    EXPECT_EQ(counted, 2 * (kDepth / 100) + 1);
    std::size_t longest = 0;
    for (std::uint64_t i = 0; i < scan_state().nfiles; ++i)
      longest = std::max(longest, std::string(scan_state().files[i].path).size());
    EXPECT_EQ(longest, tmp_.path().size() + 3 * kDepth + std::string("/bottom").size());
    EXPECT_GT(longest, static_cast<std::size_t>(PATH_MAX));
  }
}

TEST_F(ScanPosixTest, MoreWorkersThanDescriptorsAllow) {
  constexpr int kDirs = 100;
  constexpr int kFiles = 100;
  for (int d = 0; d < kDirs; ++d)
    for (int f = 0; f < kFiles; ++f)
      tmp_.write_file("d" + std::to_string(d) + "/f" + std::to_string(f), 1);
  struct rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old_limit), 0);
  struct rlimit low = old_limit;
  low.rlim_cur = 48;  // fewer than one descriptor per worker
  scan_hooks().workers = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  const std::int64_t counted = scan_count(tmp_.path());
  setrlimit(RLIMIT_NOFILE, &old_limit);
  EXPECT_EQ(counted, kDirs * kFiles);
}

TEST_F(ScanPosixTest, LargeSparseFilesBytesIn64Bits) {
  constexpr std::int64_t kTiB = 1LL << 40;
  struct Row {
    std::int64_t size;  // sparse: no disk space used
    std::int64_t seconds_old;
    int bucket;
    const char* line;   // the bucket's line in the report
    const char* total;  // and the TOTAL line
  };
  const Row rows[] = {
      {3221225472LL, 0, 0, "< 1 day                 1         3.0G",
       "TOTAL                   1         3.0G"},
      {5 * kTiB, 400 * 86400, 5, "> 1 year                1         5.0T",
       "TOTAL                   1         5.0T"},
      {5 * kTiB, -3650 * 86400LL, 0, "< 1 day                 1         5.0T",  // ten years ahead
       "TOTAL                   1         5.0T"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.size);
    testsupport::TempDir tmp;
    const std::string big = tmp.write_file("big", 0);
    std::error_code ec;
    fs::resize_file(big, static_cast<std::uintmax_t>(row.size), ec);
    ASSERT_FALSE(ec) << ec.message();
    ASSERT_TRUE(platform_file_set_times(big.c_str(), now_ - row.seconds_old));
    const Result r = logic_run({tmp.path()});
    EXPECT_EQ(scan_state().bcount[row.bucket], 1);
    EXPECT_EQ(scan_state().bbytes[row.bucket], row.size);
    ASSERT_GE(r.out.size(), 9u);
    EXPECT_EQ(r.out[2 + row.bucket], row.line);
    EXPECT_EQ(r.out[8], row.total);
  }
}

// Two files of 5.7e18 bytes in two buckets: each bucket holds its own, and TOTAL is
// held at the largest 64-bit count instead of leaving one bucket out.
TEST_F(ScanPosixTest, TotalBytesSaturate) {
  constexpr std::int64_t kHuge = 5700000000000000000LL;
  // NOTE: a memory file system takes sparse files this large; disk file systems stop
  // at a few tebibytes.
  std::string dir = "/dev/shm/tarnscan-unit-XXXXXX";
  if (!mkdtemp(&dir[0])) GTEST_SKIP() << "no memory file system at /dev/shm";
  struct Cleanup {
    std::string dir;
    ~Cleanup() { fs::remove_all(dir); }
  } cleanup{dir};
  const std::int64_t ages[] = {0, 400 * 86400};
  for (int i = 0; i < 2; ++i) {
    const std::string f = dir + "/huge" + std::to_string(i);
    const int fd = open(f.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const bool sized = ftruncate(fd, kHuge) == 0;
    close(fd);
    if (!sized) GTEST_SKIP() << "this file system refuses a file of 5.7e18 bytes";
    ASSERT_TRUE(platform_file_set_times(f.c_str(), now_ - ages[i]));
  }
  const Result r = logic_run({dir});
  EXPECT_EQ(scan_state().bbytes[0], kHuge);
  EXPECT_EQ(scan_state().bbytes[5], kHuge);
  ASSERT_GE(r.out.size(), 9u);
  EXPECT_EQ(r.out[8], "TOTAL                   2   8388608.0T");
}

// Runs this test program again as user and group 65534 with only the test `name`;
// false (and `why` set) when that cannot be done here.
bool rerun_unprivileged(const char* name, int* status, std::string* why) {
  if (access("/usr/bin/setpriv", X_OK) != 0) {
    *why = "setpriv is missing";
    return false;
  }
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    *why = "cannot find this program";
    return false;
  }
  self[n] = '\0';
  const std::string filter = std::string("--gtest_filter=") + name;
  // The child's results stay out of the parent's result file.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "GTEST_OUTPUT=", 13) != 0) env.push_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(&e[0]);
  envp.push_back(nullptr);
  const char* argv[] = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                        self,      filter.c_str(),  nullptr};
  pid_t pid;
  if (posix_spawn(&pid, "/usr/bin/setpriv", nullptr, nullptr, const_cast<char**>(argv),
                  envp.data()) != 0 ||
      waitpid(pid, status, 0) != pid) {
    *why = "cannot start setpriv";
    return false;
  }
  if (WIFEXITED(*status) && WEXITSTATUS(*status) == 127) {
    *why = "setpriv cannot run this program as user 65534";
    return false;
  }
  return true;
}

TEST_F(ScanPosixTest, UnreadableDirectoryIsSkipped) {
  if (geteuid() == 0) {
    // NOTE: root reads every directory, so the checks run in a child without it.
    int status = 0;
    std::string why;
    if (!rerun_unprivileged("ScanPosixTest.UnreadableDirectoryIsSkipped", &status, &why))
      GTEST_SKIP() << "root reads every directory and " << why;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    return;
  }
  struct Row {
    mode_t mode;
    const char* what;
    const char* unreadable;  // the directory named on stderr when the tree is the top
  };
  const Row rows[] = {
      {0000, "no access", "locked"},
      {0100, "enter only: cannot be listed", "locked"},
      {0400, "list only: names without status, subdirectory not opened", "locked/sub"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testsupport::TempDir tmp;
    tmp.write_file("locked/f", 1);
    tmp.write_file("locked/sub/g", 1);
    tmp.write_file("open/f", 1);
    ASSERT_EQ(chmod(tmp.sub("locked").c_str(), row.mode), 0);
    for (const std::string& top : {tmp.path(), tmp.sub("locked")}) {
      const Result r = logic_run({top, "-n", "5"});
      EXPECT_EQ(r.rc, 0);
      // The report is as before; stderr names the directory (the window leaves it out).
      // NOTE: a top is read again through "." below it, which needs search permission.
      const std::string dir = top == tmp.path() ? tmp.sub(row.unreadable) : top;
      ASSERT_EQ(r.err.size(), 1u);
      EXPECT_EQ(r.err[0], "tarnscan: cannot read " + dir + ": Permission denied");
      EXPECT_EQ(r.console_err, 1u);
      EXPECT_EQ(scan_total_count(), top == tmp.path() ? 1 : 0) << top;
      EXPECT_EQ(r.out.size(), top == tmp.path() ? 13u : 12u);
    }
  }
}

// The directories that could not be read: the first ten in the walk's order (the top's
// tree before what a link leads to, each by path in byte order), whatever the workers.
TEST_F(ScanPosixTest, UnreadableLinesFollowTheWalkOrderAndStopAtTen) {
  if (geteuid() == 0) {
    int status = 0;
    std::string why;
    if (!rerun_unprivileged("ScanPosixTest.UnreadableLinesFollowTheWalkOrderAndStopAtTen", &status,
                            &why))
      GTEST_SKIP() << "root reads every directory and " << why;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    return;
  }
  struct Row {
    std::vector<std::string> locked;  // below the top
    std::vector<std::string> first;   // the lines' directories, in order
    const char* more;                 // the last line, or null
  };
  const Row rows[] = {
      {{"z0"}, {"z0", "a_link/m0"}, nullptr},
      {{"z9", "z8", "z7", "z6", "z5", "z4", "z3", "z2", "z1", "z0", "b/x"},
       {"b/x", "z0", "z1", "z2", "z3", "z4", "z5", "z6", "z7", "z8"},
       "tarnscan: 2 more directories could not be read"},
  };
  for (const Row& row : rows) {
    for (std::int32_t workers : {1, 8}) {
      SCOPED_TRACE(testing::Message() << row.locked.size() << " locked, " << workers << " workers");
      testsupport::TempDir tmp, other;
      tmp.write_file("plain", 1);
      for (const std::string& rel : row.locked) tmp.make_dir(rel);
      other.make_dir("m0");
      ASSERT_EQ(symlink(other.path().c_str(), tmp.sub("a_link").c_str()), 0);
      for (const std::string& rel : row.locked) ASSERT_EQ(chmod(tmp.sub(rel).c_str(), 0), 0);
      ASSERT_EQ(chmod(other.sub("m0").c_str(), 0), 0);
      scan_hooks().workers = workers;
      const Result r = logic_run({tmp.path()});
      EXPECT_EQ(r.rc, 0);
      EXPECT_EQ(scan_total_count(), 1);
      std::vector<std::string> want;
      for (const std::string& rel : row.first)
        want.push_back("tarnscan: cannot read " + tmp.sub(rel) + ": Permission denied");
      if (row.more) want.push_back(row.more);
      EXPECT_EQ(r.err, want);
      EXPECT_EQ(r.console_err, want.size());
      EXPECT_EQ(scan_state().unreadable_count, static_cast<std::int64_t>(row.locked.size() + 1));
      for (const std::string& rel : row.locked) chmod(tmp.sub(rel).c_str(), 0700);
      chmod(other.sub("m0").c_str(), 0700);
    }
  }
}

}  // namespace
