// The age map's nested layout: one squarified level per directory, walked with an
// explicit stack (a deep chain of directories nests without recursion).
#include "app/map_layout.h"

#include "app/scan.h"

const Srgb kMapPalette[kBucketCount] = {
    {0x7a, 0xd1, 0x51}, {0x35, 0xb7, 0x79}, {0x1f, 0x9e, 0x89},
    {0x26, 0x82, 0x8e}, {0x31, 0x68, 0x8e}, {0x3e, 0x4a, 0x89},
};

namespace {

struct Pending {
  std::int32_t dir;
  VnRect area;  // the directory's whole tile (the area shown, for the top)
  std::int32_t depth;
};

bool big_enough(const VnRect& r, double min_side) {
  return r.x2 - r.x1 >= min_side && r.y2 - r.y1 >= min_side;
}

}  // namespace

std::vector<MapTile> map_layout(const MapTree& tree, std::int32_t dir, const VnRect& area,
                                double min_side) {
  std::vector<MapTile> tiles;
  if (dir < 0 || static_cast<std::size_t>(dir) >= tree.dirs.size()) return tiles;
  std::vector<Pending> stack{{dir, area, 0}};
  std::vector<double> weights;
  std::vector<std::int32_t> kids;
  while (!stack.empty()) {
    const Pending p = stack.back();
    stack.pop_back();
    const MapDir& d = tree.dirs[static_cast<std::size_t>(p.dir)];
    weights.clear();
    kids.clear();
    for (std::int32_t c = d.first_child; c >= 0;
         c = tree.dirs[static_cast<std::size_t>(c)].next_sibling) {
      kids.push_back(c);
      weights.push_back(
          static_cast<double>(map_bytes_total(tree.dirs[static_cast<std::size_t>(c)].bytes)));
    }
    weights.push_back(static_cast<double>(map_bytes_total(d.own.bytes)));
    // Tiles draw their border on their top and left side, so a directory's tiles start
    // one line in from those two sides of its own (the far sides are its neighbours'
    // borders): its edge shows as a double line. Where only one of its tiles would be
    // drawn, that one takes the whole tile instead, or a chain of such directories would
    // stack a line for every level.
    std::vector<VnRect> rects = vn_treemap_squarify(
        weights,
        p.depth == 0 ? p.area : VnRect{p.area.x1 + 1, p.area.y1 + 1, p.area.x2, p.area.y2});
    if (p.depth > 0) {
      int drawn = 0;
      for (std::size_t i = 0; i < rects.size(); ++i)
        if (weights[i] > 0 && big_enough(rects[i], min_side)) ++drawn;
      if (drawn == 1) rects = vn_treemap_squarify(weights, p.area);
    }
    for (std::size_t i = 0; i < rects.size(); ++i) {
      if (!(weights[i] > 0)) continue;
      if (p.depth > 0 && !big_enough(rects[i], min_side)) continue;
      MapTile t;
      t.rect = rects[i];
      t.depth = p.depth;
      t.own_files = i == kids.size();
      t.dir = t.own_files ? p.dir : kids[i];
      tiles.push_back(t);
      if (t.own_files || tree.dirs[static_cast<std::size_t>(t.dir)].first_child < 0) continue;
      const VnRect inner{t.rect.x1 + 1, t.rect.y1 + 1, t.rect.x2, t.rect.y2};
      if (big_enough(inner, min_side)) stack.push_back(Pending{t.dir, t.rect, p.depth + 1});
    }
  }
  return tiles;
}

const std::int64_t* map_tile_bytes(const MapTree& tree, const MapTile& tile) {
  const MapDir& d = tree.dirs[static_cast<std::size_t>(tile.dir)];
  return tile.own_files ? d.own.bytes : d.bytes;
}
