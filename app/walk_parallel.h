// The tree walk on several threads, for walk() in scan.cc. Each worker keeps its own
// counts and records in a WalkPart; the caller merges the parts into the scan state
// once every worker has finished, so the scan state has a single writer.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "app/path_arena.h"
#include "app/tarnscan.h"

// What one worker counted and recorded. `files` was allocated with the job's
// allocator (grown by doubling from 128) and the paths live in `blocks`; both belong
// to whoever merges the part.
struct WalkPart {
  std::uint64_t bcount[kBucketCount];
  std::int64_t bbytes[kBucketCount];
  FileEntry* files;
  std::uint64_t nfiles;
  std::uint64_t capfiles;
  PathBlock* blocks;
};

// What a walk reads: the scan state's parameters, copied before the workers start.
struct WalkJob {
  std::int64_t now_t;
  std::int64_t minsize;
  void* (*alloc)(void*, std::size_t);
  int workers;  // at least 1, the calling thread included
};

// Walks the tree under directory `path` with up to job.workers threads; `parts` gets
// one entry per worker that ran. Never throws: what memory cannot be had for is
// skipped, like a directory that cannot be read.
void walk_parallel(const char* path, const WalkJob& job, std::vector<WalkPart>& parts);

// a + b, held at the limits of 64 bits.
inline std::int64_t add_saturated(std::int64_t a, std::int64_t b) {
  const std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  if (b > 0 && a > kMax - b) return kMax;
  if (b < 0 && a < kMin - b) return kMin;
  return a + b;
}
