// The merge: documents read back (and refused), reports combined (sums, saturation,
// the list's order and cut, rows by path, unreadable lists), the same result whatever
// the order or grouping of the inputs, and a document written again reads the same.
#include "app/merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "app/report.h"
#include "app/result.h"
#include "app/scan.h"

namespace {

// The ceiling of the byte sums. CombinesTable starts one bucket 5 below it, so adding 12 more has
// to stop there instead of wrapping.
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();

// Only the first age bucket gets counts, and the time is fixed at 1000. The counts need not agree
// with the listed files: RefusesBadDocuments lists one file while bucket 0 says 0, and that
// document still parses.
MergeReport report(const std::string& path, std::int32_t top, std::vector<MergeFile> oldest,
                   std::int32_t files0 = 0, std::int64_t bytes0 = 0) {
  MergeReport r;
  r.inputs = {path};
  r.top = top;
  r.now = 1000;
  r.bcount[0] = files0;
  r.bbytes[0] = bytes0;
  r.oldest = std::move(oldest);
  return r;
}

// Keeps the list's order, so comparing the result checks the sorting and the cut as well as which
// files were kept.
std::vector<std::string> paths_of(const MergeReport& m) {
  std::vector<std::string> out;
  for (const MergeFile& f : m.oldest) out.push_back(f.path);
  return out;
}

// The merged report as the document it would be written as.
std::vector<std::string> as_document(const MergeReport& m) {
  // The load has to come first: add_json_report is handed only the title, the top and the inputs,
  // so the buckets and rows reach it through the state merge_load fills.
  EXPECT_TRUE(merge_load(m));
  Result r;
  add_json_report(r, merge_title(m), m.top, &m.inputs);
  scan_reset();
  return r.out;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// In the second row w ranks first (age 900, size 9). x and z tie at 900 and size 5, so h0:/srv/z
// goes before h1:/srv/x, and the smaller top, 2, then cuts x off.
TEST(Merge, CombinesTable) {
  const MergeReport a = report("h1:/srv", 3, {{900, 5, "h1:/srv/x"}, {10, 7, "h1:/srv/y"}}, 2, 12);
  const MergeReport b =
      report("h2:/srv", 2, {{900, 5, "h0:/srv/z"}, {900, 9, "h2:/srv/w"}}, 2, kMax64 - 5);
  MergeReport c =
      report("h3:/srv", 5, {{20, 1, "h3:/srv/q"}}, std::numeric_limits<std::int32_t>::max(), 1);
  c.now = 2000;
  struct Row {
    const char* what;
    std::vector<MergeReport> in;
    // -1 leaves the cut to the smallest top among the inputs, while 0 is a real limit that empties
    // the list. The sums ignore it: {a} at 0 still has 2 files and 12 bytes.
    std::int32_t limit;
    std::vector<std::string> listed;
    std::int32_t top;
    std::int32_t files0;
    std::int64_t bytes0;
  };
  const Row rows[] = {
      {"one input is itself", {a}, -1, {"h1:/srv/x", "h1:/srv/y"}, 3, 2, 12},
      // Older first, then larger, then by path; cut at the smallest top.
      {"ties by size then path", {a, b}, -1, {"h2:/srv/w", "h0:/srv/z"}, 2, 4, kMax64},
      {"-n cuts further",
       {a, c},
       1,
       {"h1:/srv/x"},
       1,
       std::numeric_limits<std::int32_t>::max(),
       13},
      {"-n 0 lists none", {a}, 0, {}, 0, 2, 12},
      {"three",
       {a, b, c},
       -1,
       {"h2:/srv/w", "h0:/srv/z"},
       2,
       std::numeric_limits<std::int32_t>::max(),
       kMax64},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const MergeReport m = merge_reports(row.in, row.limit);
    EXPECT_EQ(paths_of(m), row.listed);
    EXPECT_EQ(m.top, row.top);
    EXPECT_EQ(m.bcount[0], row.files0);  // saturated at 32 bits, as the scan's counts
    EXPECT_EQ(m.bbytes[0], row.bytes0);  // saturated at 64 bits
  }
  // a and b carry 1000 and c carries 2000; the merged report takes the later time, not the first
  // input's.
  const MergeReport all = merge_reports({a, b, c}, -1);
  EXPECT_EQ(all.now, 2000);
  EXPECT_EQ(merge_title(all), "h1:/srv, h2:/srv, h3:/srv");
}

// Both inputs have a row for srv/x, which must become one: newest is the smaller of 5 and 2, files
// are 1 + 2, bytes 10 + 20. srv/y holds just 4 bytes, but all are over a year old, so it still
// precedes srv/x, which has none.
TEST(Merge, RowsAddByPathAndUnreadableListsMerge) {
  MergeReport a = report("a", 1, {}), b = report("b", 1, {});
  a.has_by_dir = true;
  a.by_dir = {{"srv/x", 5, 1, 10, 10, 0}, {"srv/y", 400, 1, 4, 4, 4}};
  b.by_dir = {{"srv/x", 2, 2, 20, 0, 0}};
  b.has_by_dir = true;
  a.unreadable_count = 12;
  for (int i = 0; i < 10; ++i)
    a.unreadable.push_back({"a/d" + std::to_string(i), "Permission denied"});
  b.unreadable_count = 1;
  b.unreadable = {{"a/c", "Permission denied"}};
  const MergeReport m = merge_reports({a, b}, -1);
  ASSERT_EQ(m.by_dir.size(), 2u);
  EXPECT_EQ(m.by_dir[0].path, "srv/y");  // most bytes over a year first
  EXPECT_EQ(m.by_dir[1].path, "srv/x");
  EXPECT_EQ(m.by_dir[1].newest_days, 2);
  EXPECT_EQ(m.by_dir[1].files, 3);
  EXPECT_EQ(m.by_dir[1].bytes, 30);
  EXPECT_EQ(m.by_dir[1].bytes_over_90, 10);
  // Counts add up on their own, 12 + 1, whatever the lists hold. The lists pool 11 entries, a/c
  // and a/d0 to a/d9; sorted by path and cut, they lose a/d9.
  EXPECT_EQ(m.unreadable_count, 13);
  ASSERT_EQ(m.unreadable.size(), kUnreadableShown);
  EXPECT_EQ(m.unreadable.front().path, "a/c");  // by path
  EXPECT_EQ(m.unreadable.back().path, "a/d8");
}

TEST(Merge, OrderAndGroupingOfInputsDoNotMatter) {
  std::vector<MergeReport> in;
  for (int i = 0; i < 4; ++i) {
    std::vector<MergeFile> files;
    // Ages cycle through 0, 100 and 200 so that the inputs interleave. Four files have age 200,
    // and the smallest top of 3 leaves h0/f2, h3/f2 and h1/f1. The first two tie at size 12, so
    // only the path can settle them.
    for (int k = 0; k < 3; ++k)
      files.push_back(
          {100 * ((i + k) % 3), 10 + k, "h" + std::to_string(i) + "/f" + std::to_string(k)});
    in.push_back(report("h" + std::to_string(i), 3 + i, files, i, i));
    in.back().has_by_dir = true;
    in.back().by_dir = {{"common", i, 1, i, i, i}};
    in.back().unreadable_count = 1;
    in.back().unreadable = {{"h" + std::to_string(i) + "/locked", "Permission denied"}};
  }
  const std::vector<std::string> flat = as_document(merge_reports(in, -1));
  std::vector<MergeReport> reversed(in.rbegin(), in.rend());
  EXPECT_EQ(as_document(merge_reports(reversed, -1)), flat);
  // Partial merges cut early, and that must lose nothing: left keeps 3 of its 6 files and right
  // keeps 5. Neither limit is below the final 3, so a dropped file already has enough better ones
  // ahead of it.
  const MergeReport left = merge_reports({in[0], in[1]}, -1);
  const MergeReport right = merge_reports({in[2], in[3]}, -1);
  EXPECT_EQ(as_document(merge_reports({left, right}, -1)), flat);
  EXPECT_EQ(as_document(merge_reports({merge_reports({in[3], in[0], in[2]}, -1), in[1]}, -1)),
            flat);
}

// The bytes \xff and \xfe are not valid UTF-8, so these paths cannot survive as JSON text alone.
// The unreadable count of 3 must come back as written, not be taken from the single listed entry.
TEST(Merge, DocumentReadsBackToTheSameReport) {
  MergeReport a = report("srv/\xff", 2, {{400, 5, "srv/\xff/old"}, {3, 1, "srv/new"}}, 1, 6);
  a.has_by_dir = true;
  a.by_dir = {{"srv/\xff", 3, 2, 6, 5, 5}};
  a.unreadable_count = 3;
  a.unreadable = {{"srv/\xfe", "Permission denied"}};
  const std::vector<std::string> doc = as_document(merge_reports({a}, -1));
  MergeReport back;
  std::string why;
  ASSERT_TRUE(merge_parse(joined(doc), &back, &why)) << why;
  EXPECT_EQ(back.inputs, a.inputs);  // exact bytes through path_base64
  EXPECT_EQ(paths_of(back), paths_of(a));
  EXPECT_EQ(back.by_dir[0].path, "srv/\xff");
  EXPECT_EQ(back.unreadable[0].path, "srv/\xfe");
  EXPECT_EQ(back.unreadable_count, 3);
  EXPECT_EQ(as_document(merge_reports({back}, -1)), doc);
}

TEST(Merge, RefusesBadDocuments) {
  const std::string good =
      joined(as_document(merge_reports({report("t", 1, {{5, 5, "t/x"}})}, -1)));
  MergeReport out;
  std::string why;
  // The unchanged document has to parse, or the rows below could be refused for a reason other
  // than their own edit.
  ASSERT_TRUE(merge_parse(good, &out, &why)) << why;
  // Replaces the first match only, which is why the "files" edits are reported against buckets[0].
  // The expectation catches an edit whose text is no longer in the document and would change
  // nothing.
  auto with = [&good](const std::string& from, const std::string& to) {
    std::string s = good;
    const std::size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
  };
  struct Row {
    std::string text;
    const char* why;  // a part of the reason
  };
  const Row rows[] = {
      {"", "not JSON"},
      {"[1, 2]", "no object"},
      {"{\"a\": 1, \"a\": 2}", "duplicate key \"a\""},
      {with("\"top\": 1", "\"top\": 1, \"top\": 1"), "duplicate key \"top\""},
      {std::string(100, '[') + std::string(100, ']'), "nested more than 16 deep"},
      {with("\"format\": \"tarnscan-report/1\",", ""), "no \"format\""},
      {with("tarnscan-report/1", "tarnscan-report/2"), "is not \"tarnscan-report/1\""},
      {with("\"files\": 0", "\"files\": -1"), "buckets[0].files: -1 is negative"},
      {with("\"files\": 0", "\"files\": 1.5"), "not a whole number"},
      {with("\"files\": 0", "\"files\": 18446744073709551615"), "too large"},
      {with("\"size\": 5", "\"size\": \"5\""), "oldest[0].size: not a whole number"},
      {with("\"top\": 1", "\"top\": 0"), "more than its top of 0"},
      {with("\"path\": \"t/x\"", "\"path\": \"t/\\u0000\""), "NUL"},
      {with("\"path\": \"t/x\"", "\"path\": \"t/x\", \"path_base64\": \"*\""), "not base64"},
      {with("\"< 1 day\"", "\"today\""), "is not \"< 1 day\""},
      {good + "x", "not JSON"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text.substr(0, 120));
    // Cleared so that a reason left by the previous row cannot satisfy this one.
    why.clear();
    EXPECT_FALSE(merge_parse(row.text, &out, &why));
    EXPECT_NE(why.find(row.why), std::string::npos) << why;
  }
  // One byte over the limit. The text is blank as well, so the reason shows that size is what
  // refused it.
  EXPECT_FALSE(merge_parse(std::string(kMergeMaxBytes + 1, ' '), &out, &why));
  EXPECT_NE(why.find("larger than"), std::string::npos) << why;
}

TEST(Merge, CommandErrors) {
  struct Row {
    std::vector<std::string> args;
    const char* err;
  };
  const Row rows[] = {
      {{"--merge"}, "tarnscan: --merge needs at least one FILE (written by tarnscan --json)"},
      {{"--merge", "x.json", "--by-dir"},
       "tarnscan: --merge takes FILE..., -n N and --json, not --by-dir"},
      {{"--merge", "/no/such/tarnscan.json"},
       "tarnscan: --merge: /no/such/tarnscan.json: cannot open: No such file or directory"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.err);
    const Result r = logic_run(row.args);
    EXPECT_EQ(r.rc, 2);
    // A refused command prints nothing to its output and exactly one error line, with exit code 2.
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(r.err, std::vector<std::string>{row.err});
  }
}

}  // namespace
