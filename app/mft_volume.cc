// Opening an NTFS volume: the boot sector, then $MFT's own record (record 0) and the
// extension records its attribute list names, which together give the run list of the
// whole table. Reads honour the volume's alignment. Start reading at mft_volume_open().
#include "app/mft_volume.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Boot sector fields.
constexpr std::size_t kBootOem = 0x03;             // "NTFS    "
constexpr std::size_t kBootSectorSize = 0x0B;      // u16
constexpr std::size_t kBootClusterSectors = 0x0D;  // u8; above 0x80: 2^(256 - value)
constexpr std::size_t kBootTotalSectors = 0x28;    // u64
constexpr std::size_t kBootMftLcn = 0x30;          // u64
constexpr std::size_t kBootRecordClusters = 0x40;  // s8; below 0: 2^(-value) bytes
constexpr std::size_t kBootSignature = 0x1FE;      // 0x55 0xAA
constexpr std::size_t kBootMin = 512;
constexpr std::uint32_t kTypeData = 0x80;
// 2 MiB and, for records, 64 KiB. mft_boot_parse rejects larger values, so the buffers sized from
// record_size stay small.
constexpr std::uint32_t kMaxCluster = 2u << 20;
constexpr std::uint32_t kMaxRecord = 64u << 10;
// A table needs its first 16 records (the system files) to be a table at all.
constexpr std::uint64_t kMinRecords = 16;

// Little-endian on any host and at any alignment, since it goes byte by byte: 00 02 gives 0x200,
// 512. `bytes` may be at most 8.
std::uint64_t le(const std::uint8_t* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(p[i]) << 8 * i;
  return v;
}

// v & (v - 1) clears the lowest set bit, so nothing is left of a power of two. Zero needs its own
// test and is refused.
bool power_of_two(std::uint64_t v) {
  return v && !(v & (v - 1));
}

// Reads `n` bytes at `offset` of the volume, through an aligned span when the volume
// wants one.
bool read_volume(const MftVolume& v, std::uint64_t offset, std::size_t n, std::uint8_t* buf) {
  // Written as a subtraction because offset + n could wrap; the first test keeps the subtraction
  // itself from wrapping.
  if (offset > static_cast<std::uint64_t>(v.info.size) ||
      n > static_cast<std::uint64_t>(v.info.size) - offset)
    return false;
  const std::uint64_t a = v.info.align ? v.info.align : 1;
  if (offset % a == 0 && n % a == 0)
    return platform_volume_read(v.file, static_cast<std::int64_t>(offset), buf, n) ==
           static_cast<std::int64_t>(n);
  // With an alignment of 4096, 1000 bytes at 5000 become a read of 4096 to 8192, and the copy
  // starts 904 bytes into the span.
  const std::uint64_t start = offset / a * a;
  const std::uint64_t end = (offset + n + a - 1) / a * a;
  std::vector<std::uint8_t> span(static_cast<std::size_t>(end - start));
  const std::int64_t got =
      platform_volume_read(v.file, static_cast<std::int64_t>(start), span.data(), span.size());
  // A short read is enough when it reaches the last byte asked for: rounding the end up can pass
  // the end of the volume. A negative result fails here too.
  if (got < static_cast<std::int64_t>(offset - start + n)) return false;
  std::memcpy(buf, span.data() + (offset - start), n);
  return true;
}

// Adds the $DATA extents that $MFT's extension records hold (a fragmented table): each
// is read through the runs known so far.
bool read_extents(MftVolume* v, MftRecord* rec, std::string* why) {
  std::vector<std::uint8_t> list = rec->list;
  // An empty list with a size is one stored in clusters of its own. The size is capped before the
  // resize, so a damaged one cannot demand a huge buffer.
  if (list.empty() && rec->list_size) {
    if (rec->list_size > (1u << 24)) {
      *why = "$MFT's attribute list is too large";
      return false;
    }
    list.resize(static_cast<std::size_t>(rec->list_size));
    if (!mft_volume_read_data(*v, rec->list_runs, 0, list.size(), list.data())) {
      *why = "$MFT's attribute list cannot be read";
      return false;
    }
  }
  std::vector<MftListEntry> entries;
  if (!mft_list_parse(list.data(), list.size(), &entries)) {
    *why = "$MFT's attribute list is damaged";
    return false;
  }
  std::vector<std::uint8_t> buf(v->geo.record_size);
  // Record 0 counts as done: mft_volume_open has already taken its runs.
  std::vector<std::uint64_t> done = {0};
  for (const MftListEntry& e : entries) {
    const std::uint64_t r = mft_ref_record(e.ref);
    // One record can have several entries in the list. Merging it twice would repeat its runs, and
    // the continuity check in mft_volume_open would then refuse the table.
    if (e.type != kTypeData || e.named || std::count(done.begin(), done.end(), r)) continue;
    done.push_back(r);
    std::uint64_t base = 0;
    MftRecord ext;
    if (!mft_volume_read_record(*v, r, buf.data()) ||
        mft_record_merge(buf.data(), buf.size(), &ext, true, v->geo.total_clusters, &base) !=
            kMftParsed ||
        mft_ref_record(base) != 0) {
      *why = "an extension record of $MFT cannot be read";
      return false;
    }
    rec->data_runs.insert(rec->data_runs.end(), ext.data_runs.begin(), ext.data_runs.end());
    // mft_volume_read_data finds its run by binary search, so the runs must be in vcn order
    // whatever order the list names them in.
    std::sort(rec->data_runs.begin(), rec->data_runs.end(),
              [](const MftRun& a, const MftRun& b) { return a.vcn < b.vcn; });
    // Updated in every round, not once at the end: the next extension record may lie in clusters
    // that only this extent maps.
    v->mft_runs = rec->data_runs;
  }
  return true;
}

}  // namespace

