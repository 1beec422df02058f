// The scan command's extra options on small trees: --by-dir against summaries worked
// out here, --json's shape (its values are checked by an independent parser in the
// end-to-end suite), and the option table: joined forms and values are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "app/report.h"
#include "app/result.h"
#include "app/scan.h"
#include "app/scan_hooks.h"
#include "platform/files.h"
#include "scan_fixture.h"

namespace {

// Being 64 bits wide, it makes the age product below 64-bit as well.
constexpr std::int64_t kDay = 86400;

// One file of the test tree: its path relative to the temporary directory, its size in bytes and
// its age in whole days.
struct FileSpec {
  const char* rel;
  long long size;
  int days;
};

// Covers a file directly in the top, files nested deeper than one level, and ages on both sides of
// 90 and 365 days. Only "a" (1000 + 3000 bytes) and "c" (7 bytes) hold anything older than a year,
// so the other rows tie at 0 and test the order by path.
const FileSpec kTree[] = {
    {"top.txt", 100, 3},          {"a/x", 1000, 400},   {"a/y", 2000, 10},
    {"a/deep/z", 3000, 800},      {"b/old", 5000, 100}, {"b/new", 10, 0},
    {"c/one/two/three", 7, 2000}, {"d/fresh", 4000, 1},
};

class ScanOptionsTest : public ScanFixture {
 protected:
  // The extra 30 seconds put each file just past its whole number of days, so the age still rounds
  // down to that number when the scan starts a little after now_ was taken.
  void SetUp() override {
    for (const FileSpec& f : kTree) {
      const std::string p = tmp_.write_file(f.rel, f.size);
      ASSERT_TRUE(platform_file_set_times(p.c_str(), now_ - f.days * kDay - 30));
    }
    // A branch with directories but no files, which must not produce a row.
    tmp_.make_dir("empty/inner");
  }
};

// Builds the summaries straight from kTree, without the walk, and then holds both the by_dir
// records and the printed section against them.
TEST_F(ScanOptionsTest, ByDirMatchesSummariesWorkedOutHere) {
  // The reference: every file goes to the top entry it lies under.
  std::map<std::string, DirSummary> want;
  for (const FileSpec& f : kTree) {
    const std::string rel = f.rel;
    const std::size_t slash = rel.find('/');
    // A file without a slash lies in the top itself and is charged to the top's own path; a/deep/z
    // is charged to "a".
    const std::string path =
        slash == std::string::npos ? tmp_.path() : tmp_.sub(rel.substr(0, slash));
    // The first file of a directory creates its summary with that file's age as the newest;
    // starting from 0 would make the minimum below stay 0. Later files get the existing entry
    // back.
    DirSummary& d = want.try_emplace(path, DirSummary{path, f.days, 0, 0, 0, 0}).first->second;
    d.newest_days = std::min(d.newest_days, f.days);
    ++d.files;
    d.bytes += f.size;
    // Both limits are inclusive and overlap: the 400 day old a/x counts in both sums, the 100 day
    // old b/old only in the first.
    if (f.days >= 90) d.bytes_over_90 += f.size;
    if (f.days >= 365) d.bytes_over_365 += f.size;
  }
  std::vector<DirSummary> rows;
  for (const auto& kv : want) rows.push_back(kv.second);
  // Most bytes over a year first, then by path: a, c, the top itself, b, d.
  std::sort(rows.begin(), rows.end(), [](const DirSummary& a, const DirSummary& b) {
    return a.bytes_over_365 != b.bytes_over_365 ? a.bytes_over_365 > b.bytes_over_365
                                                : a.path < b.path;
  });
  // Rows, sums and order must not depend on how many workers share the walk.
  for (std::int32_t workers : {1, 4, 16}) {
    SCOPED_TRACE(workers);
    scan_hooks().workers = workers;
    const Result r = logic_run({tmp_.path(), "-n", "2", "--by-dir"});
    ASSERT_EQ(r.rc, 0);
    const std::vector<DirSummary>& got = scan_state().by_dir;
    ASSERT_EQ(got.size(), rows.size());  // "empty" has no file and no row
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(rows[i].path);
      EXPECT_EQ(got[i].path, rows[i].path);
      EXPECT_EQ(got[i].newest_days, rows[i].newest_days);
      EXPECT_EQ(got[i].files, rows[i].files);
      EXPECT_EQ(got[i].bytes, rows[i].bytes);
      EXPECT_EQ(got[i].bytes_over_90, rows[i].bytes_over_90);
      EXPECT_EQ(got[i].bytes_over_365, rows[i].bytes_over_365);
    }
    // The report, then the list of two, an empty line, the section.
    ASSERT_EQ(r.out.size(), 12u + 2 + 3 + rows.size());
    // Index 14 follows the 12 report lines and the two listed files; the title, the column heads
    // and the rows come after it.
    EXPECT_EQ(r.out[14], "");
    EXPECT_EQ(r.out[15], "by directory (most bytes older than 1 year first):");
    EXPECT_EQ(r.out[16],
              "UNTOUCHED(days)      FILES        BYTES    > 90 DAYS     > 1 YEAR  DIRECTORY");
    // "a" has 1000 + 2000 + 3000 = 6000 bytes, shown as 5.9K, of which 4000 (3.9K) are past both
    // limits; its newest file is 10 days old.
    EXPECT_EQ(r.out[17], "             10          3         5.9K         3.9K         3.9K  " +
                             tmp_.sub("a"));
    EXPECT_EQ(r.out.back(), "              1          1         3.9K           0B           0B  " +
                                tmp_.sub("d"));
  }
}

