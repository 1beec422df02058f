// Disk space: how much room the file system holding "/" has, for the sampled values of
// the CSV event log.
#pragma once

#include <cstdint>

// Space of one file system, in bytes.
struct DiskSpace {
  std::uint64_t avail = 0;  // bytes available to this process
  std::uint64_t total = 0;
  std::uint64_t free = 0;  // free bytes, including reserved ones
};

// The space of the file system holding "/" (on Windows "/" is the root of the current
// drive). False when the query fails; `out` is then unchanged.
bool platform_disk_root(DiskSpace& out);