// `why` is set ahead to the message of the checks that follow and cleared only on success. `g` is
// to be used only after true, since the last check fails with it already filled.
bool mft_boot_parse(const std::uint8_t* s, std::size_t n, MftGeometry* g, std::string* why) {
  *why = "no NTFS boot sector";
  if (n < kBootMin || std::memcmp(s + kBootOem, "NTFS    ", 8) != 0 || s[kBootSignature] != 0x55 ||
      s[kBootSignature + 1] != 0xAA)
    return false;
  *why = "the boot sector's geometry is damaged";
  const std::uint64_t sector = le(s + kBootSectorSize, 2);
  if (sector < 256 || sector > 4096 || !power_of_two(sector)) return false;
  const std::uint8_t spc = s[kBootClusterSectors];
  std::uint64_t cluster = spc * sector;
  if (spc > 0x80) cluster = 256 - spc < 32 ? std::uint64_t{1} << (256 - spc) : 0;
  // A sectors-per-cluster byte of 0 gives a cluster of 0, which power_of_two refuses, so the
  // divisions by the cluster size below are never by zero.
  if (!power_of_two(cluster) || cluster > kMaxCluster || cluster < sector) return false;
  // Read as signed: 0xF6 is -10, a record of 2^10 = 1024 bytes, while 2 means two clusters. Zero
  // gives 1 byte, and -31 or less leaves 0 rather than shifting too far; both fail the range
  // check.
  const auto rc = static_cast<std::int8_t>(s[kBootRecordClusters]);
  std::uint64_t record = 0;
  if (rc > 0)
    record = static_cast<std::uint64_t>(rc) * cluster;
  else if (rc > -31)
    record = 1ull << -rc;
  if (record < 512 || record > kMaxRecord || !power_of_two(record)) return false;
  const std::uint64_t total_sectors = le(s + kBootTotalSectors, 8);
  // Holds the volume to 2^52 bytes, so that total_sectors * sector below, and the byte offset of
  // any cluster inside the volume, cannot overflow.
  if (total_sectors == 0 || total_sectors > (std::uint64_t{1} << 52) / sector) return false;
  g->sector_size = static_cast<std::uint32_t>(sector);
  g->cluster_size = static_cast<std::uint32_t>(cluster);
  g->record_size = static_cast<std::uint32_t>(record);
  g->total_clusters = total_sectors * sector / cluster;
  g->mft_lcn = le(s + kBootMftLcn, 8);
  if (g->mft_lcn == 0 || g->mft_lcn >= g->total_clusters) return false;
  why->clear();
  return true;
}

