// The wake-up pipe on POSIX systems: a plain pipe whose read end the waiting thread
// polls, so a signal handler's single byte ends the wait at once.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/wake.h"

namespace {

constexpr auto kStep = std::chrono::milliseconds(5);

}  // namespace

bool platform_wake_pipe_create(int fds[2]) {
  if (::pipe(fds) != 0) return false;
  ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
  // The byte is never read back: a full pipe must not block a handler.
  ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  return true;
}

void platform_wake_write(int fd) {
  if (fd < 0) return;
  const char one = 1;
  ssize_t n = ::write(fd, &one, 1);
  (void)n;
}

void platform_wake_wait(int fd, int timeout_ms, const std::atomic<std::int32_t>& stop) {
  if (fd < 0) {
    using Clock = std::chrono::steady_clock;
    const auto limit = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Clock::now() < limit && !stop.load()) std::this_thread::sleep_for(kStep);
    return;
  }
  pollfd p = {fd, POLLIN, 0};
  // An interrupted poll (EINTR) returns early too; the caller checks its stop flag.
  ::poll(&p, 1, timeout_ms);
}
