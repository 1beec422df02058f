// The walk and the scan state on small trees: age buckets and their boundaries, times
// before 1970 and far ahead, the minimum size, dot-files, top paths that are no
// directory, cmp_age, and records that cannot be allocated.
#include "app/scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "app/format.h"
#include "app/report.h"
#include "app/result.h"
#include "app/scan_hooks.h"
#include "platform/files.h"
#include "scan_fixture.h"

namespace {

constexpr std::int64_t kDay = 86400;

using ScanTest = ScanFixture;

// Lower edges belong to the older bucket: 86399 seconds is still day 0 in bucket 0, while 86400 is
// day 1 in bucket 1. The edges lie at 1, 7, 30, 90 and 365 whole days, and a time in the future is
// held at age 0.
TEST_F(ScanTest, BucketBoundariesAndFutureTimes) {
  struct Row {
    std::int64_t seconds_old;
    int bucket;
    std::int32_t age_days;
  };
  const Row rows[] = {
      {86399, 0, 0},
      {86400, 1, 1},
      {6 * kDay, 1, 6},
      {7 * kDay, 2, 7},
      {29 * kDay, 2, 29},
      {30 * kDay, 3, 30},
      {89 * kDay, 3, 89},
      {90 * kDay, 4, 90},
      {364 * kDay, 4, 364},
      {365 * kDay, 5, 365},
      {4000 * kDay, 5, 4000},
      {-3 * kDay, 0, 0},
      {0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.seconds_old);
    // A fresh directory for each row keeps the earlier rows' files out of the count.
    testsupport::TempDir tmp;
    const std::string f = tmp.write_file("f.bin", 10);
    ASSERT_TRUE(platform_file_set_times(f.c_str(), now_ - row.seconds_old));
    scan_tree(tmp.path(), now_);
    // Looking at all the buckets, not just the expected one, also catches a file counted twice.
    for (int b = 0; b < kBucketCount; ++b) {
      EXPECT_EQ(scan_state().bcount[b], b == row.bucket ? 1 : 0) << bnames[b];
      EXPECT_EQ(scan_state().bbytes[b], b == row.bucket ? 10 : 0) << bnames[b];
    }
    ASSERT_EQ(scan_state().nfiles, 1u);
    EXPECT_EQ(scan_state().files[0].age_days, row.age_days);
    EXPECT_EQ(std::string(scan_state().files[0].path), tmp.path() + "/f.bin");
  }
}

TEST_F(ScanTest, TimesBefore1970AndFarAhead) {
  struct Row {
    std::int64_t when;  // seconds since 1970
    int bucket;
  };
  // The row for 0 expects the oldest bucket, which holds as long as the clock is at least 365 days
  // past 1970.
  const Row rows[] = {
      {now_ + 3650 * kDay, 0},  // ten years ahead
      {-20 * 365 * kDay, 5},    // 1950
      {-1, 5},                  // the last second of 1969
      {0, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.when);
    testsupport::TempDir tmp;
    const std::string f = tmp.write_file("f", 3);
    ASSERT_TRUE(platform_file_set_times(f.c_str(), row.when));
    const Result r = logic_run({tmp.path()});
    for (int b = 0; b < kBucketCount; ++b)
      EXPECT_EQ(scan_state().bcount[b], b == row.bucket ? 1 : 0) << bnames[b];
    ASSERT_EQ(scan_state().nfiles, 1u);
    // The expected age uses the time left in the state by the run, not now_. The division
    // truncates toward zero, so ten years ahead gives about -3650, and the checks below hold it at
    // 0.
    const std::int64_t days = (scan_state().now_t - row.when) / kDay;
    EXPECT_EQ(scan_state().files[0].age_days, days < 0 ? 0 : days);
    ASSERT_EQ(r.out.size(), 13u);
    const std::string age = std::to_string(days < 0 ? 0 : days);
    // The age is right-aligned in 8 columns: age 0 gets seven spaces before it. The subtraction is
    // unsigned and needs an age of at most 8 digits; the oldest row here has 5.
    EXPECT_EQ(r.out[12],
              std::string(8 - age.size(), ' ') + age + "         3B  " + tmp.path() + "/f");
  }
}

TEST_F(ScanTest, MinimumSizeFiltersOnlyTheRecords) {
  tmp_.write_file("a", 99);
  tmp_.write_file("b", 100);
  tmp_.write_file("sub/c", 101);
  struct Row {
    std::int64_t minsize;
    std::uint64_t recorded;
  };
  // The limit is inclusive: 100 records the files of 100 and 101 bytes, 101 only the last. A
  // negative limit records everything, as 0 does.
  const Row rows[] = {{0, 3}, {100, 2}, {101, 1}, {102, 0}, {-1024, 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.minsize);
    // The same tree is walked once per row, so totals that stay at 3 files and 99 + 100 + 101 =
    // 300 bytes also show that nothing carries over from the walk before.
    scan_tree(tmp_.path(), now_, row.minsize);
    EXPECT_EQ(scan_total_count(), 3);
    EXPECT_EQ(scan_state().bbytes[0], 300);
    EXPECT_EQ(scan_state().nfiles, row.recorded);
  }
}

// Only the exact names "." and ".." may be passed over; a test on the leading dots alone would
// lose "..two" and "...x".
TEST_F(ScanTest, DotFilesCountAndDotDirectoriesAreWalked) {
  tmp_.write_file(".hidden", 1);
  tmp_.write_file("..two", 1);
  tmp_.write_file("...x", 1);
  tmp_.write_file(".d/inner", 1);
  tmp_.write_file("plain", 1);
  scan_tree(tmp_.path(), now_);
  EXPECT_EQ(scan_total_count(), 5);
  EXPECT_EQ(scan_state().nfiles, 5u);
}

TEST_F(ScanTest, TopPathsWithNothingToCount) {
  tmp_.make_dir("empty");
  const std::string file = tmp_.write_file("file", 5);
  // A regular file given as the top counts as nothing, although the same file would count when
  // found inside a walked directory.
  const std::string tops[] = {tmp_.sub("empty"), tmp_.sub("missing"), file, ""};
  for (const std::string& top : tops) {
    SCOPED_TRACE(top);
    scan_tree(top, now_);
    EXPECT_EQ(scan_total_count(), 0);
    EXPECT_EQ(scan_state().nfiles, 0u);
  }
}

TEST_F(ScanTest, NestedPathsAreJoinedUnderTheTopAsGiven) {
  tmp_.write_file("a/b/c/deep.bin", 7);
  scan_tree(tmp_.path() + "/a", now_);
  ASSERT_EQ(scan_state().nfiles, 1u);
  EXPECT_EQ(std::string(scan_state().files[0].path), tmp_.path() + "/a/b/c/deep.bin");
}

TEST_F(ScanTest, ResetClearsEverythingButTheTime) {
  tmp_.write_file("x", 3);
  // A minimum of 1 differs from the default 0, so the reset of that field can be seen.
  scan_tree(tmp_.path(), now_, 1);
  EXPECT_EQ(scan_state().minsize, 1);  // what the records were chosen by
  scan_reset();
  for (int b = 0; b < kBucketCount; ++b) {
    EXPECT_EQ(scan_state().bcount[b], 0);
    EXPECT_EQ(scan_state().bbytes[b], 0);
  }
  EXPECT_EQ(scan_state().files, nullptr);
  EXPECT_EQ(scan_state().nfiles, 0u);
  EXPECT_EQ(scan_state().capfiles, 0u);
  EXPECT_EQ(scan_state().minsize, 0);
  EXPECT_FALSE(scan_state().has_by_dir);
  EXPECT_EQ(scan_state().now_t, now_);
  // What a walk is told starts from the scan command's defaults.
  EXPECT_EQ(WalkParams().minsize, 0);
  EXPECT_EQ(WalkParams().keep, 10);
}

TEST_F(ScanTest, OnlyTheFilesTheListCanShowAreKept) {
  // Ages 0..29 days, sizes 100 + i: the list order is the reverse of creation.
  std::vector<std::string> paths;
  for (int i = 0; i < 30; ++i) {
    // Spreading the files over four directories means the oldest ones must be picked across
    // directories, not within one.
    paths.push_back(
        tmp_.write_file("d" + std::to_string(i % 4) + "/f" + std::to_string(i), 100 + i));
    // The extra 10 seconds put each file just past its day boundary: i = 3 is 259210 seconds old,
    // which is 3 whole days.
    ASSERT_TRUE(platform_file_set_times(paths.back().c_str(), now_ - i * kDay - 10));
  }
  struct Row {
    std::int64_t keep;
    std::uint64_t kept;
  };
  const Row rows[] = {{0, 0}, {-5, 0}, {1, 1}, {7, 7}, {30, 30}, {1000, 30}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keep);
    scan_tree(tmp_.path(), now_, 0, row.keep);
    // The keep limit affects the records only; all 30 files are still counted, even with a keep of
    // 0 or less.
    EXPECT_EQ(scan_total_count(), 30);
    ASSERT_EQ(scan_state().nfiles, row.kept);
    // Room for at most what can be listed, grown by doubling from 128.
    EXPECT_LE(scan_state().capfiles,
              static_cast<std::uint64_t>(std::clamp<std::int64_t>(row.keep, 0, 128)));
    // Records come out oldest first: with a keep of 7, entry 0 is paths[29] at 29 days and entry 6
    // is paths[23] at 23 days.
    for (std::uint64_t i = 0; i < row.kept; ++i) {
      EXPECT_EQ(std::string(scan_state().files[i].path), paths[29 - i]);
      EXPECT_EQ(scan_state().files[i].age_days, static_cast<std::int32_t>(29 - i));
    }
  }
}

