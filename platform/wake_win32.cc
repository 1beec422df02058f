// The wake-up pipe on Windows: a runtime-library pipe that the waiting thread checks
// every 5 ms. The read end is tested with PeekNamedPipe, or with WSAPoll for a descriptor
// that has no operating-system handle.
#include "platform/win32.h"

#include <fcntl.h>
#include <io.h>

#include "platform/wake.h"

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

bool platform_wake_pipe_create(int fds[2]) {
  return _pipe(fds, 4096, _O_BINARY) == 0;
}

void platform_wake_write(int fd) {
  if (fd < 0) return;
  const char one = 1;
  _write(fd, &one, 1);
}

void platform_wake_wait(int fd, int timeout, const std::atomic<std::int32_t>&) {
  const DWORD timeout_ms = static_cast<DWORD>(timeout);
  const DWORD start = GetTickCount();  // NOTE: unsigned differences survive the wrap
  if (fd < 0) {
    while (GetTickCount() - start < timeout_ms) Sleep(kStepMs);
    return;
  }
  for (;;) {
    if (wake_readable(fd)) return;
    if (GetTickCount() - start >= timeout_ms) return;
    Sleep(kStepMs);
  }
}