// A failure after the platform open leaves v->file open. The caller closes it, as mft_scan does on
// both outcomes.
bool mft_volume_open(const char* path, MftVolume* v, std::string* why) {
  *v = MftVolume();
  v->file = platform_volume_open(path, &v->info, why);
  if (!v->file) return false;
  std::uint8_t boot[kBootMin];
  if (!read_volume(*v, 0, kBootMin, boot)) {
    *why = "the boot sector cannot be read";
    return false;
  }
  if (!mft_boot_parse(boot, kBootMin, &v->geo, why)) return false;
  const MftGeometry& g = v->geo;
  std::vector<std::uint8_t> buf(g.record_size);
  MftRecord rec;
  // No runs are known yet, so record 0 is read straight from the cluster the boot sector names.
  // Its own first run must then point back to that same cluster.
  if (!read_volume(*v, g.mft_lcn * g.cluster_size, buf.size(), buf.data()) ||
      mft_record_parse(buf.data(), buf.size(), &rec, true, g.total_clusters) != kMftParsed ||
      !rec.has_data || rec.data_runs.empty() || rec.data_runs[0].vcn != 0 ||
      rec.data_runs[0].lcn != static_cast<std::int64_t>(g.mft_lcn)) {
    *why = "$MFT's own record cannot be read";
    return false;
  }
  // Must come before read_extents, which reads the extension records through v->mft_runs.
  v->mft_runs = rec.data_runs;
  if (rec.has_list && !read_extents(v, &rec, why)) return false;
  // The runs must follow each other without gaps and cover the table's size.
  std::uint64_t vcn = 0;
  // Overlaps and holes are refused as well: after a run of 10 clusters at vcn 0 the next must
  // start at exactly 10 and have a place on the volume.
  for (const MftRun& r : v->mft_runs) {
    if (r.vcn != vcn || r.lcn < 0) {
      *why = "$MFT's run list is damaged";
      return false;
    }
    vcn += r.len;
  }
  // 100 clusters of 4096 bytes cover 400 records of 1024. The smaller of this and the recorded
  // size wins, so no index below v->records lies outside the runs.
  const std::uint64_t covered = vcn * g.cluster_size / g.record_size;
  v->records =
      std::min<std::uint64_t>(static_cast<std::uint64_t>(rec.data_size) / g.record_size, covered);
  if (v->records < kMinRecords) {
    *why = "$MFT's run list is damaged";
    return false;
  }
  return true;
}

void mft_volume_close(MftVolume* v) {
  platform_volume_close(v->file);
  v->file = nullptr;
}

// `offset` is in bytes from the start of the attribute, and `runs` must be sorted by vcn. On
// false, part of `buf` may already be written.
bool mft_volume_read_data(const MftVolume& v, const std::vector<MftRun>& runs, std::uint64_t offset,
                          std::size_t n, std::uint8_t* buf) {
  const std::uint64_t cs = v.geo.cluster_size;
  // The first run that holds `offset`.
  auto it = std::upper_bound(runs.begin(), runs.end(), offset / cs,
                             [](std::uint64_t vcn, const MftRun& r) { return vcn < r.vcn; });
  // upper_bound gives the first run that starts after the offset, so the one before it is wanted.
  // There is none when the list is empty or starts later.
  if (it == runs.begin()) return false;
  --it;
  while (n > 0) {
    if (it == runs.end()) return false;
    const std::uint64_t run_start = it->vcn * cs;
    const std::uint64_t run_end = run_start + it->len * cs;
    // On the first pass this catches an offset past the run's end; on later ones, a gap before the
    // next run.
    if (offset < run_start || offset >= run_end) return false;
    // With 4096-byte clusters and a first run of two, 4096 bytes at 6000 take 2192 from that run
    // and 1904 from the next.
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(n, run_end - offset));
    // A hole has no clusters on the volume and reads as zeros.
    if (it->lcn < 0) {
      std::memset(buf, 0, take);
    } else if (!read_volume(v, static_cast<std::uint64_t>(it->lcn) * cs + (offset - run_start),
                            take, buf)) {
      return false;
    }
    buf += take;
    offset += take;
    n -= take;
    ++it;
  }
  return true;
}

bool mft_volume_read_record(const MftVolume& v, std::uint64_t index, std::uint8_t* buf) {
  // v.records is still 0 while read_extents runs, and then the runs alone set the limit. A 48-bit
  // index times at most 64 KiB still fits in 64 bits.
  if (v.records && index >= v.records) return false;
  return mft_volume_read_data(v, v.mft_runs, index * v.geo.record_size, v.geo.record_size, buf);
}

// Each run's part of the range, at its place on the volume.
void mft_volume_prefetch(const MftVolume& v, const std::vector<MftRun>& runs, std::uint64_t offset,
                         std::size_t n) {
  const std::uint64_t cs = v.geo.cluster_size;
  for (const MftRun& r : runs) {
    const std::uint64_t start = r.vcn * cs, end = start + r.len * cs;
    // Skips holes and runs that do not touch the range. The range may pass the end of the table,
    // as run_worker's last request can: only what the runs cover is asked for.
    if (r.lcn < 0 || end <= offset || start >= offset + n) continue;
    const std::uint64_t from = std::max(start, offset),
                        to = std::min<std::uint64_t>(end, offset + n);
    platform_volume_prefetch(
        v.file, static_cast<std::int64_t>(static_cast<std::uint64_t>(r.lcn) * cs + (from - start)),
        static_cast<std::size_t>(to - from));
  }
}
