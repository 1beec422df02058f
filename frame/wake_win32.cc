// The wake-up pipe on Windows: a runtime-library pipe that the companion thread checks
// every 5 ms. The read end is tested with PeekNamedPipe, or with WSAPoll for a descriptor
// that has no operating-system handle.
#include "platform/win32.h"

#include <fcntl.h>
#include <io.h>

#include "frame/companion.h"

namespace {

constexpr DWORD kStepMs = 5;

bool wake_readable(int fd) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (h == INVALID_HANDLE_VALUE) {
    WSAPOLLFD p = {};
    p.fd = static_cast<SOCKET>(fd);
    p.events = POLLRDNORM;
    return WSAPoll(&p, 1, 0) > 0 && (p.revents & POLLRDNORM);
  }
  DWORD avail = 0;
  if (PeekNamedPipe(h, nullptr, 0, nullptr, &avail, nullptr)) return avail > 0;
  return GetFileType(h) != FILE_TYPE_PIPE;
}

}  // namespace

bool vn_wake_pipe_create(int fds[2]) {
  return _pipe(fds, 4096, _O_BINARY) == 0;
}

void vn_wake_poke() {
  int fd = g_vn_wait[1];
  if (fd < 0) return;
  const char one = 1;
  _write(fd, &one, 1);
}

void vn_wait_for_signal(double seconds) {
  const int timeout = vn_wake_timeout_ms(seconds);
  if (timeout <= 0) return;
  const DWORD timeout_ms = static_cast<DWORD>(timeout);
  const DWORD start = GetTickCount();  // NOTE: unsigned differences survive the wrap
  if (g_vn_wait[0] < 0) {
    while (GetTickCount() - start < timeout_ms) Sleep(kStepMs);
    return;
  }
  for (;;) {
    if (wake_readable(g_vn_wait[0])) return;
    if (GetTickCount() - start >= timeout_ms) return;
    Sleep(kStepMs);
  }
}
