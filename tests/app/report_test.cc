// The scan command and its report: argument handling, the report lines, the help
// text, and the number and size readers with their saturation at the limits.
#include "app/report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <limits>

#include "app/format.h"
#include "app/result.h"
#include "app/scan.h"
#include "platform/files.h"
#include "support/golden.h"
#include "support/temp_dir.h"

namespace {

// Upper saturation bound in the size tables below: anything larger must come back as this value
// instead of wrapping round.
constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kI64Min = std::numeric_limits<std::int64_t>::min();

// The unit is picked from the exact byte count and only then is the quotient rounded to one
// decimal, so 1048575 is still below 1M and prints as 1024.0K. There is no unit above T: 1LL << 50
// is 1024.0T, and the largest value gives 2^63 / 2^40 = 8388608.0T. A negative count is printed as
// plain bytes.
TEST(HumanSize, Table) {
  struct Row {
    std::int64_t bytes;
    const char* text;
  };
  const Row rows[] = {
      {0, "0B"},
      {100, "100B"},
      {1023, "1023B"},
      {1024, "1.0K"},
      {2000, "2.0K"},
      {37068, "36.2K"},
      {1048575, "1024.0K"},
      {1048576, "1.0M"},
      {1073741824, "1.0G"},
      {3221225472LL, "3.0G"},
      {1099511627776LL, "1.0T"},
      {1LL << 50, "1024.0T"},
      {kI64Max, "8388608.0T"},
      {-5, "-5B"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.bytes);
    const std::string s = human_size(r.bytes);
    EXPECT_EQ(s, r.text);
    // Bounds the text length for every row, the largest value included.
    EXPECT_LE(s.size(), 31u);
  }
}

// Leading blanks, a sign and digits are read, then at most one suffix letter, K, M or G in either
// case; what follows it is ignored, so 10kB is 10 * 1024. Reading stops at the dot in 1.5M,
// leaving 1 with no unit, and T is no suffix here although human_size prints it. Saturation covers
// both steps: too many digits, and a number that fits until it is multiplied, as in
// 9000000000000000000K. The last row is the largest whole G count that fits, 2^63 - 2^30.
TEST(ReadSize, Table) {
  struct Row {
    const char* text;
    std::int64_t value;
  };
  const Row rows[] = {
      {"0", 0},
      {"123", 123},
      {"1M", 1048576},
      {"1m", 1048576},
      {"10kB", 10240},
      {"2G", 2147483648LL},
      {"1.5M", 1},
      {"2T", 2},
      {"abc", 0},
      {"M", 0},
      {"", 0},
      {"-1K", -1024},
      {"  +7k", 7168},
      {"9223372036854775807", kI64Max},
      {"99999999999999999999", kI64Max},
      {"-99999999999999999999", kI64Min},
      {"9000000000000000000K", kI64Max},
      {"-9000000000000000000G", kI64Min},
      {"8589934591G", 8589934591LL * 1073741824LL},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(read_size(r.text), r.value);
  }
}

// Text without leading digits reads as 0 and trailing characters are dropped, so a bad count is
// not an error. A sign must touch its digits, hence 0 for "- 5". The smallest value is written
// -2147483647 - 1 because the literal 2147483648 does not fit an int.
TEST(ReadCount, AtoiLikeAndSaturated) {
  struct Row {
    const char* text;
    std::int32_t value;
  };
  const Row rows[] = {
      {"5", 5},
      {"5x", 5},
      {"abc", 0},
      {"", 0},
      {"-3", -3},
      {" \t+12", 12},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"99999999999999999999", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-99999999999999", -2147483647 - 1},
      {"- 5", 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(read_count(r.text), r.value);
  }
}

// Overlong output is truncated, not refused: 10000 characters go in and the first 8191 come back.
TEST(Fmt, CutsAt8191Bytes) {
  const std::string long_text(10000, 'a');
  EXPECT_EQ(fmt("%s", long_text.c_str()).size(), 8191u);
  EXPECT_EQ(fmt("%d-%s", 42, "x"), "42-x");
}

// A tree of four files: 3 recent (sizes 10, 20, 30), 1 old (40 bytes, 400 days).
class LogicRunTest : public ::testing::Test {
 protected:
  // Only "old" gets its time set; the other three keep their creation time and so count as less
  // than a day old. The sizes add up to 100 bytes, and the expected totals and line counts below
  // depend on them.
  void SetUp() override {
    tmp_.write_file("a", 10);
    tmp_.write_file("b", 20);
    tmp_.write_file("sub/c", 30);
    const std::string old = tmp_.write_file("old", 40);
    platform_file_set_times(old.c_str(),
                            static_cast<std::int64_t>(std::time(nullptr)) - 400 * 86400);
  }
  // The scan state outlives logic_run, so it is cleared here to keep one test's records out of the
  // next.
  void TearDown() override { scan_reset(); }
  testsupport::TempDir tmp_;
};

// With four files in the tree, a full listing gives 12 + 4 = 16 lines. "-n abc" reads as 0 and
// lists nothing, 1x reads as 1, and 99999999999 saturates and lists all four. A minimum of 25
// leaves the 30 and 40 byte files, hence 14. Arguments are handled from left to right: -x before
// --help is an error, while --version before -x ends the run first.
TEST_F(LogicRunTest, ArgumentTable) {
  const std::string d = tmp_.path();
  struct Row {
    std::vector<std::string> args;
    int rc;
    std::size_t out_lines;  // 12 report lines + listed files
    const char* err;        // the one err line, or null
    const char* line1;      // expected first out line, or null
  };
  // The rows keep raw pointers into this string and into the help lines, so both must stay alive
  // and unchanged until the loop is done.
  const std::string line1 = "age distribution in " + d + " (by mtime):";
  const std::vector<std::string> help = testsupport::golden_lines("scan_help.txt");
  // The table reads help[0], so an empty golden file has to stop the test before the rows are
  // built.
  ASSERT_FALSE(help.empty());
  const Row rows[] = {
      {{d}, 0, 16, nullptr, line1.c_str()},
      {{d, "-n", "2"}, 0, 14, nullptr, nullptr},
      {{"-n", "0", d}, 0, 12, nullptr, nullptr},
      {{"-n", "-3", d}, 0, 12, nullptr, nullptr},
      {{"-n", "abc", d}, 0, 12, nullptr, nullptr},
      {{"-n", "1x", d}, 0, 13, nullptr, nullptr},
      {{"-n", "99999999999", d}, 0, 16, nullptr, nullptr},
      {{d, "--min-size", "25"}, 0, 14, nullptr, nullptr},
      {{d, "--min-size", "1K"}, 0, 12, nullptr, nullptr},
      {{d, "--min-size", "-1K"}, 0, 16, nullptr, nullptr},
      {{"/nonexistent-dir", d}, 0, 16, nullptr, line1.c_str()},
      {{d, "-x"}, 2, 0, "unknown option: -x (see --help)", nullptr},
      {{d, "-n"}, 2, 0, "unknown option: -n (see --help)", nullptr},
      {{d, "--min-size"}, 2, 0, "unknown option: --min-size (see --help)", nullptr},
      {{"--min-size=1M", d}, 2, 0, "unknown option: --min-size=1M (see --help)", nullptr},
      {{"-n5", d}, 2, 0, "unknown option: -n5 (see --help)", nullptr},
      {{"--selftest=x"}, 2, 0, "unknown option: --selftest=x (see --help)", nullptr},
      {{"-x", "--help"}, 2, 0, "unknown option: -x (see --help)", nullptr},
      {{d, "--help"}, 0, help.size(), nullptr, help[0].c_str()},
      {{"-h"}, 0, help.size(), nullptr, help[0].c_str()},
      {{"--verbose", d},
       0,
       16,
       "tarnscan: console options: logging=off interval=5s verbosity=1",
       line1.c_str()},
      {{"--version", "-x"}, 0, 1, nullptr, "tarnscan 0.1.0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.args));
    const Result r = logic_run(row.args);
    EXPECT_EQ(r.rc, row.rc);
    EXPECT_EQ(r.out.size(), row.out_lines);
    // An err line does not imply failure: --verbose reports its settings there and still returns
    // 0. Rows with a null err demand that nothing at all is written.
    if (row.err) {
      ASSERT_EQ(r.err.size(), 1u);
      EXPECT_EQ(r.err[0], row.err);
    } else {
      EXPECT_TRUE(r.err.empty());
    }
    // Empty output was already reported by the line count check; this guard only keeps out[0] from
    // being read then.
    if (row.line1 && !r.out.empty()) {
      EXPECT_EQ(r.out[0], row.line1);
    }
  }
}

// The three recent files share the first bucket, 10 + 20 + 30 = 60B. The list runs from the oldest
// down and puts the larger file first among equal ages in days, so with a limit of three the 10
// byte file "a" drops out.
TEST_F(LogicRunTest, ReportLines) {
  const Result r = logic_run({tmp_.path(), "-n", "3"});
  const std::string d = tmp_.path();
  const std::vector<std::string> want = {
      "age distribution in " + d + " (by mtime):",
      "AGE                 FILES        BYTES",
      "< 1 day                 3          60B",
      "1-7 days                0           0B",
      "7-30 days               0           0B",
      "30-90 days              0           0B",
      "90-365 days             0           0B",
      "> 1 year                1          40B",
      "TOTAL                   4         100B",
      "",
      "oldest files:",
      "AGE(days)       SIZE  FILE",
      "     400        40B  " + d + "/old",
      "       0        30B  " + d + "/sub/c",
      "       0        20B  " + d + "/b",
  };
  EXPECT_EQ(r.out, want);
  EXPECT_EQ(r.rc, 0);
}

// The earlier directory is replaced, not merged: 12 + 1 lines come out, where both trees together
// would give 12 + 5.
TEST_F(LogicRunTest, LaterDirectoryWinsAndCallerListIsUntouched) {
  testsupport::TempDir other;
  other.write_file("only", 1);
  const std::vector<std::string> args = {tmp_.path(), other.path()};
  const Result r = logic_run(args);
  EXPECT_EQ(r.out[0], "age distribution in " + other.path() + " (by mtime):");
  EXPECT_EQ(r.out.size(), 13u);
  EXPECT_EQ(args.size(), 2u);
}

// The help's lines, the common console options among them, then the more options in
// the order the help lists them.
TEST(HelpText, TheWholeTextInOrder) {
  // Any change to the help text has to be made in the golden file too, which the argument table
  // also takes its line count from.
  const Result r = logic_run({"--help"});
  EXPECT_EQ(r.out, testsupport::golden_lines("scan_help.txt"));
  EXPECT_TRUE(r.err.empty());
  EXPECT_EQ(r.rc, 0);
}

}  // namespace
