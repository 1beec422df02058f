// POSIX terminals take the bytes: the terminal's own locale decides how they show, as
// for every other program.
#include "platform/console.h"

bool platform_console_write(std::FILE* stream, const char* text, std::size_t len) {
  return std::fwrite(text, 1, len, stream) == len;
}
