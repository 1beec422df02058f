// The platform services on both systems: tick counter, process id and file times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/temp_dir.h"

namespace {

TEST(Platform, TickCounterAdvancesInMilliseconds) {
  const std::uint32_t a = platform_tick_ms();
  std::uint32_t b = a;
  for (int i = 0; i < 50000000 && b == a; ++i) b = platform_tick_ms();
  EXPECT_NE(a, b);
  EXPECT_LT(static_cast<std::uint32_t>(b - a), 10000u);  // wraps like the 32-bit count
}

TEST(Platform, ProcessIdIsStable) {
  EXPECT_NE(platform_pid(), 0u);
  EXPECT_EQ(platform_pid(), platform_pid());
}

TEST(Platform, PrivateDirectoryFailsWithErrno) {
  testsupport::TempDir tmp;
  const std::string d = tmp.sub("d");
  EXPECT_TRUE(platform_dir_make_private(d.c_str()));
  errno = 0;
  EXPECT_FALSE(platform_dir_make_private(d.c_str()));
  EXPECT_EQ(errno, EEXIST);
  errno = 0;
  EXPECT_FALSE(platform_file_set_times(tmp.sub("missing").c_str(), 0));
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
