// DirClaims: 64 open-addressing tables of identities, each behind its own mutex, grown
// by doubling at half full. Start reading at DirClaims::claim().
#include "app/dir_claims.h"

#include <cstdlib>
#include <limits>

namespace {

constexpr std::uint64_t kEmpty = std::numeric_limits<std::uint64_t>::max();
constexpr std::size_t kFirstSlots = 64;

std::uint64_t mix(const DirId& id) {
  std::uint64_t h = id.index * 0x9e3779b97f4a7c15ull ^ (id.volume + 0x632be59bd9b4e019ull);
  h ^= h >> 29;
  h *= 0xbf58476d1ce4e5b9ull;
  return h ^ (h >> 32);
}

// The slot of `id` in `slots` (cap a power of two): where it is, or the empty slot
// where it belongs.
DirId* find_slot(DirId* slots, std::size_t cap, const DirId& id, std::uint64_t h) {
  for (std::size_t i = h & (cap - 1);; i = (i + 1) & (cap - 1)) {
    DirId* s = &slots[i];
    if (s->index == kEmpty || *s == id) return s;
  }
}

DirId* new_slots(std::size_t cap) {
  if (cap > std::numeric_limits<std::size_t>::max() / sizeof(DirId)) return nullptr;
  DirId* slots = static_cast<DirId*>(std::malloc(cap * sizeof(DirId)));
  if (slots)
    for (std::size_t i = 0; i < cap; ++i) slots[i] = DirId{0, kEmpty};
  return slots;
}

}  // namespace

DirClaims::~DirClaims() {
  for (Shard& s : shards_) std::free(s.slots);
}

bool DirClaims::claim(const DirId& id) {
  const std::uint64_t h = mix(id);
  Shard& s = shards_[(h >> 58) % kShards];
  std::lock_guard<std::mutex> lock(s.mu);
  // NOTE: an index of all ones would read as an empty slot; no file system hands it
  // out, and such a directory is simply never refused.
  if (id.index == kEmpty) return true;
  if (s.cap > 0) {
    DirId* slot = find_slot(s.slots, s.cap, id, h);
    if (slot->index != kEmpty) return false;
  }
  if ((s.used + 1) * 2 > s.cap) {
    const std::size_t cap = s.cap == 0 ? kFirstSlots : s.cap * 2;
    DirId* grown = new_slots(cap);
    if (!grown) return true;  // cannot remember it: read it rather than lose it
    for (std::size_t i = 0; i < s.cap; ++i)
      if (s.slots[i].index != kEmpty)
        *find_slot(grown, cap, s.slots[i], mix(s.slots[i])) = s.slots[i];
    std::free(s.slots);
    s.slots = grown;
    s.cap = cap;
  }
  *find_slot(s.slots, s.cap, id, h) = id;
  ++s.used;
  return true;
}
