// The scan state and the walk that fills it: every regular file of a tree goes into
// one of six age buckets by modification time, and files at or above the minimum size
// are recorded for the "oldest files" list. Start reading at walk().
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "app/tarnscan.h"
#include "platform/dir_cursor.h"

const char* const bnames[kBucketCount] = {"< 1 day",    "1-7 days",    "7-30 days",
                                          "30-90 days", "90-365 days", "> 1 year"};

const VnTheme* g_theme = nullptr;

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::uint64_t kFirstCapacity = 128;

void* default_realloc(void* p, std::size_t n) {
  return std::realloc(p, n);
}

ScanState g_scan = {{}, {}, nullptr, 0, 0, 0, 0, default_realloc};

// Releases the last scan's records when the process ends.
struct ScanStateRelease {
  ~ScanStateRelease() { scan_reset(); }
} g_scan_release;

std::int64_t add_saturated(std::int64_t a, std::int64_t b) {
  const std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  if (b > 0 && a > kMax - b) return kMax;
  if (b < 0 && a < kMin - b) return kMin;
  return a + b;
}

// Whole days from `mtime` to now_t, truncated toward zero, clamped to 32 bits.
std::int32_t age_in_days(std::int64_t mtime) {
  const std::int64_t neg = mtime == std::numeric_limits<std::int64_t>::min()
                               ? std::numeric_limits<std::int64_t>::max()
                               : -mtime;
  const std::int64_t days = add_saturated(g_scan.now_t, neg) / kSecondsPerDay;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      days, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Appends a record with a copy of `path`. false (nothing kept) when memory runs out.
bool record_file(const std::string& path, std::int64_t size, std::int32_t days) {
  ScanState& s = g_scan;
  if (s.nfiles == s.capfiles) {
    const std::uint64_t cap = s.capfiles == 0 ? kFirstCapacity : s.nfiles * 2;
    if (cap > std::numeric_limits<std::size_t>::max() / sizeof(FileEntry)) return false;
    void* grown = s.realloc_fn(s.files, static_cast<std::size_t>(cap) * sizeof(FileEntry));
    if (!grown) return false;
    s.files = static_cast<FileEntry*>(grown);
    s.capfiles = cap;
  }
  char* copy = static_cast<char*>(s.realloc_fn(nullptr, path.size() + 1));
  if (!copy) return false;
  std::memcpy(copy, path.c_str(), path.size() + 1);
  s.files[s.nfiles++] = FileEntry{copy, size, days < 0 ? 0 : days};
  return true;
}

// Counts one regular file into its bucket and records it when it is large enough.
// A record that cannot be allocated is skipped; the file still counts.
void count_file(const std::string& path, std::int64_t size, std::int64_t mtime) {
  const std::int32_t days = age_in_days(mtime);
  const int b = bucket_of_days(days);
  if (g_scan.bcount[b] < std::numeric_limits<std::int32_t>::max()) ++g_scan.bcount[b];
  g_scan.bbytes[b] = add_saturated(g_scan.bbytes[b], size);
  if (size < g_scan.minsize) return;
  record_file(path, size, days);
}

// One directory on the way down from the top: its entries, the next one to look at,
// the length of the joined path naming it, and its identity for the cycle guard.
struct Frame {
  DirListing listing;
  std::size_t next = 0;
  std::size_t path_len = 0;
  DirId id{0, 0};
};

bool on_current_path(const std::vector<Frame>& stack, const DirId& id) {
  for (const Frame& f : stack)
    if (f.id == id) return true;
  return false;
}

// Enters a directory the cursor has just opened: its entries are read at once and
// its stream closed, so nothing stays open while its subdirectories are walked.
void push_directory(std::vector<Frame>& stack, DirCursor* cur, const DirId& id,
                    std::size_t path_len) {
  stack.emplace_back();
  Frame& f = stack.back();
  f.id = id;
  f.path_len = path_len;
  dir_cursor_read(cur, &f.listing);
}

// Depth first, entries in the order the platform lists them, with an explicit stack
// so that the depth of a tree costs heap, not call stack. A directory already on the
// path from the top (a link back up) is not entered again.
void walk_tree(DirCursor* cur, const char* path) {
  DirId id;
  if (!dir_cursor_open_top(cur, path, &id)) return;
  std::vector<Frame> stack;
  std::string joined(path);
  push_directory(stack, cur, id, joined.size());
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.listing.entries.size()) {
      dir_cursor_leave(cur);
      stack.pop_back();
      continue;
    }
    const DirEntry& e = f.listing.entries[f.next++];
    const char* name = f.listing.name(e);
    joined.resize(f.path_len);
    joined += '/';
    joined.append(name, e.name_len);
    if (e.kind == kDirEntryFile) {
      count_file(joined, e.size, e.mtime);
      continue;
    }
    if (!dir_cursor_enter(cur, name, &id)) continue;
    if (on_current_path(stack, id)) {
      dir_cursor_leave(cur);
      continue;
    }
    push_directory(stack, cur, id, joined.size());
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
  for (std::uint64_t i = 0; i < s.nfiles; ++i) std::free(s.files[i].path);
  std::free(s.files);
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
  DirCursor* cur = dir_cursor_create();
  if (!cur) return;
  // The listings and the joined path live in standard containers; when memory for
  // them runs out the walk ends with what it has counted so far.
  try {
    walk_tree(cur, path);
  } catch (const std::bad_alloc&) {
  }
  dir_cursor_free(cur);
}

int cmp_age(const FileEntry& a, const FileEntry& b) {
  if (a.age_days != b.age_days) return a.age_days > b.age_days ? -1 : 1;
  if (a.size != b.size) return a.size > b.size ? -1 : 1;
  return 0;
}

void scan_sort_files() {
  ScanState& s = g_scan;
  if (s.nfiles < 2) return;
  std::sort(s.files, s.files + s.nfiles,
            [](const FileEntry& a, const FileEntry& b) { return cmp_age(a, b) < 0; });
}
