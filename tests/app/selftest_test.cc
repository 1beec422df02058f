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
#include "support/golden.h"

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
  EXPECT_EQ(r.out, testsupport::golden_lines("example_report.txt"));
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
