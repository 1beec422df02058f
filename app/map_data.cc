// The age map's data: the sink the walk's workers fill, and the tree built from it after
// the walk, with its sums rolled up from the leaves. Start at map_tree_build.
#include "app/map_data.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "app/format.h"
#include "app/scan.h"

namespace {

// Links the children `kids` of every directory into its child list: most bytes first,
// then by name in byte order.
void link_children(std::vector<MapDir>& dirs, std::vector<std::vector<std::int32_t>>& kids) {
  for (std::size_t i = 0; i < dirs.size(); ++i) {
    std::vector<std::int32_t>& k = kids[i];
    // The order reads the rolled-up bytes, so the sums must be complete by now. Names settle equal
    // totals, because the order of the records depends on which worker came first.
    std::sort(k.begin(), k.end(), [&dirs](std::int32_t a, std::int32_t b) {
      const std::int64_t ta = map_bytes_total(dirs[static_cast<std::size_t>(a)].bytes);
      const std::int64_t tb = map_bytes_total(dirs[static_cast<std::size_t>(b)].bytes);
      if (ta != tb) return ta > tb;
      return dirs[static_cast<std::size_t>(a)].name < dirs[static_cast<std::size_t>(b)].name;
    });
    // Sorted children 4, 2, 7 give first_child 4, then next_sibling 2, 7 and -1.
    dirs[i].first_child = k.empty() ? -1 : k[0];
    for (std::size_t j = 0; j < k.size(); ++j)
      dirs[static_cast<std::size_t>(k[j])].next_sibling = j + 1 < k.size() ? k[j + 1] : -1;
  }
}

}  // namespace

void map_counts_add(MapCounts& c, int bucket, std::int32_t age, std::int64_t size) {
  ++c.files[bucket];
  c.bytes[bucket] = add_saturated(c.bytes[bucket], size);
  // -1 means no file yet, so the first age is taken as it is: ages 40, 12 and 90 leave 12.
  if (c.newest_days < 0 || age < c.newest_days) c.newest_days = age;
}

void map_sink_add(MapSink& sink, const std::string& path, MapCounts& own) {
  {
    std::lock_guard<std::mutex> lock(sink.mu);
    sink.dirs.push_back(MapSink::Dir{path, own});
  }
  own = MapCounts{};
}

