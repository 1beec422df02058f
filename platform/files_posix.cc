// Directories, file times and names over mkdir, utimensat, rename and unlink.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/files.h"

bool platform_dir_make_private(const char* path) {
  if (mkdir(path, 0700) != 0) return false;
  // NOTE: the umask can only take bits away, but make the mode exact anyway.
  chmod(path, 0700);
  return true;
}

void platform_dir_make(const char* path) {
  ::mkdir(path, 0777);
}

bool platform_file_set_times(const char* path, std::int64_t when) {
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(when);
  times[0].tv_nsec = 0;
  times[1] = times[0];
  return utimensat(AT_FDCWD, path, times, 0) == 0;
}

std::string platform_temp_root() {
  return "/tmp";
}

bool platform_file_rename(const char* from, const char* to) {
  return std::rename(from, to) == 0;
}

bool platform_file_remove(const char* path) {
  return ::unlink(path) == 0;
}

bool platform_is_directory(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}
