// One worker's oldest-files candidates in the master-file-table scan: however many files
// tie with the last listed one, the placed candidates never outnumber the list, and the
// ones kept are the first in byte order of their paths; candidates still waiting for
// their directory are dropped only below the floor.
#include "app/mft_candidates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/oldest.h"

namespace {

MftCandidate placed(std::int32_t age, std::int64_t size, const std::string& path) {
  MftCandidate c;
  c.key = oldest_key(age, size);
  c.age = age;
  c.size = size;
  c.placed = true;
  c.name = path;
  return c;
}

MftCandidate waiting(std::int32_t age, std::int64_t size, const std::string& name) {
  MftCandidate c = placed(age, size, name);
  c.placed = false;
  c.parent = 1234;
  return c;
}

std::vector<std::string> names(std::vector<MftCandidate> c) {
  std::sort(c.begin(), c.end(), [](const MftCandidate& a, const MftCandidate& b) {
    if (a.placed != b.placed) return a.placed;
    return mft_candidate_before(a, b);
  });
  std::vector<std::string> out;
  for (const MftCandidate& x : c) out.push_back((x.placed ? "" : "?") + x.name);
  return out;
}

TEST(MftCandidates, ManyIdenticalFilesKeepOnlyTheListsLengthAndTheFirstPaths) {
  // 200,000 files of one age and size in shuffled order, handed over in batches the
  // way a worker's prune sees them: after each trim at most `keep` are held.
  constexpr int kFiles = 200000;
  constexpr std::uint64_t kKeep = 7;
  std::vector<int> order(kFiles);
  for (int i = 0; i < kFiles; ++i) order[static_cast<std::size_t>(i)] = i;
  std::mt19937 rng(5);
  std::shuffle(order.begin(), order.end(), rng);
  std::vector<MftCandidate> held;
  std::uint64_t floor = 0;
  std::size_t most = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    held.push_back(
        placed(800, 4096, "/d" + std::to_string(order[i] % 97) + "/f" + std::to_string(order[i])));
    if (held.size() == 1024 || i + 1 == order.size()) {
      floor = mft_candidates_trim(held, kKeep, floor);
      most = std::max(most, held.size());
    }
  }
  EXPECT_EQ(most, kKeep);
  EXPECT_EQ(floor, oldest_key(800, 4096));
  // The first seven of all the paths in byte order.
  std::set<std::string> all;
  for (int i = 0; i < kFiles; ++i)
    all.insert("/d" + std::to_string(i % 97) + "/f" + std::to_string(i));
  std::vector<std::string> want(all.begin(), std::next(all.begin(), kKeep));
  EXPECT_EQ(names(held), want);
}

struct TrimCase {
  const char* name;
  std::vector<MftCandidate> in;
  std::uint64_t keep;
  std::uint64_t floor;
  std::vector<std::string> want;  // placed in listing order, then "?name" for waiting ones
  std::uint64_t want_floor;
};

TEST(MftCandidates, TrimCases) {
  const std::uint64_t k10 = oldest_key(10, 5);
  const std::vector<TrimCase> cases = {
      {"older, then larger, then the path",
       {placed(10, 5, "/b"), placed(10, 5, "/a"), placed(10, 6, "/z"), placed(11, 1, "/y"),
        placed(9, 100, "/x")},
       3,
       0,
       {"/y", "/z", "/a"},
       k10},
      {"paths compare as unsigned bytes",
       {placed(1, 1, "/\xc3\xa9"), placed(1, 1, "/z"), placed(1, 1, "/A")},
       2,
       0,
       {"/A", "/z"},
       oldest_key(1, 1)},
      {"sizes past 2 GiB that share a key keep their order",
       {placed(3, (5ll << 31) + 1, "/small"), placed(3, (5ll << 31) + 9, "/large")},
       1,
       0,
       {"/large"},
       oldest_key(3, 5ll << 31)},
      {"fewer placed than the list: the floor stays, waiting ones below it go",
       {placed(10, 5, "/a"), waiting(1, 1, "low"), waiting(20, 1, "high")},
       5,
       oldest_key(2, 0),
       {"/a", "?high"},
       oldest_key(2, 0)},
      {"a waiting tie at the new floor stays, one below it goes",
       {placed(10, 5, "/a"), placed(10, 5, "/b"), waiting(10, 5, "tie"), waiting(10, 4, "less")},
       2,
       0,
       {"/a", "/b", "?tie"},
       k10},
      {"the floor never falls", {placed(1, 1, "/a")}, 1, k10, {}, k10},
      {"nothing is kept for an empty list",
       {placed(10, 5, "/a"), waiting(10, 5, "w")},
       0,
       0,
       {},
       0},
  };
  for (const TrimCase& t : cases) {
    SCOPED_TRACE(t.name);
    std::vector<MftCandidate> c = t.in;
    EXPECT_EQ(mft_candidates_trim(c, t.keep, t.floor), t.want_floor);
    EXPECT_EQ(names(c), t.want);
  }
}

}  // namespace
