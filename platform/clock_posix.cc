// Tick counter over the monotonic clock, cut to 32 bits like the Win32 tick count.
#include <time.h>

#include "platform/clock.h"

std::uint32_t platform_tick_ms() {
  struct timespec ts;
  if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return 0;
  std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                     static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(ms);
}
