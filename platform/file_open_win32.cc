// Files by UTF-8 name on Windows, through _wopen. Regular files only where asked: the
// descriptor's handle must be a disk file (GetFileType), so console devices ("CON",
// "NUL") and pipes are turned away. Opening them does not wait; only reading or
// writing them would.
#include "platform/win32.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/file_open.h"

bool platform_file_open_regular(const char* path, bool append, std::FILE*& out, bool& not_regular) {
  out = nullptr;
  not_regular = false;
  const int flags = append ? _O_WRONLY | _O_APPEND | _O_CREAT | _O_TEXT : _O_RDONLY | _O_BINARY;
  std::wstring wide;
  if (!win32_file_path(path, wide)) {
    errno = ENOENT;
    return false;
  }
  const int fd = _wopen(wide.c_str(), flags, _S_IREAD | _S_IWRITE);
  if (fd < 0) return false;
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_DISK) {
    not_regular = true;
    _close(fd);
    errno = EINVAL;
    return false;
  }
  out = _fdopen(fd, append ? "a" : "rb");
  if (out) return true;
  const int saved = errno;
  _close(fd);
  errno = saved;
  return false;
}

bool platform_file_create_new(const char* path, std::FILE*& out) {
  out = nullptr;
  std::wstring wide;
  if (!win32_file_path(path, wide)) {
    errno = ENOENT;
    return false;
  }
  const int fd =
      _wopen(wide.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return false;
  out = _fdopen(fd, "wb");
  if (out) return true;
  const int saved = errno;
  _close(fd);
  errno = saved;
  return false;
}
