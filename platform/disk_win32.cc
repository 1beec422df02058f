// Disk space on Windows, over GetDiskFreeSpaceExA on "/" (the root of the current drive).
#include "platform/win32.h"

#include "platform/disk.h"

bool platform_disk_root(DiskSpace& out) {
  ULARGE_INTEGER avail, total, free_bytes;
  if (!GetDiskFreeSpaceExA("/", &avail, &total, &free_bytes)) return false;
  out.avail = avail.QuadPart;
  out.total = total.QuadPart;
  out.free = free_bytes.QuadPart;
  return true;
}