MapTree map_tree_build(MapSink& sink, const std::string& top) {
  MapTree tree;
  std::vector<MapSink::Dir> raw;
  {
    std::lock_guard<std::mutex> lock(sink.mu);
    raw.swap(sink.dirs);
  }
  // The keys are views into the path strings of `raw`, so every lookup has to come before the loop
  // below that moves those strings away.
  std::unordered_map<std::string_view, std::int32_t> index;
  index.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i)
    index.emplace(raw[i].path, static_cast<std::int32_t>(i));
  const auto top_it = index.find(top);
  if (top_it == index.end()) return tree;

  // Each directory's parent among the raw records; -1 for the top and for orphans.
  std::vector<std::int32_t> parent(raw.size(), -1);
  std::vector<std::vector<std::int32_t>> raw_kids(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (static_cast<std::int32_t>(i) == top_it->second) continue;
    const std::string_view path(raw[i].path);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) continue;
    // "/a/b" looks up "/a". A parent's path is always shorter than its child's, so the links
    // cannot form a loop.
    const auto p = index.find(path.substr(0, slash));
    if (p == index.end()) continue;
    parent[i] = p->second;
    raw_kids[static_cast<std::size_t>(p->second)].push_back(static_cast<std::int32_t>(i));
  }

  // Breadth first from the top: only what hangs from it, parents before children.
  std::vector<std::int32_t> order{top_it->second};
  std::vector<std::int32_t> new_index(raw.size(), -1);
  new_index[static_cast<std::size_t>(top_it->second)] = 0;
  // `order` grows while it is walked, so it is read by index; a push_back may invalidate
  // iterators. Its size before the push is the child's new number: a top with children b and c,
  // and d under b, get 0, 1, 2 and 3.
  for (std::size_t k = 0; k < order.size(); ++k) {
    for (std::int32_t c : raw_kids[static_cast<std::size_t>(order[k])]) {
      new_index[static_cast<std::size_t>(c)] = static_cast<std::int32_t>(order.size());
      order.push_back(c);
    }
  }
  tree.dirs.resize(order.size());
  std::vector<std::vector<std::int32_t>> kids(order.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    MapSink::Dir& r = raw[static_cast<std::size_t>(order[k])];
    MapDir& d = tree.dirs[k];
    d.own = r.own;
    if (k == 0) {
      d.name = std::move(r.path);
    } else {
      // From raw record to raw parent to the parent's new number, which is below k; the upward
      // pass relies on that.
      d.parent = new_index[static_cast<std::size_t>(parent[static_cast<std::size_t>(order[k])])];
      d.name = r.path.substr(r.path.rfind('/') + 1);
      kids[static_cast<std::size_t>(d.parent)].push_back(static_cast<std::int32_t>(k));
    }
    // The swap releases the path's memory at once, which clear() need not do, so the full paths
    // shrink away while the tree fills.
    std::string().swap(r.path);
    for (int b = 0; b < kBucketCount; ++b) {
      d.bytes[b] = d.own.bytes[b];
      d.files = add_saturated(d.files, d.own.files[b]);
    }
    d.newest_days = d.own.newest_days;
  }
  // Children last to first: each is complete when it is added to its parent.
  for (std::size_t k = tree.dirs.size(); k-- > 1;) {
    const MapDir& d = tree.dirs[k];
    MapDir& p = tree.dirs[static_cast<std::size_t>(d.parent)];
    for (int b = 0; b < kBucketCount; ++b) p.bytes[b] = add_saturated(p.bytes[b], d.bytes[b]);
    p.files = add_saturated(p.files, d.files);
    // A child without files has -1, which must not pass for the newest age; a parent still at -1
    // takes any real age.
    if (d.newest_days >= 0 && (p.newest_days < 0 || d.newest_days < p.newest_days))
      p.newest_days = d.newest_days;
  }
  link_children(tree.dirs, kids);
  return tree;
}

// Climbs the parent links to the top, then joins the names in reverse; a negative `dir` gives an
// empty path.
std::string map_dir_path(const MapTree& tree, std::int32_t dir) {
  std::vector<std::int32_t> chain;
  for (std::int32_t d = dir; d >= 0; d = tree.dirs[static_cast<std::size_t>(d)].parent)
    chain.push_back(d);
  std::string path;
  for (std::size_t i = chain.size(); i-- > 0;) {
    if (i + 1 != chain.size()) path += '/';
    path += tree.dirs[static_cast<std::size_t>(chain[i])].name;
  }
  return path;
}

std::int64_t map_bytes_total(const std::int64_t bytes[kBucketCount]) {
  std::int64_t t = 0;
  for (int b = 0; b < kBucketCount; ++b) t = add_saturated(t, bytes[b]);
  return t;
}

int map_median_bucket(const std::int64_t bytes[kBucketCount]) {
  const std::int64_t total = map_bytes_total(bytes);
  if (total <= 0) return -1;
  std::int64_t older = total;
  for (int b = 0; b < kBucketCount; ++b) {
    // `older` now holds the bytes in the buckets after b, and comparing it with the rest tests for
    // half without a division. For 10, 20, 30, 40, 0, 0 it falls to 90, 70, 40, and 40 <= 60
    // returns bucket 2.
    older -= bytes[b];
    if (older <= total - older) return b;
  }
  return kBucketCount - 1;
}

double map_share_over_year(const std::int64_t bytes[kBucketCount]) {
  const std::int64_t total = map_bytes_total(bytes);
  if (total <= 0) return 0;
  // Only the bucket that holds day 365 is counted, so it has to be the last one and start at that
  // day for the share to mean a year or more.
  return static_cast<double>(bytes[bucket_of_days(365)]) / static_cast<double>(total);
}
