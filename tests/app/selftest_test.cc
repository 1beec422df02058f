// The self-test and the example data: their lines, and the temporary trees they
// leave behind (none). The last walk's records name the temporary directory, which is
// how the tests find out which one to look for.
#include "app/selftest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "app/result.h"
#include "app/scan.h"
#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

// The directory the last walk ran in: the parent of its first recorded file.
std::string last_walked_dir(const char* leaf) {
  if (scan_state().nfiles == 0) return std::string();
  std::string p = scan_state().files[0].path;
  const std::size_t at = p.rfind(leaf);
  return at == std::string::npos ? std::string() : p.substr(0, at);
}

TEST(Selftest, PassesAndLeavesNothingBehind) {
  const Result r = selftest_result();
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out,
            std::vector<std::string>{"selftest: PASS (buckets ok, oldest=old.bin 400 days)"});
  EXPECT_TRUE(r.err.empty());
  const std::string dir = last_walked_dir("/old.bin");
  const std::string prefix = platform_temp_root() + "/tarnscan-test-";
  ASSERT_EQ(dir.rfind(prefix, 0), 0u) << dir;
  EXPECT_EQ(dir.size(), prefix.size() + 6);
  std::error_code ec;
  EXPECT_FALSE(fs::exists(dir, ec)) << dir;
  scan_reset();
}

TEST(MockResult, ExampleReportUnderTheWordExample) {
  const Result r = mock_result();
  const std::vector<std::string> want = {
      "age distribution in example (by mtime):",
      "AGE                 FILES        BYTES",
      "< 1 day                 1         100B",
      "1-7 days                0           0B",
      "7-30 days               0           0B",
      "30-90 days              1         2.0K",
      "90-365 days             0           0B",
      "> 1 year                2        34.2K",
      "TOTAL                   4        36.2K",
      "",
      "oldest files:",
      "AGE(days)       SIZE  FILE",
      "     800       4.9K  example/sub/older.bin",
      "     400      29.3K  example/old.bin",
      "      40       2.0K  example/mid.bin",
      "       0       100B  example/new.bin",
      "example tree, new 100B, mid 2000B at 40 days, old 30000B at 400 days, older 5000B at "
      "800 days",
  };
  EXPECT_EQ(r.out, want);
  EXPECT_TRUE(r.err.empty());
  EXPECT_EQ(r.rc, 0);
  const std::string dir = last_walked_dir("/sub/older.bin");
  ASSERT_EQ(dir.rfind(platform_temp_root() + "/tarnscan-mock-", 0), 0u) << dir;
  for (const std::string& line : r.out) EXPECT_EQ(line.find(dir), std::string::npos) << line;
  std::error_code ec;
  EXPECT_FALSE(fs::exists(dir, ec)) << dir;
  scan_reset();
}

TEST(MakeTempDir, FillsTheSixDigitsAndRefusesBadTemplates) {
  std::string tmpl = "/tmp/tarnscan-unit-XXXXXX";
  ASSERT_TRUE(make_temp_dir(tmpl));
  const std::string digits = tmpl.substr(tmpl.size() - 6);
  EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << tmpl;
  std::error_code ec;
  EXPECT_TRUE(fs::is_directory(tmpl, ec));
  // A second directory from the same template is a different one.
  std::string again = "/tmp/tarnscan-unit-XXXXXX";
  ASSERT_TRUE(make_temp_dir(again));
  EXPECT_NE(again, tmpl);
  fs::remove(tmpl, ec);
  fs::remove(again, ec);

  const char* const bad[] = {"", "XXXXX", "/tmp/tarnscan-XXXXXXy"};
  for (const char* b : bad) {
    SCOPED_TRACE(b);
    std::string t = b;
    errno = 0;
    EXPECT_FALSE(make_temp_dir(t));
    EXPECT_EQ(errno, EINVAL);
  }
  std::string missing = "/nonexistent-parent-dir/tarnscan-XXXXXX";
  errno = 0;
  EXPECT_FALSE(make_temp_dir(missing));
  EXPECT_EQ(errno, EEXIST);
}

}  // namespace
