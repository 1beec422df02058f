// The companion thread's sampling schedule: whole intervals without drift, a fresh start
// after falling behind, and never more than 1,000 samples a second.
#include <gtest/gtest.h>

// NOTE: the X headers come after GoogleTest, which uses None as a name.
#include "frame/companion.h"

TEST(CompanionSchedule, NextSampleIsOneIntervalOnAndAtLeastOneMillisecondAway) {
  struct Case {
    const char* what;
    double next, el, interval;
    double want;
  } cases[] = {
      {"on time", 1.0, 1.0, 0.5, 1.5},
      {"a little late: no drift", 1.0, 1.004, 0.5, 1.5},
      {"fell behind: from now", 1.0, 2.7, 0.5, 3.2},
      {"exactly one interval behind", 1.0, 1.5, 0.5, 2.0},
      {"one millisecond", 0.0, 0.0, 0.001, 0.001},
      {"below a millisecond", 0.0, 0.0, 0.0002, 0.001},
      {"denormal interval", 2.0, 2.0, 1e-320, 2.001},
      {"denormal interval, behind", 2.0, 3.5, 1e-320, 3.501},
      {"smallest double", 0.0, 0.25, 5e-324, 0.251},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(vn_sample_next(c.next, c.el, c.interval), c.want, 1e-9);
  }
}
