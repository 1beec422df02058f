// The oldest-files list while a walk runs. It is the scan state's record array itself,
// kept as a heap whose top is the entry that would be listed last, so it never holds
// more than the `keep` files that can be listed. Workers gather the files that may get
// in (a lock-free test against the current last entry) and hand them over in batches.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "app/scan.h"

struct OldestCandidate {
  std::int32_t age_days;
  std::int64_t size;
  std::string path;
};

struct OldestList {
  ScanState* state = nullptr;
  std::uint64_t keep = 0;                             // 0: nothing is kept
  void* (*realloc_fn)(void*, std::size_t) = nullptr;  // allocates the records and paths
  std::mutex mu;  // guards the state's records and the allocator
  // The key of the entry listed last once the list is full (0 before): a file whose
  // key is smaller cannot get in.
  std::atomic<std::uint64_t> floor{0};
};

// Takes over the records of `s` (those of an earlier walk included) for a walk that
// keeps the first `keep` files (none when 0 or less), allocated with `realloc_fn`.
void oldest_open(OldestList& list, ScanState& s, std::int64_t keep,
                 void* (*realloc_fn)(void*, std::size_t));
// Whether a file of this age and size could get into the list. Never false for one
// that would.
inline bool oldest_may_enter(const OldestList& list, std::uint64_t key) {
  return list.keep > 0 && key >= list.floor.load(std::memory_order_relaxed);
}
// The comparison key of oldest_may_enter: older first, then larger.
std::uint64_t oldest_key(std::int32_t age_days, std::int64_t size);
// Puts the candidates that belong in the list into it (their paths are copied with
// the list's allocator; one that cannot be copied is left out).
void oldest_add(OldestList& list, const OldestCandidate* c, std::size_t n);
// Leaves the records sorted in listing order.
void oldest_close(OldestList& list);
