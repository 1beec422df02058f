// The walk with one worker and with many, held against a reference walk written here
// that reads each directory once: round by round of links passed, the entry points of
// a round in byte order of their paths, each one depth first in byte order. Trees with
// links to an ancestor's parent, to siblings, to the file system's root and loops of
// every shape give exactly the reference's directories, paths and report, whatever
// the worker count.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/report.h"
#include "app/result.h"
#include "app/scan.h"
#include "app/scan_hooks.h"
#include "scan_fixture.h"

namespace {

const std::int32_t kWorkerCounts[] = {1, 3, 16, 64};

using Id = std::pair<std::uint64_t, std::uint64_t>;

struct Reference {
  std::set<std::pair<std::string, Id>> dirs;  // path read under, identity
  std::vector<std::string> files;             // sorted
};

// Reads `dir` and, depth first in byte order of their paths, the directories below it
// that are no link and not read yet; links to directories wait for the next round.
void reference_read(const std::string& dir, std::set<Id>& seen, Reference& ref,
                    std::set<std::string>& next) {
  struct stat self;
  if (stat(dir.c_str(), &self) != 0 || !S_ISDIR(self.st_mode)) return;
  const Id id(self.st_dev, self.st_ino);
  if (!seen.insert(id).second) return;
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  ref.dirs.emplace(dir, id);
  std::vector<std::string> subdirs;
  while (struct dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string p = dir + "/" + name;
    struct stat st, lst;
    if (stat(p.c_str(), &st) != 0 || lstat(p.c_str(), &lst) != 0) continue;
    if (S_ISREG(st.st_mode)) ref.files.push_back(p);
    if (!S_ISDIR(st.st_mode)) continue;
    if (S_ISLNK(lst.st_mode))
      next.insert(p);
    else
      subdirs.push_back(p);
  }
  closedir(d);
  std::sort(subdirs.begin(), subdirs.end(), [](const std::string& a, const std::string& b) {
    return a + "/" < b + "/";  // the order of everything below them
  });
  for (const std::string& p : subdirs) reference_read(p, seen, ref, next);
}

Reference reference_walk(const std::string& top) {
  Reference ref;
  std::set<Id> seen;
  std::set<std::string> round = {top};
  while (!round.empty()) {
    std::set<std::string> next;
    for (const std::string& p : round) reference_read(p, seen, ref, next);
    round.swap(next);
  }
  std::sort(ref.files.begin(), ref.files.end());
  return ref;
}

// What one walk read: each directory's path and identity, and how often it was read.
struct Watch {
  std::mutex mu;
  std::set<std::pair<std::string, Id>> dirs;
  std::map<Id, int> reads;
  void attach() {
    scan_hooks().on_dir_read = [this](const std::string& p, std::uint64_t v, std::uint64_t i) {
      std::lock_guard<std::mutex> lock(mu);
      dirs.emplace(p, Id(v, i));
      ++reads[Id(v, i)];
    };
  }
  int most_reads() const {
    int most = 0;
    for (const auto& r : reads) most = std::max(most, r.second);
    return most;
  }
};

class ScanParallelTest : public ScanFixture {
 protected:
  void TearDown() override {
    scan_hooks().on_dir_read = nullptr;
    ScanFixture::TearDown();
  }
  void link(const char* target, const std::string& rel) {
    ASSERT_EQ(symlink(target, tmp_.sub(rel).c_str()), 0) << rel;
  }
  // Scans `top` with every worker count and holds each run against the reference.
  void expect_like_reference(const std::string& top, std::size_t min_files) {
    const Reference want = reference_walk(top);
    ASSERT_GE(want.files.size(), min_files);
    std::vector<std::string> first;
    for (std::int32_t workers : kWorkerCounts) {
      SCOPED_TRACE(testing::Message() << workers << " workers");
      scan_hooks().workers = workers;
      Watch watch;
      watch.attach();
      const Result r = logic_run({top, "-n", "100000"});
      scan_hooks().on_dir_read = nullptr;
      EXPECT_EQ(r.rc, 0);
      EXPECT_EQ(watch.most_reads(), 1);
      EXPECT_EQ(watch.dirs, want.dirs);
      EXPECT_EQ(scan_total_count(), static_cast<std::int64_t>(want.files.size()));
      EXPECT_EQ(recorded_paths(), want.files);
      if (first.empty())
        first = r.out;
      else
        EXPECT_EQ(r.out, first);  // byte for byte, ties included
    }
  }
};

TEST_F(ScanParallelTest, LinkedTreeIsReadOnceUnderItsFirstPath) {
  // The top is tmp/scan; tmp/other is outside it, reached only through a link.
  testsupport::TempDir& t = tmp_;
  t.make_dir("scan");
  t.write_file("other/outside.bin", 50);
  t.write_file("other/deeper/x", 51);
  make_generated_tree(t, now_, 60, 3000);  // d1 ... below tmp itself
  ASSERT_EQ(rename(t.sub("d1").c_str(), t.sub("scan/d1").c_str()), 0);
  t.write_file("scan/d1/known", 77);
  t.write_file("scan/b/sib", 5);
  link("../..", "scan/d1/up");   // an ancestor's parent: tmp, holding scan and other
  link("../b", "scan/d1/to_b");  // a sibling read already
  link("../d1", "scan/b/back");  // and one the other way
  link("missing", "scan/dangling");
  link("known", "scan/d1/to_known");              // a file: counted again
  link("../../other/deeper", "scan/b/a_deeper");  // outside, a subtree of what "up" reaches
  expect_like_reference(t.sub("scan"), 8);
  // Through "up" the walk reaches "other" (outside) and the top's parent, never the top
  // again; "a_deeper" sorts before "up" and wins the deeper directory.
  const Reference ref = reference_walk(t.sub("scan"));
  std::set<std::string> paths;
  for (const auto& d : ref.dirs) paths.insert(d.first);
  EXPECT_TRUE(paths.count(t.sub("scan/b/a_deeper")));
  EXPECT_TRUE(paths.count(t.sub("scan/d1/up/other")));
  EXPECT_FALSE(paths.count(t.sub("scan/d1/up/other/deeper")));
}

TEST_F(ScanParallelTest, LinkLoopsReadEveryDirectoryOnce) {
  struct Row {
    const char* name;
    std::vector<std::pair<const char*, const char*>> links;  // target, link
    std::int64_t files;
  };
  // The tree: a/f1, a/b/f2, c/f3.
  const Row rows[] = {
      {"link to its own directory", {{".", "a/self"}}, 3},
      {"link to the top from below", {{"../..", "a/b/up"}}, 3},
      {"link to the parent", {{"..", "a/b/up"}}, 3},
      {"links to each other's directories", {{"../c", "a/to_c"}, {"../a", "c/to_a"}}, 3},
      {"loop through a deeper directory", {{"../a/b", "c/to_b"}, {"../../c", "a/b/back"}}, 3},
      {"a link to a file counts again", {{"f3", "c/again"}}, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testsupport::TempDir tmp;
    tmp.write_file("a/f1", 1);
    tmp.write_file("a/b/f2", 2);
    tmp.write_file("c/f3", 3);
    for (const auto& l : row.links) ASSERT_EQ(symlink(l.first, tmp.sub(l.second).c_str()), 0);
    const Reference want = reference_walk(tmp.path());
    ASSERT_EQ(static_cast<std::int64_t>(want.files.size()), row.files);
    for (std::int32_t workers : kWorkerCounts) {
      SCOPED_TRACE(testing::Message() << workers << " workers");
      scan_hooks().workers = workers;
      Watch watch;
      watch.attach();
      scan_tree(tmp.path(), now_);
      scan_hooks().on_dir_read = nullptr;
      EXPECT_EQ(watch.most_reads(), 1);
      EXPECT_EQ(watch.dirs, want.dirs);
      EXPECT_EQ(scan_total_count(), row.files);
      EXPECT_EQ(recorded_paths(), want.files);
    }
  }
}

TEST_F(ScanParallelTest, TiesAreListedInByteOrderForAnyWorkerCount) {
  // 120 files of one age and size in 40 directories: the first five in byte order.
  std::vector<std::string> all;
  for (int d = 0; d < 40; ++d)
    for (int f = 0; f < 3; ++f) {
      all.push_back(tmp_.write_file("d" + std::to_string(d) + "/f" + std::to_string(f), 10));
      ASSERT_TRUE(platform_file_set_times(all.back().c_str(), now_ - 100 * 86400));
    }
  std::sort(all.begin(), all.end());
  for (std::int32_t workers : kWorkerCounts) {
    SCOPED_TRACE(testing::Message() << workers << " workers");
    scan_hooks().workers = workers;
    for (int run = 0; run < 3; ++run) {
      const Result r = logic_run({tmp_.path(), "-n", "5"});
      ASSERT_EQ(r.out.size(), 17u);
      for (int i = 0; i < 5; ++i)
        EXPECT_EQ(r.out[12 + i], "     100        10B  " + all[static_cast<std::size_t>(i)]);
      EXPECT_LE(scan_state().capfiles, 5u);  // only what can be listed is kept
    }
  }
}

// The file system's root, in a child that makes a small tree its root (as root, with
// chroot): a link to "/" from inside the scanned folder leads back over the whole
// system, the scanned folder included, and still every directory is read once.
TEST_F(ScanParallelTest, LinkToTheFileSystemRootReadsEveryDirectoryOnce) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for chroot, to give the child a root of its own";
  tmp_.write_file("home/user/notes.txt", 10);
  tmp_.write_file("home/user/.wine/drive_c/windows/system.ini", 20);
  tmp_.write_file("usr/lib/libx.so", 30);
  tmp_.write_file("etc/hosts", 40);
  link("/", "home/user/.wine/z:");
  link("../drive_c", "home/user/.wine/c:");
  link("usr/lib", "lib");
  link("/home/user", "usr/lib/home-again");
  const pid_t pid = fork();
  if (pid == 0) {
    if (chroot(tmp_.path().c_str()) != 0 || chdir("/") != 0) _exit(3);
    const Reference want = reference_walk("/home/user");
    for (std::int32_t workers : kWorkerCounts) {
      scan_hooks().workers = workers;
      Watch watch;
      watch.attach();
      scan_tree("/home/user", now_);
      scan_hooks().on_dir_read = nullptr;
      if (watch.most_reads() != 1 || watch.dirs != want.dirs) _exit(1);
      if (scan_total_count() != 4 || recorded_paths() != want.files) _exit(2);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a directory read twice or under another path; "
                                       "2: other files; 3: chroot failed";
}

}  // namespace
