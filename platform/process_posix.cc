// Process identifier over getpid.
#include <unistd.h>

#include "platform/process.h"

std::uint32_t platform_pid() {
  return static_cast<std::uint32_t>(getpid());
}
