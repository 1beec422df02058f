// The wake-up pipe on POSIX systems: a plain pipe whose read end the companion thread
// polls, so a signal handler's single byte ends the wait at once.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "frame/companion.h"

namespace {

constexpr auto kStep = std::chrono::milliseconds(5);

}  // namespace

bool vn_wake_pipe_create(int fds[2]) {
  if (::pipe(fds) != 0) return false;
  ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
  // The byte is never read back: a full pipe must not block a handler.
  ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  return true;
}

void vn_wake_poke() {
  int fd = g_vn_wait[1];
  if (fd < 0) return;
  const char one = 1;
  ssize_t n = ::write(fd, &one, 1);
  (void)n;
}

void vn_wait_for_signal(double seconds) {
  const int timeout_ms = vn_wake_timeout_ms(seconds);
  if (timeout_ms <= 0) return;
  if (g_vn_wait[0] < 0) {
    using Clock = std::chrono::steady_clock;
    const auto limit = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Clock::now() < limit && !g_vn_stop.load()) std::this_thread::sleep_for(kStep);
    return;
  }
  pollfd p = {g_vn_wait[0], POLLIN, 0};
  // An interrupted poll (EINTR) returns early too; the caller checks the stop flag.
  ::poll(&p, 1, timeout_ms);
}
