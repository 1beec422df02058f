// Console windows: only a console handle has a console mode (a pipe, a file or the
// null device has none).
#include "platform/win32.h"

#include "platform/terminal.h"

bool platform_stderr_is_terminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}
