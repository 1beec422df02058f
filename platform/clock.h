// Millisecond tick counter: the 32-bit count of milliseconds since the system
// started, wrapping about every 49.7 days. Used to seed temporary directory names.
#pragma once

#include <cstdint>

std::uint32_t platform_tick_ms();
