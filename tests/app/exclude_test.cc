// The --exclude matcher: globs against names and paths (a table), the case rule, the
// patterns it refuses, and a scan that leaves out what the patterns name.
#include "app/exclude.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/report.h"
#include "app/result.h"
#include "platform/name_case.h"
#include "scan_fixture.h"

namespace {

TEST(GlobMatch, Table) {
  struct Row {
    const char* pattern;
    const char* text;
    bool fold;
    bool match;
  };
  const Row rows[] = {
      {"*.iso", "disk.iso", false, true},
      {"*.iso", "disk.iso.part", false, false},
      {"*.iso", ".iso", false, true},
      {"*", "", false, true},
      {"?", "", false, false},
      {"a?c", "abc", false, true},
      {"a?c", "ac", false, false},
      {"a*b*c", "aXbYbZc", false, true},
      {"a*b*c", "aXbYbZ", false, false},
      {"*a*a*a*b", "aaaaaaaaaaaaaaaaaaaa", false, false},
      {"[abc]x", "bx", false, true},
      {"[abc]x", "dx", false, false},
      {"[!abc]x", "dx", false, true},
      {"[^abc]x", "ax", false, false},
      {"[a-c]", "b", false, true},
      {"[a-c]", "-", false, false},
      {"[a-]", "-", false, true},
      {"[]]", "]", false, true},
      {"[!]]", "]", false, false},
      {"[*]", "*", false, true},
      {"[*]", "x", false, false},
      {"[", "[", false, true},  // malformed: matches itself
      // No wildcard takes a '/'; a '/' matches only a '/'.
      {"cache/*", "cache/x", false, true},
      {"cache/*", "cache/x/y", false, false},
      {"cache/*", "a/cache/x", false, false},
      {"*", "a/b", false, false},
      {"a?b", "a/b", false, false},
      {"a[/]b", "a/b", false, false},
      {"*/*/z", "a/b/z", false, true},
      // Case: bytes compare exactly unless folded, and only ASCII letters fold.
      {"*.ISO", "disk.iso", false, false},
      {"*.ISO", "disk.iso", true, true},
      {"[A-C]x", "bX", true, true},
      {"[a-c]", "B", true, true},
      {"\xc3\x89t\xc3\xa9", "\xc3\xa9t\xc3\xa9", true, false},  // "Été" and "été"
      {"[\xc3\x89\xc3\xa9]t\xc3\xa9", "\xc3\xa9t\xc3\xa9", true, true},
      // '?' takes one whole UTF-8 character; a stray byte is one character too.
      {"?t?", "\xc3\xa9t\xc3\xa9", false, true},
      {"??t", "\xc3\xa9t", false, false},
      {"?x", "\xffx", false, true},
      {"[\xc3\xa0-\xc3\xbf]", "\xc3\xa9", false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.pattern << " ~ " << row.text << " fold " << row.fold);
    EXPECT_EQ(glob_match(row.pattern, row.text, row.fold), row.match);
  }
}

TEST(ExcludeList, NamesAndPathsAndRefusals) {
  ExcludeList list;
  std::string why;
  ASSERT_TRUE(exclude_add(list, "*.tmp", &why));
  ASSERT_TRUE(exclude_add(list, "/build/out", &why));  // a leading '/' only anchors
  ASSERT_TRUE(exclude_add(list, "cache/*", &why));
  EXPECT_EQ(list.names.size(), 1u);
  EXPECT_EQ(list.paths, (std::vector<std::string>{"build/out", "cache/*"}));
  struct Row {
    const char* name;
    const char* rel;
    bool out;
  };
  const Row rows[] = {
      {"x.tmp", "deep/down/x.tmp", true},  // a name pattern holds at any depth
      {"out", "build/out", true},
      {"out", "src/build/out", false},  // a path pattern holds from the top
      {"x", "cache/x", true},
      {"cache", "cache", false},
      {"y", "cache/x/y", false},  // never met: cache/x is not entered
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rel);
    EXPECT_EQ(excluded(list, row.name, row.rel), row.out);
    // The same answer in the two halves a reader asks for when it meets a file before
    // it knows its directory's path.
    const std::string rel = row.rel;
    const std::size_t slash = rel.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : rel.substr(0, slash);
    EXPECT_EQ(exclude_by_name(list, row.name) ||
                  exclude_dir_matches(list, exclude_last_mask(list, row.name), dir),
              row.out);
  }
  ExcludeList top_only;
  ASSERT_TRUE(exclude_add(top_only, "/a.txt", &why));  // one segment: the top's own entry
  EXPECT_TRUE(exclude_dir_matches(top_only, exclude_last_mask(top_only, "a.txt"), ""));
  EXPECT_FALSE(exclude_dir_matches(top_only, exclude_last_mask(top_only, "a.txt"), "sub"));
  EXPECT_EQ(exclude_last_mask(top_only, "b.txt"), 0u);
  const char* const bad[] = {"[abc", "a/[b/c]", "", "/", "ok/[!"};
  for (const char* p : bad) {
    SCOPED_TRACE(p);
    ExcludeList l;
    EXPECT_FALSE(exclude_add(l, p, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(exclude_empty(l));
  }
}

using ExcludeScanTest = ScanFixture;

// Scans the tree with `patterns` and returns the recorded paths below it.
std::vector<std::string> scan_excluding(const testsupport::TempDir& tmp,
                                        const std::vector<std::string>& patterns) {
  std::vector<std::string> args = {tmp.path(), "-n", "100"};
  for (const std::string& p : patterns) {
    args.push_back("--exclude");
    args.push_back(p);
  }
  const Result r = logic_run(args);
  EXPECT_EQ(r.rc, 0);
  std::vector<std::string> rel;
  for (const std::string& p : recorded_paths()) rel.push_back(p.substr(tmp.path().size() + 1));
  return rel;
}

TEST_F(ExcludeScanTest, LeavesOutWhatThePatternsName) {
  for (const char* rel : {"keep.txt", "a.ISO", "b.iso", "cache/x/deep", "cache/top", "src/cache/y",
                          "node_modules/m/index.js", "src/node_modules/n"})
    tmp_.write_file(rel, 10);
  const bool fold = platform_names_fold_case();
  struct Row {
    std::vector<std::string> patterns;
    std::vector<std::string> kept;
  };
  const std::vector<std::string> all = {"a.ISO",       "b.iso",
                                        "cache/top",   "cache/x/deep",
                                        "keep.txt",    "node_modules/m/index.js",
                                        "src/cache/y", "src/node_modules/n"};
  const Row rows[] = {
      {{}, all},
      {{"node_modules"},
       {"a.ISO", "b.iso", "cache/top", "cache/x/deep", "keep.txt", "src/cache/y"}},
      {{"cache/*"},
       {"a.ISO", "b.iso", "keep.txt", "node_modules/m/index.js", "src/cache/y",
        "src/node_modules/n"}},
      {{"*.iso", "src"},
       fold ? std::vector<std::string>{"cache/top", "cache/x/deep", "keep.txt",
                                       "node_modules/m/index.js"}
            : std::vector<std::string>{"a.ISO", "cache/top", "cache/x/deep", "keep.txt",
                                       "node_modules/m/index.js"}},
      {{"*"}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.patterns));
    EXPECT_EQ(scan_excluding(tmp_, row.patterns), row.kept);
    EXPECT_EQ(scan_total_count(), static_cast<std::int64_t>(row.kept.size()));
  }
}

TEST_F(ExcludeScanTest, MalformedPatternIsAUsageError) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{".", "--exclude", "[x"}, {"--exclude=a/[b", "."}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    const Result r = logic_run(args);
    EXPECT_EQ(r.rc, 2);
    EXPECT_TRUE(r.out.empty());
    ASSERT_EQ(r.err.size(), 1u);
    EXPECT_NE(r.err[0].find("unclosed '['"), std::string::npos) << r.err[0];
  }
}

}  // namespace
