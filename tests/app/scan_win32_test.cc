// The walk on Windows past MAX_PATH: a tree whose joined paths are far longer than
// 260 characters is counted fully, with names outside ASCII kept as UTF-8.
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <ctime>

#include "app/scan.h"
#include "support/temp_dir.h"

namespace {

TEST(ScanWin32, PathsPastMaxPathAndUtf8Names) {
  testsupport::TempDir tmp;
  std::wstring wide;
  ASSERT_TRUE(win32_long_path(tmp.path().c_str(), wide));
  const std::wstring level = L"level-\u00e9\u4e2d-0123456789";  // 19 UTF-16 units
  constexpr int kDepth = 60;
  std::string expected = tmp.path();
  for (int i = 0; i < kDepth; ++i) {
    wide += L"\\" + level;
    ASSERT_TRUE(CreateDirectoryW(wide.c_str(), nullptr)) << i;
    expected += "/level-\xc3\xa9\xe4\xb8\xad-0123456789";
  }
  HANDLE h = CreateFileW((wide + L"\\bottom.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(h, "12345", 5, &written, nullptr));
  CloseHandle(h);

  scan_reset();
  scan_state().now_t = static_cast<std::int64_t>(std::time(nullptr));
  walk(tmp.path().c_str());
  EXPECT_EQ(scan_state().bcount[0], 1);
  EXPECT_EQ(scan_state().bbytes[0], 5);
  ASSERT_EQ(scan_state().nfiles, 1u);
  EXPECT_EQ(std::string(scan_state().files[0].path), expected + "/bottom.bin");
  EXPECT_GT(expected.size(), 1000u);
  scan_reset();

  // Removed here, bottom up: the runtime's own removal may stop at MAX_PATH.
  DeleteFileW((wide + L"\\bottom.bin").c_str());
  for (int i = 0; i < kDepth; ++i) {
    RemoveDirectoryW(wide.c_str());
    wide.resize(wide.size() - level.size() - 1);
  }
}

}  // namespace