TEST_F(ScanTest, RecordArrayGrowsByDoublingFrom128) {
  for (int i = 0; i < 300; ++i) tmp_.write_file("f" + std::to_string(i), 1);
  // Without a keep argument this call retains all 300 records, unlike the WalkParams default of
  // 10. The capacity goes 128, 256, 512, since 256 is too small.
  scan_tree(tmp_.path(), now_);
  EXPECT_EQ(scan_state().nfiles, 300u);
  EXPECT_EQ(scan_state().capfiles, 512u);
}

TEST(Saturation, CountsAndBytesStopAtTheirLimits) {
  constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
  constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
  struct Row {
    std::int64_t a, b, sum;
  };
  // The rows cover a sum that lands exactly on the limit, sums that pass it, and a negative sum
  // held at the smallest value.
  const Row bytes[] = {
      {1, 2, 3},
      {kMax64 - 1, 1, kMax64},
      {kMax64 - 1, 5, kMax64},
      {5700000000000000000LL, 5700000000000000000LL, kMax64},
      {std::numeric_limits<std::int64_t>::min() + 1, -5, std::numeric_limits<std::int64_t>::min()}};
  for (const Row& r : bytes) EXPECT_EQ(add_saturated(r.a, r.b), r.sum) << r.a << " + " << r.b;
  // The running count has 32 bits but the addend has 64. In the last row even the 64-bit sum would
  // overflow, so adding first and clamping afterwards would not do.
  const Row counts[] = {
      {1, 2, 3}, {kMax32 - 1, 1, kMax32}, {kMax32, 1, kMax32}, {kMax32, kMax64, kMax32}};
  for (const Row& r : counts)
    EXPECT_EQ(add_count_saturated(static_cast<std::int32_t>(r.a), r.b), r.sum)
        << r.a << " + " << r.b;
}

