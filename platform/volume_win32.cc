// Volumes on Windows: an image file through the wide API, or, for a directory, the
// local NTFS volume that holds it (\\.\X:, which only an elevated process may open),
// read at sector-aligned offsets. The live-volume part is kept small: it cannot run
// under Wine, and the tests exercise the reader on images.
#include "platform/win32.h"
// clang-format off
#include <winioctl.h>
// clang-format on

#include <cwchar>
#include <new>

#include "platform/volume.h"

struct VolumeFile {
  HANDLE h;
};

namespace {

std::string last_error_text(DWORD err) {
  if (err == ERROR_ACCESS_DENIED)
    return "access denied (opening a volume needs an elevated prompt: run as administrator)";
  if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND)
    return "No such file or directory";
  return "Windows error " + std::to_string(static_cast<unsigned long>(err));
}

HANDLE open_read(const std::wstring& name, DWORD flags) {
  return CreateFileW(name.c_str(), GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     flags, nullptr);
}

// The volume under the directory `dir`: \\.\X: opened read-only, its size and sector
// size, and the directory's file index on it.
HANDLE open_live(const std::wstring& dir, VolumeInfo* info, std::string* why) {
  wchar_t root[MAX_PATH + 1];
  if (!GetVolumePathNameW(dir.c_str(), root, MAX_PATH)) {
    *why = last_error_text(GetLastError());
    return INVALID_HANDLE_VALUE;
  }
  // NOTE: a "\\?\" path gives its volume's root with the same prefix.
  const wchar_t* r = std::wcsncmp(root, L"\\\\?\\", 4) == 0 ? root + 4 : root;
  const UINT type = GetDriveTypeW(r);
  if (type != DRIVE_FIXED && type != DRIVE_REMOVABLE) {
    *why = "not a local volume";
    return INVALID_HANDLE_VALUE;
  }
  wchar_t fs[MAX_PATH + 1];
  if (!GetVolumeInformationW(r, nullptr, 0, nullptr, nullptr, nullptr, fs, MAX_PATH) ||
      std::wcscmp(fs, L"NTFS") != 0) {
    *why = "not an NTFS volume";
    return INVALID_HANDLE_VALUE;
  }
  // NOTE: GetVolumePathNameW gives "C:\" for a drive; a mounted folder's volume would
  // need its GUID path, which is left out here.
  if (std::wcslen(r) != 3 || r[1] != L':') {
    *why = "not a drive letter's volume";
    return INVALID_HANDLE_VALUE;
  }
  HANDLE d = open_read(dir, FILE_FLAG_BACKUP_SEMANTICS);
  BY_HANDLE_FILE_INFORMATION fi;
  const bool known = d != INVALID_HANDLE_VALUE && GetFileInformationByHandle(d, &fi);
  if (d != INVALID_HANDLE_VALUE) CloseHandle(d);
  if (!known) {
    *why = last_error_text(GetLastError());
    return INVALID_HANDLE_VALUE;
  }
  const std::wstring device = std::wstring(L"\\\\.\\") + r[0] + L":";
  HANDLE h = open_read(device, 0);
  if (h == INVALID_HANDLE_VALUE) {
    *why = last_error_text(GetLastError());
    return h;
  }
  GET_LENGTH_INFORMATION len;
  DISK_GEOMETRY geo;
  DWORD got = 0;
  if (!DeviceIoControl(h, IOCTL_DISK_GET_LENGTH_INFO, nullptr, 0, &len, sizeof len, &got,
                       nullptr) ||
      !DeviceIoControl(h, IOCTL_DISK_GET_DRIVE_GEOMETRY, nullptr, 0, &geo, sizeof geo, &got,
                       nullptr)) {
    *why = last_error_text(GetLastError());
    CloseHandle(h);
    return INVALID_HANDLE_VALUE;
  }
  info->size = len.Length.QuadPart;
  info->align = geo.BytesPerSector ? geo.BytesPerSector : 512;
  // The low 48 bits of the file index are the record number.
  info->top_index = static_cast<std::int64_t>(
      ((static_cast<std::uint64_t>(fi.nFileIndexHigh) << 32) | fi.nFileIndexLow) &
      0xFFFFFFFFFFFFull);
  return h;
}

}  // namespace

VolumeFile* platform_volume_open(const char* path, VolumeInfo* info, std::string* why) {
  std::wstring wide;
  if (!win32_long_path(path, wide)) {
    *why = "out of memory";
    return nullptr;
  }
  const DWORD attrs = GetFileAttributesW(wide.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) {
    *why = last_error_text(GetLastError());
    return nullptr;
  }
  HANDLE h;
  if (attrs & FILE_ATTRIBUTE_DIRECTORY) {
    h = open_live(wide, info, why);
  } else {
    h = open_read(wide, FILE_FLAG_SEQUENTIAL_SCAN);
    LARGE_INTEGER size;
    if (h == INVALID_HANDLE_VALUE) {
      *why = last_error_text(GetLastError());
    } else if (!GetFileSizeEx(h, &size)) {
      *why = last_error_text(GetLastError());
      CloseHandle(h);
      h = INVALID_HANDLE_VALUE;
    } else {
      info->size = size.QuadPart;
      info->align = 1;
      info->top_index = -1;
    }
  }
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  VolumeFile* v = new (std::nothrow) VolumeFile{h};
  if (!v) {
    *why = "out of memory";
    CloseHandle(h);
  }
  return v;
}

std::int64_t platform_volume_read(VolumeFile* v, std::int64_t offset, void* buf, std::size_t n) {
  std::size_t done = 0;
  char* p = static_cast<char*>(buf);
  while (done < n) {
    const std::size_t chunk = n - done > (1u << 30) ? (1u << 30) : n - done;
    OVERLAPPED ov = {};
    const std::uint64_t at = static_cast<std::uint64_t>(offset) + done;
    ov.Offset = static_cast<DWORD>(at);
    ov.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD got = 0;
    if (!ReadFile(v->h, p + done, static_cast<DWORD>(chunk), &got, &ov)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return -1;
    }
    if (got == 0) break;
    done += got;
  }
  return static_cast<std::int64_t>(done);
}

// NOTE: Windows has no read-ahead request for a file handle's range; the reads that
// follow are what the system sees.
void platform_volume_prefetch(VolumeFile*, std::int64_t, std::size_t) {}

void platform_volume_close(VolumeFile* v) {
  if (!v) return;
  CloseHandle(v->h);
  delete v;
}
