// The bounded oldest-files list. Start reading at oldest_add().
#include "app/oldest.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "app/scan.h"

namespace {

// Keeps the files cmp_age ranks first in the scan state's own record array while workers offer
// candidates. oldest_open binds the list to a state and must come before the other calls.
// oldest_add takes batches under the mutex and, once the list is full, trades the heap's top for a
// better file, publishing the new top's key in `floor`. oldest_close ends the walk by turning the
// heap into listing order.
constexpr std::uint64_t kFirstCapacity = 128;

bool listed_before(const FileEntry& a, const FileEntry& b) {
  return cmp_age(a, b) < 0;
}

// Makes room for one more record: the array grows by doubling from 128, up to `keep`.
bool make_room(OldestList& list) {
  ScanState& s = *list.state;
  if (s.nfiles < s.capfiles) return true;
  std::uint64_t cap = s.capfiles == 0 ? kFirstCapacity : s.capfiles * 2;
  // With keep 200 the capacity goes from 128 to 200, not 256; the max with nfiles + 1 ensures that
  // the next record fits.
  cap = std::max(std::min(cap, list.keep), s.nfiles + 1);
  if (cap > std::numeric_limits<std::size_t>::max() / sizeof(FileEntry)) return false;
  void* grown = list.realloc_fn(s.files, static_cast<std::size_t>(cap) * sizeof(FileEntry));
  if (!grown) return false;
  s.files = static_cast<FileEntry*>(grown);
  s.capfiles = cap;
  return true;
}

char* copy_path(const OldestList& list, const std::string& path) {
  char* p = static_cast<char*>(list.realloc_fn(nullptr, path.size() + 1));
  if (p) std::memcpy(p, path.c_str(), path.size() + 1);
  return p;
}

void raise_floor(OldestList& list) {
  const ScanState& s = *list.state;
  if (list.keep == 0 || s.nfiles < list.keep) return;
  const FileEntry& last = s.files[0];
  list.floor.store(oldest_key(last.age_days, last.size), std::memory_order_relaxed);
}

}  // namespace

std::uint64_t oldest_key(std::int32_t age_days, std::int64_t size) {
  // Ages are never negative here; sizes past 31 bits keep their order, coarsely.
  const std::uint64_t age = age_days < 0 ? 0 : static_cast<std::uint64_t>(age_days);
  // Sizes from 2^31 up set bit 31 and hold size >> 31 below it: 3 GiB becomes 2^31 + 1. Close
  // large sizes can share a key, so oldest_may_enter must let equal keys through.
  std::uint64_t sz;
  if (size < 0)
    sz = 0;
  else if (size < (std::int64_t{1} << 31))
    sz = static_cast<std::uint64_t>(size);
  else
    sz = (std::uint64_t{1} << 31) |
         std::min<std::uint64_t>(static_cast<std::uint64_t>(size) >> 31, (1u << 31) - 1);
  return age << 32 | sz;
}

void oldest_open(OldestList& list, ScanState& s, std::int64_t keep,
                 void* (*realloc_fn)(void*, std::size_t)) {
  list.state = &s;
  list.keep = keep > 0 ? static_cast<std::uint64_t>(keep) : 0;
  list.realloc_fn = realloc_fn;
  // Records of an earlier walk into the same state compete like the new ones.
  while (s.nfiles > list.keep) {
    std::pop_heap(s.files, s.files + s.nfiles, listed_before);
    std::free(s.files[--s.nfiles].path);
  }
  std::make_heap(s.files, s.files + s.nfiles, listed_before);
  list.floor.store(0, std::memory_order_relaxed);
  raise_floor(list);
}

void oldest_add(OldestList& list, const OldestCandidate* c, std::size_t n) {
  std::lock_guard<std::mutex> lock(list.mu);
  ScanState& s = *list.state;
  for (std::size_t i = 0; i < n; ++i) {
    FileEntry entry{const_cast<char*>(c[i].path.c_str()), c[i].size, c[i].age_days};
    const bool full = s.nfiles >= list.keep;
    if (full && (list.keep == 0 || !listed_before(entry, s.files[0]))) continue;
    if (!full && !make_room(list)) continue;
    // Copied before the eviction, so a failed allocation loses this candidate and not a listed
    // file. Until here the entry only borrows the candidate's string for the comparison.
    entry.path = copy_path(list, c[i].path);
    if (!entry.path) continue;
    if (full) {
      std::pop_heap(s.files, s.files + s.nfiles, listed_before);
      std::free(s.files[--s.nfiles].path);
    }
    s.files[s.nfiles++] = entry;
    std::push_heap(s.files, s.files + s.nfiles, listed_before);
    raise_floor(list);
  }
}

// Takes no lock, so the workers must be done; sorting also ends the heap order oldest_add relies
// on.
void oldest_close(OldestList& list) {
  ScanState& s = *list.state;
  std::sort_heap(s.files, s.files + s.nfiles, listed_before);
}
