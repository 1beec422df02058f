// Windows arguments from the UTF-16 command line: the runtime library's quoting rules,
// every script (characters outside the Basic Multilingual Plane as surrogate pairs), an
// unpaired surrogate as U+FFFD; and the program's own arguments read that way.
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/args.h"

namespace {

TEST(PlatformArgsWin32, CommandLinesSplitIntoUtf8) {
  struct Case {
    const wchar_t* line;
    std::vector<std::string> args;
  } cases[] = {
      {L"tarnscan.exe D:\\data\\M\u00fcller", {"tarnscan.exe", "D:\\data\\M\xC3\xBCller"}},
      {L"t \"D:\\\u0424\u043e\u0442\u043e dir\" -n 3",
       {"t", "D:\\\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE dir", "-n", "3"}},
      {L"t E:\\\u8cc7\u6599 --logging \u65e5\u672c.csv",
       {"t", "E:\\\xE8\xB3\x87\xE6\x96\x99", "--logging", "\xE6\x97\xA5\xE6\x9C\xAC.csv"}},
      {L"t smile-\xD83D\xDE00", {"t", "smile-\xF0\x9F\x98\x80"}},
      {L"t lone-\xD800-x", {"t", "lone-\xEF\xBF\xBD-x"}},
      {L"t \"\" \"a\\\"b\" c\\\\d", {"t", "", "a\"b", "c\\\\d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::vector<std::string> got;
    ASSERT_TRUE(win32_command_line_args(c.line, got));
    EXPECT_EQ(got, c.args);
  }
}

TEST(PlatformArgsWin32, TheProgramsArgumentsComeFromItsWideCommandLine) {
  std::vector<std::string> want;
  ASSERT_TRUE(win32_command_line_args(GetCommandLineW(), want));
  char name[] = "ignored";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(platform_args_utf8(1, argv), want);
  ASSERT_FALSE(want.empty());
  EXPECT_NE(want[0].find("platform_tests"), std::string::npos) << want[0];
}

}  // namespace
