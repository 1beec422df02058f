// File-system services of the frame on POSIX systems: the free space of the root file
// system (statvfs) and creating one directory.
#include <sys/stat.h>
#include <sys/statvfs.h>

#include "frame/csv_log.h"

bool vn_disk_query_root(VnDiskSpace& out) {
  struct statvfs st;
  if (statvfs("/", &st) != 0) return false;
  std::uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
  out.avail = static_cast<std::uint64_t>(st.f_bavail) * unit;
  out.total = static_cast<std::uint64_t>(st.f_blocks) * unit;
  out.free = static_cast<std::uint64_t>(st.f_bfree) * unit;
  return true;
}

void vn_mkdir_one(const std::string& path) {
  ::mkdir(path.c_str(), 0777);
}
