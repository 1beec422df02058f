// The platform services on both systems: tick counter, private directories and file
// times. The process id is checked against the system's own answer in
// process_posix_test.cc and process_win32_test.cc.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "platform/files.h"
#include "support/temp_dir.h"

namespace {

// The count against the standard library's steady clock over a 300 ms sleep. Each read
// of the count is bracketed by clock reads, so the count's interval lies between the
// inner and the outer clock interval (give or take one tick of the count's granularity,
// about 16 ms on Windows) however the machine is loaded. A count in another unit, or one
// that stands still, lands outside.
TEST(Platform, TickCounterCountsMilliseconds) {
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  };
  const Clock::time_point outer_start = Clock::now();
  const std::uint32_t first = platform_tick_ms();
  const Clock::time_point inner_start = Clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const Clock::time_point inner_end = Clock::now();
  const std::uint32_t last = platform_tick_ms();
  const Clock::time_point outer_end = Clock::now();
  // Unsigned difference: the count wraps like the 32-bit Win32 tick count.
  const long long counted = static_cast<std::uint32_t>(last - first);
  constexpr long long kGranularity = 20;
  EXPECT_GE(counted, ms(inner_end - inner_start) - kGranularity);
  EXPECT_LE(counted, ms(outer_end - outer_start) + kGranularity);
  EXPECT_GE(counted, 300 - kGranularity);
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
