// Directories, file times and names over CreateDirectoryW, SetFileTime, MoveFileExW and
// DeleteFileW, every name turned into UTF-16.
// NOTE: Windows has no permission bits; a new directory inherits the access list of
// its parent, which for the user's temporary folders admits only that user.
#include "platform/win32.h"

#include <cerrno>

#include "platform/files.h"

namespace {

// Seconds since 1970 -> FILETIME (100 ns units since 1601).
FILETIME filetime_from_unix(std::int64_t when) {
  const std::int64_t kEpochDiff = 11644473600LL;  // seconds from 1601 to 1970
  // Shifts the epoch, then scales seconds to ticks: `when` 0 becomes 116444736000000000. Sum and
  // product fit in 64 bits because platform_file_set_times bounds `when` first.
  std::int64_t ticks = (when + kEpochDiff) * 10000000LL;
  if (ticks < 0) ticks = 0;
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) & 0xffffffffu);
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32);
  return ft;
}

}  // namespace

bool platform_dir_make_private(const char* path) {
  std::wstring wide;
  if (!win32_long_path(path, wide)) {
    errno = ENOENT;
    return false;
  }
  if (!CreateDirectoryW(wide.c_str(), nullptr)) {
    win32_set_errno_from_last_error();
    return false;
  }
  return true;
}

void platform_dir_make(const char* path) {
  std::wstring wide;
  if (win32_file_path(path, wide)) CreateDirectoryW(wide.c_str(), nullptr);
}

bool platform_file_set_times(const char* path, std::int64_t when) {
  std::wstring wide;
  if (!win32_long_path(path, wide)) {
    errno = ENOENT;
    return false;
  }
  // The lower bound is the start of 1601, tick 0. The upper one keeps filetime_from_unix from
  // overflowing: (900000000000 + 11644473600) * 10000000 is about 9.12e18, under the signed limit
  // of 9.22e18.
  if (when < -11644473600LL || when > 900000000000LL) {
    errno = EINVAL;
    return false;
  }
  // Backup semantics let CreateFileW open a directory too; attribute access is all SetFileTime
  // needs.
  HANDLE h = CreateFileW(wide.c_str(), FILE_WRITE_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    win32_set_errno_from_last_error();
    return false;
  }
  FILETIME ft = filetime_from_unix(when);
  // The null leaves the creation time alone.
  BOOL ok = SetFileTime(h, nullptr, &ft, &ft);
  // Translated before CloseHandle, which could replace the last error.
  if (!ok) win32_set_errno_from_last_error();
  CloseHandle(h);
  return ok != 0;
}

bool platform_file_rename(const char* from, const char* to) {
  std::wstring wide_from;
  std::wstring wide_to;
  if (!win32_file_path(from, wide_from) || !win32_file_path(to, wide_to)) {
    errno = ENOENT;
    return false;
  }
  // Without MOVEFILE_COPY_ALLOWED, moving a file to another volume fails instead of becoming a
  // copy and delete.
  if (MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  win32_set_errno_from_last_error();
  return false;
}

bool platform_file_remove(const char* path) {
  std::wstring wide;
  if (!win32_file_path(path, wide)) {
    errno = ENOENT;
    return false;
  }
  if (DeleteFileW(wide.c_str())) return true;
  win32_set_errno_from_last_error();
  return false;
}

bool platform_is_directory(const char* path) {
  std::wstring wide;
  if (!win32_file_path(path, wide)) return false;
  const DWORD attrs = GetFileAttributesW(wide.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would pass
  // for a directory.
  return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY);
}

std::string platform_temp_root() {
  wchar_t buf[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  std::string out;
  // On success `n` leaves out the terminator; for a buffer too small it is the size needed, hence
  // the upper test.
  if (n == 0 || n > MAX_PATH || !win32_narrow(buf, n, out)) return "/tmp";
  // For example, "C:\Temp\" ends up as "C:/Temp".
  for (char& c : out)
    if (c == '\\') c = '/';
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}
