// Trimming one worker's oldest-files candidates. Start reading at mft_candidates_trim().
#include "app/mft_candidates.h"

#include <algorithm>

bool mft_candidate_before(const MftCandidate& a, const MftCandidate& b) {
  if (a.age != b.age) return a.age > b.age;
  if (a.size != b.size) return a.size > b.size;
  // std::string compares as unsigned bytes, the order the listing promises.
  return a.name < b.name;
}

std::uint64_t mft_candidates_trim(std::vector<MftCandidate>& c, std::uint64_t keep,
                                  std::uint64_t floor) {
  if (keep == 0) {
    c.clear();
    return floor;
  }
  // Unplaced candidates go behind the placed ones and do not count towards `keep`, since their
  // directory may yet prove to lie outside the top.
  const auto placed_end =
      std::partition(c.begin(), c.end(), [](const MftCandidate& x) { return x.placed; });
  const auto placed = static_cast<std::uint64_t>(placed_end - c.begin());
  if (placed >= keep) {
    const auto last = c.begin() + static_cast<std::ptrdiff_t>(keep - 1);
    // Puts the keep-th placed candidate at `last` with the earlier ones before it, without a full
    // sort.
    std::nth_element(c.begin(), last, placed_end, mft_candidate_before);
    floor = std::max(floor, last->key);
    c.erase(last + 1, placed_end);
  }
  // A key equal to the floor stays, because the path may still decide such a tie.
  c.erase(
      std::remove_if(c.begin(), c.end(), [floor](const MftCandidate& x) { return x.key < floor; }),
      c.end());
  return floor;
}
