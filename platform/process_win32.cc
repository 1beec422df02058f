// Process identifier over GetCurrentProcessId.
#include "platform/win32.h"

#include "platform/process.h"

std::uint32_t platform_pid() {
  return static_cast<std::uint32_t>(GetCurrentProcessId());
}
