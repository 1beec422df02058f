// Disk space on POSIX systems, over statvfs.
#include <sys/statvfs.h>

#include "platform/disk.h"

// Multiplies statvfs block counts by the fragment size, or by f_bsize when that is zero, touching
// `out` only after the query succeeds.
bool platform_disk_root(DiskSpace& out) {
  struct statvfs st;
  if (statvfs("/", &st) != 0) return false;
  std::uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
  out.avail = static_cast<std::uint64_t>(st.f_bavail) * unit;
  out.total = static_cast<std::uint64_t>(st.f_blocks) * unit;
  out.free = static_cast<std::uint64_t>(st.f_bfree) * unit;
  return true;
}
