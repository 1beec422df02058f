// An NTFS volume opened for the master-file-table scan: the boot sector's geometry,
// where $MFT's data lies (its run list, the later extents of a fragmented table
// included) and reads of that data by offset. Opening is the only per-platform part
// (platform/volume.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/mft_record.h"
#include "platform/volume.h"

struct MftGeometry {
  std::uint32_t sector_size = 0;
  std::uint32_t cluster_size = 0;
  std::uint32_t record_size = 0;
  std::uint64_t total_clusters = 0;
  std::uint64_t mft_lcn = 0;
};

struct MftVolume {
  VolumeFile* file = nullptr;
  VolumeInfo info;
  MftGeometry geo;
  std::vector<MftRun> mft_runs;  // $MFT's unnamed $DATA, in VCN order
  std::uint64_t records = 0;     // records the table holds
};

// Reads the geometry from a boot sector (`n` bytes, at least 512). False when it is
// not an NTFS boot sector or its fields make no sense; `why` says which.
bool mft_boot_parse(const std::uint8_t* sector, std::size_t n, MftGeometry* g, std::string* why);
// Opens the volume or image at `path` and reads its boot sector and $MFT's own record.
// False with `why` when it cannot be read as NTFS. mft_volume_close releases it in
// either case.
bool mft_volume_open(const char* path, MftVolume* v, std::string* why);
void mft_volume_close(MftVolume* v);
// Reads `n` bytes of the attribute data described by `runs` from byte `offset` of it
// into `buf` (holes read as zeros). False on a read error or a range past the runs.
bool mft_volume_read_data(const MftVolume& v, const std::vector<MftRun>& runs, std::uint64_t offset,
                          std::size_t n, std::uint8_t* buf);
// Asks for the same range to be read ahead into the system's cache (a hint).
void mft_volume_prefetch(const MftVolume& v, const std::vector<MftRun>& runs, std::uint64_t offset,
                         std::size_t n);
// Reads record `index` of the table into `buf` (record_size bytes), unparsed.
bool mft_volume_read_record(const MftVolume& v, std::uint64_t index, std::uint8_t* buf);
