// The directories a walk has read, by identity, shared by its workers: a directory is
// read only by the worker that claims it first. Sharded, so that workers claiming at
// the same time seldom wait for each other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/dir_reader.h"

class DirClaims {
 public:
  DirClaims() = default;
  DirClaims(const DirClaims&) = delete;
  DirClaims& operator=(const DirClaims&) = delete;
  ~DirClaims();

  // true: `id` was not claimed before and now is. When there is no memory to
  // remember it, it is claimed all the same: a directory read twice is better than
  // one lost.
  bool claim(const DirId& id);

 private:
  static constexpr int kShards = 64;
  struct Shard {
    std::mutex mu;
    DirId* slots = nullptr;  // open addressing; an empty slot has index kEmpty
    std::size_t cap = 0;     // a power of two, or 0
    std::size_t used = 0;
  };
  Shard shards_[kShards];
};
