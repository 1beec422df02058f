// Volumes on POSIX: an image file or a block device, read with pread. A directory
// names no volume here (there is no portable way to open the device behind it).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "platform/volume.h"

struct VolumeFile {
  int fd;
};

VolumeFile* platform_volume_open(const char* path, VolumeInfo* info, std::string* why) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    *why = std::strerror(errno);
    return nullptr;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))) {
    *why = "not a regular file or block device";
    ::close(fd);
    return nullptr;
  }
  // NOTE: a block device's st_size is 0; its end is where a seek to the end lands.
  const off_t end = S_ISREG(st.st_mode) ? st.st_size : ::lseek(fd, 0, SEEK_END);
  if (end < 0) {
    *why = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  VolumeFile* v = new (std::nothrow) VolumeFile{fd};
  if (!v) {
    *why = std::strerror(ENOMEM);
    ::close(fd);
    return nullptr;
  }
  info->size = static_cast<std::int64_t>(end);
  info->align = 1;
  info->top_index = -1;
  return v;
}

std::int64_t platform_volume_read(VolumeFile* v, std::int64_t offset, void* buf, std::size_t n) {
  std::size_t done = 0;
  char* p = static_cast<char*>(buf);
  while (done < n) {
    const ssize_t got =
        ::pread(v->fd, p + done, n - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::int64_t>(done);
}

void platform_volume_prefetch(VolumeFile* v, std::int64_t offset, std::size_t n) {
  (void)::posix_fadvise(v->fd, static_cast<off_t>(offset), static_cast<off_t>(n),
                        POSIX_FADV_WILLNEED);
}

void platform_volume_close(VolumeFile* v) {
  if (!v) return;
  ::close(v->fd);
  delete v;
}
