// The wake-up pipe: the wait's timeout rule, a poke ending a long wait at once, and the
// timed fallback without a pipe.
#include "platform/wake.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "frame/companion.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

TEST(Wake, TimeoutIsMillisecondsLeftPlusOne) {
  struct Case {
    double seconds;
    int ms;
  } cases[] = {
      {0, 0},
      {-3, 0},
      {std::nan(""), 0},
      {0.0004, 1},
      {0.5, 501},
      {3600, 3600001},
      {2147483.0, 2147483001},
      {2147483.5, 2147483647},
      {1e300, 2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(vn_wake_timeout_ms(c.seconds), c.ms);
  }
}

TEST(Wake, PokeEndsWaitAtOnceAndTimeoutEndsItOtherwise) {
  int fds[2];
  ASSERT_TRUE(platform_wake_pipe_create(fds));
  g_vn_wait[0] = fds[0];
  g_vn_wait[1] = fds[1];

  auto t0 = std::chrono::steady_clock::now();
  vn_wait_for_signal(0.2);  // nothing written: the whole wait
  EXPECT_GE(seconds_since(t0), 0.19);

  std::thread poker([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    vn_wake_poke();
  });
  t0 = std::chrono::steady_clock::now();
  vn_wait_for_signal(3600);
  double took = seconds_since(t0);
  poker.join();
  EXPECT_GE(took, 0.09);
  EXPECT_LT(took, 5.0) << "a poke must end the wait";

  g_vn_wait[0] = g_vn_wait[1] = -1;
  vn_wake_poke();  // no pipe: nothing to write, nothing breaks
  t0 = std::chrono::steady_clock::now();
  vn_wait_for_signal(0.1);  // the timed fallback
  EXPECT_GE(seconds_since(t0), 0.09);
}
