// UTF-8/UTF-16 conversion and long-path forms for the Win32 bodies of platform/.
// Everything here is pure conversion; no file is touched.
#include "platform/win32.h"

#include <cerrno>
#include <climits>

bool win32_widen(const char* text, size_t len, std::wstring& out) {
  out.clear();
  if (len == 0) return true;
  if (len > static_cast<size_t>(INT_MAX)) return false;
  int n = MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(len), nullptr, 0);
  if (n <= 0) return false;
  out.resize(static_cast<size_t>(n));
  MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(len), &out[0], n);
  return true;
}

bool win32_narrow(const wchar_t* text, size_t len, std::string& out) {
  out.clear();
  if (len == 0) return true;
  if (len > static_cast<size_t>(INT_MAX)) return false;
  int n =
      WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(len), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return false;
  out.resize(static_cast<size_t>(n));
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(len), &out[0], n, nullptr, nullptr);
  return true;
}

bool win32_long_path(const char* path, std::wstring& out) {
  std::wstring wide;
  if (!win32_widen(path, std::char_traits<char>::length(path), wide) || wide.empty()) return false;
  // Already in the long form: taken as it is (no "." or ".." processing is done there).
  if (wide.compare(0, 4, L"\\\\?\\") == 0) {
    out = wide;
    return true;
  }
  DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return false;
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(wide.c_str(), n, &full[0], nullptr);
  if (n == 0 || n >= full.size()) return false;
  full.resize(n);
  // NOTE: GetFullPathNameW turns '/' into '\' and folds "." and "..", which the
  // "\\?\" form would otherwise take literally.
  if (full.compare(0, 2, L"\\\\") == 0)
    out = L"\\\\?\\UNC\\" + full.substr(2);
  else
    out = L"\\\\?\\" + full;
  while (out.size() > 7 && out.back() == L'\\' && out[out.size() - 2] != L':') out.pop_back();
  return true;
}

bool win32_file_path(const char* path, std::wstring& out) {
  // NOTE: room for the 8.3 name CreateDirectoryW needs under MAX_PATH.
  constexpr std::size_t kShortEnough = MAX_PATH - 12;
  if (!win32_widen(path, std::char_traits<char>::length(path), out) || out.empty()) return false;
  if (out.size() < kShortEnough) return true;
  return win32_long_path(path, out);
}

void win32_set_errno_from_last_error() {
  switch (GetLastError()) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      errno = EEXIST;
      break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      errno = ENOENT;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      errno = EACCES;
      break;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      errno = ENOMEM;
      break;
    default:
      errno = EIO;
      break;
  }
}
