// Console text on Windows: a stream whose handle has a console mode is written with
// WriteConsoleW, in pieces that never split a surrogate pair; every other handle (a
// file, a pipe, the null device) keeps the C stream and its bytes.
#include "platform/win32.h"

#include <io.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/console.h"

namespace {

constexpr std::size_t kPiece = 8192;  // UTF-16 units per WriteConsoleW call

// The console behind `stream`, or null when it is none.
HANDLE console_of(std::FILE* stream) {
  const int fd = _fileno(stream);
  if (fd < 0) return nullptr;
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  if (h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &mode)) return nullptr;
  return h;
}

bool write_console(HANDLE h, const std::wstring& wide) {
  for (std::size_t at = 0; at < wide.size();) {
    std::size_t n = std::min(kPiece, wide.size() - at);
    // NOTE: a high surrogate at the end of a piece goes with the next one, so that the
    // console never sees half a pair.
    if (n < wide.size() - at && wide[at + n - 1] >= 0xD800 && wide[at + n - 1] <= 0xDBFF) --n;
    DWORD written = 0;
    if (!WriteConsoleW(h, wide.data() + at, static_cast<DWORD>(n), &written, nullptr) ||
        written == 0) {
      win32_set_errno_from_last_error();
      return false;
    }
    at += written;
  }
  return true;
}

}  // namespace

bool platform_console_write(std::FILE* stream, const char* text, std::size_t len) {
  const HANDLE h = console_of(stream);
  if (!h) return std::fwrite(text, 1, len, stream) == len;
  if (std::fflush(stream) != 0) return false;
  std::wstring wide;
  if (!win32_widen(text, len, wide)) {
    errno = ENOMEM;
    return false;
  }
  return write_console(h, wide);
}
