// Reading a volume by byte offset, for the master-file-table scan: an image of a
// volume in a regular file, a block device, or (Windows) the local volume that holds a
// directory. Only opening and the geometry differ by platform; the reads are plain
// positioned reads that several threads may make at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct VolumeFile;

struct VolumeInfo {
  std::int64_t size = 0;        // bytes that may be read
  std::uint32_t align = 1;      // offsets and lengths of reads are multiples of this
  std::int64_t top_index = -1;  // -1: the whole volume; else the file index (record
                                // number) of the directory PATH names on it
};

// Opens `path` (UTF-8) read-only. Null when it cannot, with `why` set to a short
// reason ("not a regular file or block device", strerror's text, or on Windows what
// an elevated prompt or a local NTFS volume would change).
VolumeFile* platform_volume_open(const char* path, VolumeInfo* info, std::string* why);
// Reads `n` bytes at `offset` into `buf`; both must be multiples of the info's align.
// Returns the bytes read (fewer only at the end), or -1 on an error.
std::int64_t platform_volume_read(VolumeFile* v, std::int64_t offset, void* buf, std::size_t n);
// Asks the system to start reading `n` bytes at `offset` into its cache, without
// waiting (a hint: nothing happens where the system has no such call).
void platform_volume_prefetch(VolumeFile* v, std::int64_t offset, std::size_t n);
void platform_volume_close(VolumeFile* v);