TEST(CmpAge, TiesInAgeAndSizeGoByPathInByteOrder) {
  struct Row {
    const char* a;
    const char* b;
    int sign;
  };
  // Bytes compare as unsigned: 0xc3 is above 'z' (0x7a), but as a signed char it would be negative
  // and sort first.
  const Row rows[] = {
      {"x/a", "x/b", -1},   {"x/b", "x/a", 1},        {"x/a", "x/a", 0},
      {"x/a", "x/a/b", -1}, {"x/a-b", "x/a/b", -1},    // '-' sorts before '/'
      {"x/Z", "x/a", -1},   {"x/\xc3\xa9", "x/z", 1},  // bytes, not letters
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.a << " vs " << r.b);
    const FileEntry a{const_cast<char*>(r.a), 5, 3};
    const FileEntry b{const_cast<char*>(r.b), 5, 3};
    const int c = cmp_age(a, b);
    // Only the sign of the result is part of the contract, so it is reduced to -1, 0 or 1 before
    // comparing.
    EXPECT_EQ((c > 0) - (c < 0), r.sign);
  }
}

TEST(CmpAge, OlderFirstThenLargerFirst) {
  struct Row {
    std::int32_t age_a;
    std::int64_t size_a;
    std::int32_t age_b;
    std::int64_t size_b;
    int sign;
  };
  // Age decides before size: 10 days with 1 byte precedes 5 days with 100 bytes. In the last row
  // the sizes differ by more than 32 bits can hold, so a difference narrowed to int would come out
  // with the wrong sign.
  const Row rows[] = {
      {10, 1, 5, 100, -1}, {5, 100, 10, 1, 1},  {7, 200, 7, 100, -1},
      {7, 100, 7, 200, 1}, {7, 100, 7, 100, 0}, {0, 3221225472LL, 0, 1, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message()
                 << r.age_a << "/" << r.size_a << " vs " << r.age_b << "/" << r.size_b);
    // The paths are null, so the row with equal age and size also requires two null paths to
    // compare as equal.
    const FileEntry a{nullptr, r.size_a, r.age_a};
    const FileEntry b{nullptr, r.size_b, r.age_b};
    const int c = cmp_age(a, b);
    EXPECT_EQ((c > 0) - (c < 0), r.sign);
  }
}

