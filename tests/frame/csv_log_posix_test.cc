// The CSV log on POSIX systems: a path that names a FIFO or a device is refused at once
// with the log-file error, without waiting for a writer and without touching it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "frame/csv_log.h"
#include "support/temp_dir.h"

namespace {

// Runs the log's open on `path` in a child process, so that an open that waits for ever
// (a FIFO without a writer) can be ended. False when the child had not finished after
// ten seconds (it is then killed); otherwise `opened` and `err` are what open gave.
bool open_in_child(const std::string& path, bool& opened, std::string& err) {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    VnCsvLogger log;
    std::string why;
    const bool ok = log.open(path, "tarnscan", kVnLogFields, why);
    ssize_t n = ::write(fds[1], why.data(), why.size());
    (void)n;
    ::_exit(ok ? 0 : 1);
  }
  ::close(fds[1]);
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 1000 && !ended; ++i) {
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    ::kill(pid, SIGKILL);  // our own child, by its pid
    ::waitpid(pid, &status, 0);
  }
  char buf[512];
  ssize_t n = 0;
  while (ended && (n = ::read(fds[0], buf, sizeof buf)) > 0) err.append(buf, buf + n);
  ::close(fds[0]);
  opened = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return ended;
}

}  // namespace

TEST(CsvLogPosix, FifoAndDevicesAreRefusedWithoutBlocking) {
  testsupport::TempDir tmp;
  const std::string fifo = tmp.sub("log.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/null"), std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    bool opened = true;
    std::string err;
    ASSERT_TRUE(open_in_child(path, opened, err)) << "the open waited";
    EXPECT_FALSE(opened);
    EXPECT_EQ(err, "cannot open logging file " + path + ": not a regular file");
  }
  struct stat st;
  ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO is left as it was";
}
