// The process identifier on Windows: the system's number for this process, asked two
// ways (the current-process call and the id behind the process's own handle).
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/process.h"

namespace {

TEST(PlatformWin32, ProcessIdIsTheSystemsNumber) {
  EXPECT_EQ(platform_pid(), static_cast<std::uint32_t>(GetCurrentProcessId()));
  EXPECT_EQ(platform_pid(), static_cast<std::uint32_t>(GetProcessId(GetCurrentProcess())));
}

}  // namespace
