// A Windows name that is not valid UTF-16 (an unpaired surrogate) is still counted, and
// the report shows it with U+FFFD, which is what then reaches the console.
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <string>

#include "app/report.h"
#include "app/result.h"
#include "support/temp_dir.h"

namespace {

bool create_wide(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  WriteFile(h, "abc", 3, &written, nullptr);
  CloseHandle(h);
  return true;
}

TEST(NamesWin32, AnUnpairedSurrogateIsCountedAndShownAsReplacement) {
  testsupport::TempDir tmp;
  std::wstring dir;
  ASSERT_TRUE(win32_long_path(tmp.path().c_str(), dir));
  ASSERT_TRUE(create_wide(dir + L"\\pair-\xD83D\xDE00.txt"));
  if (!create_wide(dir + L"\\lone-\xD800.txt"))
    GTEST_SKIP() << "the file system refuses a name with an unpaired surrogate";
  const Result r = logic_run({tmp.path(), "-n", "5"});
  ASSERT_EQ(r.rc, 0);
  ASSERT_GE(r.out.size(), 14u);
  EXPECT_EQ(r.out[8], "TOTAL                   2           6B");
  std::string listed = r.out[12] + "\n" + r.out[13];
  EXPECT_NE(listed.find(tmp.path() + "/lone-\xEF\xBF\xBD.txt"), std::string::npos) << listed;
  EXPECT_NE(listed.find(tmp.path() + "/pair-\xF0\x9F\x98\x80.txt"), std::string::npos) << listed;
}

}  // namespace
