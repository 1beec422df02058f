// The process identifier on POSIX: getpid's number, and a forked child's own one.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>

#include "platform/process.h"

namespace {

TEST(PlatformPosix, ProcessIdIsGetpid) {
  EXPECT_EQ(platform_pid(), static_cast<std::uint32_t>(getpid()));
}

// A child asks for its id after the fork and reports it through a pipe: it must be the
// number fork gave the parent, not the parent's (a cached id would give that).
TEST(PlatformPosix, ForkedChildHasItsOwnId) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::uint32_t id = platform_pid();
    const bool sent = write(fds[1], &id, sizeof id) == static_cast<ssize_t>(sizeof id);
    _exit(sent ? 0 : 1);
  }
  close(fds[1]);
  std::uint32_t reported = 0;
  const ssize_t got = read(fds[0], &reported, sizeof reported);
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(got, static_cast<ssize_t>(sizeof reported));
  EXPECT_EQ(reported, static_cast<std::uint32_t>(child));
  EXPECT_NE(reported, platform_pid());
}

}  // namespace
