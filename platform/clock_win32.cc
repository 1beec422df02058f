// Tick counter over GetTickCount, which already is the 32-bit millisecond count.
#include "platform/win32.h"

#include "platform/clock.h"

std::uint32_t platform_tick_ms() {
  return static_cast<std::uint32_t>(GetTickCount());
}