// Allocation failures: every file still counts; the records that could not be made
// are left out, and nothing crashes or leaks.
int g_allocs_left = 0;
// Grants g_allocs_left calls, then returns null. As with a real failed realloc, the old block p
// stays valid and still belongs to the caller.
void* failing_realloc(void* p, std::size_t n) {
  if (g_allocs_left <= 0) return nullptr;
  --g_allocs_left;
  return std::realloc(p, n);
}

TEST_F(ScanTest, RecordsThatCannotBeAllocatedAreSkipped) {
  for (int i = 0; i < 5; ++i) tmp_.write_file("f" + std::to_string(i), 10);
  for (int allocs = 0; allocs <= 8; ++allocs) {
    SCOPED_TRACE(allocs);
    g_allocs_left = allocs;
    scan_hooks().realloc_fn = failing_realloc;
    scan_tree(tmp_.path(), now_);
    // The hook is global, so the default goes back before the checks and no later walk meets the
    // failing one.
    scan_hooks().realloc_fn = scan_default_realloc;
    EXPECT_EQ(scan_total_count(), 5);
    EXPECT_EQ(scan_state().bbytes[0], 50);
    // Each record needs its path copied and a place in the array.
    EXPECT_LE(scan_state().nfiles, static_cast<std::uint64_t>(allocs));
    // Five path copies plus one array allocation, whose first 128 places are enough, make 6. From
    // 1 to 5 allocations only the upper bound above is checked.
    if (allocs == 0) {
      EXPECT_EQ(scan_state().nfiles, 0u);
    } else if (allocs >= 6) {
      EXPECT_EQ(scan_state().nfiles, 5u);
    }
    // rfind with position 0 matches only at the start, so this checks that each surviving record
    // has a usable path under the top.
    for (std::uint64_t i = 0; i < scan_state().nfiles; ++i)
      EXPECT_EQ(std::string(scan_state().files[i].path).rfind(tmp_.path() + "/f", 0), 0u);
  }
}

}  // namespace
