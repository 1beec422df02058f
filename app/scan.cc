// The scan state and the walk that fills it: every regular file of a tree goes into
// one of six age buckets by modification time, and files at or above the minimum size
// are recorded for the "oldest files" list. walk() runs the workers of
// walk_parallel.cc and merges what they gathered into the state. Start reading at walk().
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "app/path_arena.h"
#include "app/tarnscan.h"
#include "app/walk_parallel.h"
#include "platform/cpu_count.h"
#include "platform/dir_cursor.h"

const char* const bnames[kBucketCount] = {"< 1 day",    "1-7 days",    "7-30 days",
                                          "30-90 days", "90-365 days", "> 1 year"};

namespace {

constexpr std::uint64_t kFirstCapacity = 128;
// More threads than this gain nothing on one tree and cost descriptors.
constexpr int kMaxWorkers = 64;

void* default_realloc(void* p, std::size_t n) {
  return std::realloc(p, n);
}

ScanState g_scan = {{}, {}, nullptr, 0, 0, 0, 0, default_realloc, nullptr, 0};

// Releases the last scan's records when the process ends.
struct ScanStateRelease {
  ~ScanStateRelease() { scan_reset(); }
} g_scan_release;

bool entry_less(const FileEntry& a, const FileEntry& b) {
  return cmp_age(a, b) < 0;
}

// The record array's capacity for `n` entries on the way 128, 256, 512, ... that
// doubling from 128 takes; 0 when that does not fit in memory sizes.
std::uint64_t capacity_for(std::uint64_t n) {
  const std::uint64_t kLimit = std::numeric_limits<std::size_t>::max() / sizeof(FileEntry);
  std::uint64_t cap = kFirstCapacity;
  while (cap < n) {
    if (cap > kLimit / 2) return 0;
    cap *= 2;
  }
  return cap;
}

// Adds the workers' counts to the buckets, held at the limits of their types.
void merge_counts(const std::vector<WalkPart>& parts) {
  ScanState& s = g_scan;
  const std::uint64_t kMaxCount = std::numeric_limits<std::int32_t>::max();
  for (const WalkPart& p : parts) {
    for (int b = 0; b < kBucketCount; ++b) {
      const std::uint64_t sum = static_cast<std::uint64_t>(s.bcount[b]) + p.bcount[b];
      s.bcount[b] = static_cast<std::int32_t>(std::min(sum, kMaxCount));
      s.bbytes[b] = add_saturated(s.bbytes[b], p.bbytes[b]);
    }
  }
}

// Moves the workers' records into the scan state: the largest array becomes the
// state's, grown once to the capacity doubling would have reached, and the others are
// copied in and released, so there is never a second copy of all records. When the
// array cannot grow, the records that do not fit are dropped (their files still count).
void merge_records(std::vector<WalkPart>& parts) {
  ScanState& s = g_scan;
  std::uint64_t total = s.nfiles;
  WalkPart* largest = nullptr;
  for (WalkPart& p : parts) {
    s.path_blocks = path_blocks_join(p.blocks, s.path_blocks);
    p.blocks = nullptr;
    total += p.nfiles;
    if (!largest || p.nfiles > largest->nfiles) largest = &p;
  }
  if (largest && largest->nfiles > s.nfiles) {
    std::swap(s.files, largest->files);
    std::swap(s.nfiles, largest->nfiles);
    std::swap(s.capfiles, largest->capfiles);
  }
  const std::uint64_t cap = total > s.capfiles ? capacity_for(total) : s.capfiles;
  if (cap > s.capfiles) {
    void* grown = s.realloc_fn(s.files, static_cast<std::size_t>(cap) * sizeof(FileEntry));
    if (grown) {
      s.files = static_cast<FileEntry*>(grown);
      s.capfiles = cap;
    }
  }
  for (WalkPart& p : parts) {
    const std::uint64_t n = std::min(p.nfiles, s.capfiles - s.nfiles);
    if (n > 0)
      std::memcpy(s.files + s.nfiles, p.files, static_cast<std::size_t>(n) * sizeof(FileEntry));
    s.nfiles += n;
    std::free(p.files);
    p.files = nullptr;
    p.nfiles = 0;
  }
}

}  // namespace

ScanState& scan_state() {
  return g_scan;
}

void scan_reset() {
  ScanState& s = g_scan;
  for (int b = 0; b < kBucketCount; ++b) {
    s.bcount[b] = 0;
    s.bbytes[b] = 0;
  }
  std::free(s.files);
  path_blocks_free(s.path_blocks);
  s.path_blocks = nullptr;
  s.files = nullptr;
  s.nfiles = 0;
  s.capfiles = 0;
  s.minsize = 0;
}

int bucket_of_days(std::int32_t days) {
  if (days <= 0) return 0;
  if (days < 7) return 1;
  if (days < 30) return 2;
  if (days < 90) return 3;
  if (days < 365) return 4;
  return 5;
}

void walk(const char* path) {
  ScanState& s = g_scan;
  WalkJob job{s.now_t, s.minsize, s.realloc_fn, s.workers > 0 ? s.workers : platform_usable_cpus()};
  job.workers = std::min({job.workers, kMaxWorkers, dir_reader_limit()});
  std::vector<WalkPart> parts;
  walk_parallel(path, job, parts);
  merge_counts(parts);
  merge_records(parts);
}

int cmp_age(const FileEntry& a, const FileEntry& b) {
  if (a.age_days != b.age_days) return a.age_days > b.age_days ? -1 : 1;
  if (a.size != b.size) return a.size > b.size ? -1 : 1;
  return 0;
}

void scan_sort_files() {
  ScanState& s = g_scan;
  if (s.nfiles < 2) return;
  std::sort(s.files, s.files + s.nfiles, entry_less);
}

void scan_sort_top(std::uint64_t n) {
  ScanState& s = g_scan;
  if (n >= s.nfiles) {
    scan_sort_files();
    return;
  }
  if (n == 0) return;
  // Selecting the first n is linear; only they are then sorted.
  std::nth_element(s.files, s.files + n, s.files + s.nfiles, entry_less);
  std::sort(s.files, s.files + n, entry_less);
}
