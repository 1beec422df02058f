// The oldest-files candidates one worker of the master-file-table scan holds. A file
// that may still be listed waits as (age, size, parent directory, name) while its
// directory is not known; once the directory is known to lie under the top, its path
// replaces the name ("placed"), and of the placed candidates only as many as the list
// can show are kept, chosen in listing order (older, then larger, then the path in byte
// order). So however many files share the age and size of the last listed one, a
// worker never holds more placed candidates than the list's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct MftCandidate {
  std::uint64_t key = 0;  // oldest_key(age, size)
  std::int32_t age = 0;
  std::int64_t size = 0;
  std::uint64_t parent = 0;  // the directory's full reference
  std::uint64_t mask = 0;    // the --exclude path patterns whose last segment the name matches
  bool placed = false;       // `name` is the path below the top, "/dir/name"
  std::string name;
};

// Listing order between two placed candidates: older first, then larger, then the path
// in byte order.
bool mft_candidate_before(const MftCandidate& a, const MftCandidate& b);

// Keeps the first `keep` placed candidates in listing order and drops the other placed
// ones (the worker has `keep` that come before them); then drops every candidate whose
// key is below the floor, which rises to the key of the keep-th placed one. Returns the
// new floor (never lower than `floor`). With `keep` 0 nothing is kept.
std::uint64_t mft_candidates_trim(std::vector<MftCandidate>& c, std::uint64_t keep,
                                  std::uint64_t floor);
