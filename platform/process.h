// The current process: its identifier, as an unsigned 32-bit number.
#pragma once

#include <cstdint>

std::uint32_t platform_pid();
