// The wake-up pipe: a signal handler writes one byte to its write end, and a waiting
// thread watches its read end, so the byte ends the wait at once. The ends are the
// runtime library's descriptors; a negative one stands for "no pipe".
#pragma once

#include <atomic>
#include <cstdint>

// Creates the pipe into fds ([0] read end, [1] write end): raw bytes, a 4096-byte buffer
// where the platform takes one, a write end that never blocks where it can block.
bool platform_wake_pipe_create(int fds[2]);

// Writes one byte of value 1 to `fd` when it is not negative; safe in a signal handler.
void platform_wake_write(int fd);

// Waits up to `timeout_ms` (> 0) or until `fd` is readable; may return early. Without a
// pipe (`fd` negative) sleeps in 5 ms steps until the time is up.
// NOTE: the POSIX body also ends that sleep once `stop` is set; the Win32 body sleeps
// the whole time.
void platform_wake_wait(int fd, int timeout_ms, const std::atomic<std::int32_t>& stop);
