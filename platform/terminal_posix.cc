// Terminals by isatty.
#include <unistd.h>

#include "platform/terminal.h"

bool platform_stderr_is_terminal() {
  return isatty(STDERR_FILENO) == 1;
}
