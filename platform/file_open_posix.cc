// Regular files only, over open with O_NONBLOCK and fstat: a FIFO or a device is seen
// for what it is before anything could wait on it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_open.h"

namespace {

// Closes `fd` and fails, keeping errno as it was.
bool close_failing(int fd) {
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return false;
}

}  // namespace

bool platform_file_open_regular(const char* path, bool append, std::FILE*& out, bool& not_regular) {
  out = nullptr;
  not_regular = false;
  const int flags = append ? O_WRONLY | O_APPEND | O_CREAT : O_RDONLY;
  const int fd = ::open(path, flags | O_NONBLOCK, 0666);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0) return close_failing(fd);
  if (!S_ISREG(st.st_mode)) {
    not_regular = !S_ISDIR(st.st_mode);
    errno = not_regular ? EINVAL : EISDIR;
    return close_failing(fd);
  }
  // NOTE: a regular file never waits anyway; the stream gets the flags fopen would give.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  out = ::fdopen(fd, append ? "a" : "r");
  return out ? true : close_failing(fd);
}

bool platform_file_create_new(const char* path, std::FILE*& out) {
  out = nullptr;
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  out = ::fdopen(fd, "wb");
  return out ? true : close_failing(fd);
}
