// The scan state that walk() (walk.cc) fills: six age buckets of counts and bytes, and
// the records of the files the "oldest files" list can show, with the order that list
// uses; and the hooks tests set. Start reading at scan_reset().
#include "app/scan.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "app/format.h"
#include "app/scan_hooks.h"

const char* const bnames[kBucketCount] = {"< 1 day",    "1-7 days",    "7-30 days",
                                          "30-90 days", "90-365 days", "> 1 year"};

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

ScanState g_scan;

// Releases the last scan's records when the process ends.
struct ScanStateRelease {
  ~ScanStateRelease() { scan_reset(); }
} g_scan_release;

bool entry_less(const FileEntry& a, const FileEntry& b) {
  return cmp_age(a, b) < 0;
}

}  // namespace

ScanState& scan_state() {
  return g_scan;
}

void* scan_default_realloc(void* p, std::size_t n) {
  return std::realloc(p, n);
}

ScanHooks& scan_hooks() {
  static ScanHooks hooks;
  return hooks;
}

void scan_reset() {
  ScanState& s = g_scan;
  for (int b = 0; b < kBucketCount; ++b) {
    s.bcount[b] = 0;
    s.bbytes[b] = 0;
  }
  for (std::uint64_t i = 0; i < s.nfiles; ++i) std::free(s.files[i].path);
  std::free(s.files);
  s.files = nullptr;
  s.nfiles = 0;
  s.capfiles = 0;
  s.minsize = 0;
  s.has_by_dir = false;
  s.by_dir.clear();
  s.seen_files.store(0, std::memory_order_relaxed);
  s.seen_bytes.store(0, std::memory_order_relaxed);
  s.unreadable_count = 0;
  s.unreadable.clear();
}

void dir_summary_add(DirSummary& a, const DirSummary& b) {
  if (a.newest_days < 0 || (b.newest_days >= 0 && b.newest_days < a.newest_days))
    a.newest_days = b.newest_days;
  a.files = add_saturated(a.files, b.files);
  a.bytes = add_saturated(a.bytes, b.bytes);
  a.bytes_over_90 = add_saturated(a.bytes_over_90, b.bytes_over_90);
  a.bytes_over_365 = add_saturated(a.bytes_over_365, b.bytes_over_365);
}

void dir_summaries_sort(std::vector<DirSummary>& rows) {
  std::sort(rows.begin(), rows.end(), [](const DirSummary& a, const DirSummary& b) {
    if (a.bytes_over_365 != b.bytes_over_365) return a.bytes_over_365 > b.bytes_over_365;
    return a.path < b.path;
  });
}

std::int32_t age_in_days(std::int64_t now, std::int64_t mtime) {
  const std::int64_t neg = mtime == std::numeric_limits<std::int64_t>::min()
                               ? std::numeric_limits<std::int64_t>::max()
                               : -mtime;
  const std::int64_t days = add_saturated(now, neg) / kSecondsPerDay;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      days, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

int bucket_of_days(std::int32_t days) {
  if (days <= 0) return 0;
  if (days < 7) return 1;
  if (days < 30) return 2;
  if (days < 90) return 3;
  if (days < 365) return 4;
  return 5;
}

int cmp_age(const FileEntry& a, const FileEntry& b) {
  if (a.age_days != b.age_days) return a.age_days > b.age_days ? -1 : 1;
  if (a.size != b.size) return a.size > b.size ? -1 : 1;
  if (!a.path || !b.path) return (a.path != nullptr) - (b.path != nullptr);
  // strcmp compares as unsigned bytes, the order the listing promises.
  const int c = std::strcmp(a.path, b.path);
  return (c > 0) - (c < 0);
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
