// File-system services of the frame on Windows: the free space of the root file system
// (GetDiskFreeSpaceExA on "/", the root of the current drive) and creating one directory.
#include "platform/win32.h"

#include <direct.h>

#include "frame/csv_log.h"

bool vn_disk_query_root(VnDiskSpace& out) {
  ULARGE_INTEGER avail, total, free_bytes;
  if (!GetDiskFreeSpaceExA("/", &avail, &total, &free_bytes)) return false;
  out.avail = avail.QuadPart;
  out.total = total.QuadPart;
  out.free = free_bytes.QuadPart;
  return true;
}

void vn_mkdir_one(const std::string& path) {
  _mkdir(path.c_str());
}
