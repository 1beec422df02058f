// The walk with one worker and with many, held against a plain depth-first walk
// written here: a generated tree with links records what that walk finds and gives the
// same report whatever the worker count, and link loops of every shape end with each
// file counted as often as the depth-first walk counts it.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/tarnscan.h"
#include "scan_fixture.h"

namespace {

const std::int32_t kWorkerCounts[] = {1, 3, 16};

using Way = std::vector<std::pair<dev_t, ino_t>>;

// The files a depth-first walk finds under `dir`: links followed, a directory whose
// identity is already on the way down from the top not entered again.
void reference_walk(const std::string& dir, Way& way, std::vector<std::string>& out) {
  struct stat self;
  if (stat(dir.c_str(), &self) != 0 || !S_ISDIR(self.st_mode)) return;
  for (const auto& id : way)
    if (id.first == self.st_dev && id.second == self.st_ino) return;
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  way.emplace_back(self.st_dev, self.st_ino);
  std::vector<std::string> names;
  while (struct dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(d);
  for (const std::string& name : names) {
    const std::string p = dir + "/" + name;
    struct stat st;
    if (stat(p.c_str(), &st) != 0) continue;
    if (S_ISREG(st.st_mode)) out.push_back(p);
    if (S_ISDIR(st.st_mode)) reference_walk(p, way, out);
  }
  way.pop_back();
}

std::vector<std::string> reference_paths(const std::string& top) {
  Way way;
  std::vector<std::string> out;
  reference_walk(top, way, out);
  std::sort(out.begin(), out.end());
  return out;
}

class ScanParallelTest : public ScanFixture {
 protected:
  void link(const char* target, const std::string& rel) {
    ASSERT_EQ(symlink(target, tmp_.sub(rel).c_str()), 0) << rel;
  }
};

TEST_F(ScanParallelTest, LinkedTreeLikeADepthFirstWalkForAnyWorkerCount) {
  const std::vector<std::string> files = make_generated_tree(tmp_, now_, 60, 3000);
  // The directory of the most deeply nested file, relative to the top.
  std::string deep =
      *std::max_element(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        return std::count(a.begin(), a.end(), '/') < std::count(b.begin(), b.end(), '/');
      });
  deep = deep.substr(tmp_.path().size() + 1, deep.rfind('/') - tmp_.path().size() - 1);
  ASSERT_GE(std::count(deep.begin(), deep.end(), '/'), 2) << deep;
  tmp_.write_file("d1/known", 77);
  link("d1", "to_d1");           // another subtree, walked twice
  link(".", deep + "/self");     // its own directory
  link("../..", deep + "/up");   // an ancestor
  link("missing", "dangling");   // skipped
  link("known", "d1/to_known");  // a file, counted twice
  const std::vector<std::string> want = reference_paths(tmp_.path());
  ASSERT_GT(want.size(), 3002u);
  std::vector<std::string> first;
  for (std::int32_t workers : kWorkerCounts) {
    SCOPED_TRACE(workers);
    scan_state().workers = workers;
    const Result r = logic_run({tmp_.path(), "-n", "100000"});
    EXPECT_EQ(r.rc, 0);
    EXPECT_TRUE(r.err.empty());
    EXPECT_EQ(r.out.size(), 12 + want.size());
    EXPECT_EQ(recorded_paths(), want);
    if (first.empty())
      first = canonical_report(r.out);
    else
      EXPECT_EQ(canonical_report(r.out), first);
  }
}

TEST_F(ScanParallelTest, LinkLoopsCountLikeADepthFirstWalk) {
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
      // a, b, a/to_c = c, (c/to_a = a: on the way); c, c/to_a = a, b, (a/to_c = c)
      {"links to each other's directories", {{"../c", "a/to_c"}, {"../a", "c/to_a"}}, 6},
      // a, b, b/back = c, (c/to_b = b: on the way); c, c/to_b = b, (b/back = c)
      {"loop through a deeper directory", {{"../a/b", "c/to_b"}, {"../../c", "a/b/back"}}, 5},
  };
  for (const Row& row : rows) {
    testsupport::TempDir tmp;
    tmp.write_file("a/f1", 1);
    tmp.write_file("a/b/f2", 2);
    tmp.write_file("c/f3", 3);
    for (const auto& l : row.links) ASSERT_EQ(symlink(l.first, tmp.sub(l.second).c_str()), 0);
    const std::vector<std::string> want = reference_paths(tmp.path());
    ASSERT_EQ(static_cast<std::int64_t>(want.size()), row.files) << row.name;
    for (std::int32_t workers : kWorkerCounts) {
      SCOPED_TRACE(testing::Message() << row.name << ", " << workers << " workers");
      scan_state().workers = workers;
      scan_tree(tmp.path(), now_);
      EXPECT_EQ(scan_total_count(), row.files);
      EXPECT_EQ(recorded_paths(), want);
    }
  }
}

}  // namespace