// Argument order makes no difference, and --by-dir only appends: the plain report has to be an
// exact prefix of the longer one.
TEST_F(ScanOptionsTest, WithoutTheNewOptionsTheReportIsUnchanged) {
  const Result plain = logic_run({tmp_.path(), "-n", "3"});
  const Result same = logic_run({"-n", "3", tmp_.path()});
  EXPECT_EQ(plain.out, same.out);
  EXPECT_EQ(plain.out.size(), 15u);
  // Has to be checked before the next run, which fills by_dir.
  EXPECT_TRUE(scan_state().by_dir.empty());
  const Result by_dir = logic_run({tmp_.path(), "-n", "3", "--by-dir"});
  // Also guards the comparison below, which reads as many lines from the second report as the
  // first one has.
  ASSERT_GT(by_dir.out.size(), plain.out.size());
  EXPECT_TRUE(std::equal(plain.out.begin(), plain.out.end(), by_dir.out.begin()));
}

// Pins the first lines and the closing brace, and checks that no line of the text report is mixed
// in. The second run shows that --by-dir adds its array to the document.
TEST_F(ScanOptionsTest, JsonIsOneDocumentInPlaceOfTheReport) {
  const Result r = logic_run({tmp_.path(), "--json", "-n", "2"});
  ASSERT_EQ(r.rc, 0);
  ASSERT_GE(r.out.size(), 3u);
  EXPECT_EQ(r.out.front(), "{");
  EXPECT_EQ(r.out.back(), "}");
  EXPECT_EQ(r.out[1], "  \"format\": \"tarnscan-report/1\",");
  EXPECT_EQ(r.out[2], "  \"path\": \"" + tmp_.path() + "\",");
  for (const std::string& line : r.out) EXPECT_EQ(line.find("age distribution"), std::string::npos);
  const Result with_dirs = logic_run({tmp_.path(), "--json", "--by-dir"});
  EXPECT_NE(std::find(with_dirs.out.begin(), with_dirs.out.end(), "  \"by_dir\": ["),
            with_dirs.out.end());
}

// The rows leave out the directory, which the loop puts in front of each argument list. The last
// row combines all the options and must still give JSON.
TEST_F(ScanOptionsTest, OptionTable) {
  struct Row {
    std::vector<std::string> args;
    int rc;
    const char* err;
  };
  const Row rows[] = {
      {{"--json=1"}, 2, "unknown option: --json=1 (see --help)"},
      {{"--by-dir=x"}, 2, "unknown option: --by-dir=x (see --help)"},
      {{"-x"}, 2, "unknown option: -x (see --help)"},
      {{"--json", "-x"}, 2, "unknown option: -x (see --help)"},  // no JSON for a usage error
      {{"--one-file-system", "--no-follow", "--by-dir", "--json"}, 0, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.args));
    std::vector<std::string> args = row.args;
    args.insert(args.begin(), tmp_.path());
    const Result r = logic_run(args);
    EXPECT_EQ(r.rc, row.rc);
    // A usage error leaves the output empty even when --json came first. The other branch expects
    // a JSON document, so a row with a null err has to include --json.
    if (row.err) {
      EXPECT_TRUE(r.out.empty());
      ASSERT_EQ(r.err.size(), 1u);
      EXPECT_EQ(r.err[0], row.err);
    } else {
      EXPECT_TRUE(r.err.empty());
      EXPECT_EQ(r.out.front(), "{");
    }
  }
}

}  // namespace
