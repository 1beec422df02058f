// The age map's data and layout without a display: the tree built from what a walk
// leaves in the sink (parents by path, sums rolled up, orphans left out), the median
// bucket, the palette's order and contrast on every theme, and tiles whose areas follow
// the bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/map_data.h"
#include "frame/theme.h"
// NOTE: the X headers come after GoogleTest, which uses None as a name.
#include "app/map_layout.h"
#include "app/scan.h"

namespace {

MapCounts counts(int bucket, std::int64_t bytes, std::int32_t age) {
  MapCounts c;
  if (bytes > 0) map_counts_add(c, bucket, age, bytes);
  return c;
}

void add(MapSink& sink, const std::string& path, MapCounts c) {
  map_sink_add(sink, path, c);
}

// The relative luminance of an sRGB colour.
double luminance(int r, int g, int b) {
  auto lin = [](int v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

double contrast(double a, double b) {
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

TEST(MapData, TreeFromTheSink) {
  MapSink sink;
  // In the order workers might finish them; "t/x/link" is a tree read under a link.
  add(sink, "t/a/deep", counts(5, 700, 800));
  add(sink, "t", counts(0, 10, 0));
  add(sink, "t/a", counts(1, 100, 3));
  add(sink, "t/b", counts(3, 400, 40));
  add(sink, "t/x", counts(0, 0, 0));
  add(sink, "t/x/link", counts(4, 50, 100));
  add(sink, "elsewhere/orphan", counts(5, 999, 999));
  const MapTree tree = map_tree_build(sink, "t");
  EXPECT_TRUE(sink.dirs.empty());
  ASSERT_EQ(tree.dirs.size(), 6u);
  const MapDir& top = tree.dirs[0];
  EXPECT_EQ(top.name, "t");
  EXPECT_EQ(map_bytes_total(top.bytes), 1260);
  EXPECT_EQ(top.files, 5);
  EXPECT_EQ(top.newest_days, 0);
  struct Row {
    const char* path;
    std::int64_t bytes;
    std::int32_t newest;
  } rows[] = {{"t/a", 800, 3}, {"t/b", 400, 40}, {"t/x", 50, 100}};
  // Children: most bytes first.
  std::int32_t c = top.first_child;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    ASSERT_GE(c, 0);
    const MapDir& d = tree.dirs[static_cast<std::size_t>(c)];
    EXPECT_EQ(map_dir_path(tree, c), r.path);
    EXPECT_EQ(d.parent, 0);
    EXPECT_EQ(map_bytes_total(d.bytes), r.bytes);
    EXPECT_EQ(d.newest_days, r.newest);
    c = d.next_sibling;
  }
  EXPECT_EQ(c, -1);
  const MapDir& a = tree.dirs[static_cast<std::size_t>(top.first_child)];
  EXPECT_EQ(map_dir_path(tree, a.first_child), "t/a/deep");
  EXPECT_EQ(a.bytes[5], 700);
  EXPECT_EQ(a.own.bytes[1], 100);
}

TEST(MapData, TopNotRead) {
  MapSink sink;
  add(sink, "other", counts(0, 5, 0));
  EXPECT_TRUE(map_tree_build(sink, "t").dirs.empty());
}

TEST(MapData, MedianBucket) {
  struct Row {
    const char* name;
    std::int64_t bytes[kBucketCount];
    int median;
    double over_year;
  } rows[] = {
      {"nothing", {0, 0, 0, 0, 0, 0}, -1, 0},
      {"all new", {5, 0, 0, 0, 0, 0}, 0, 0},
      {"all old", {0, 0, 0, 0, 0, 9}, 5, 1},
      {"more old than new", {4, 0, 0, 0, 0, 6}, 5, 0.6},
      {"an exact half goes newer", {5, 0, 0, 0, 0, 5}, 0, 0.5},
      {"the middle", {1, 1, 1, 1, 1, 1}, 2, 1.0 / 6},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(map_median_bucket(r.bytes), r.median);
    EXPECT_NEAR(map_share_over_year(r.bytes), r.over_year, 1e-12);
  }
}

TEST(MapData, PaletteReadsOnEveryTheme) {
  double prev = 2.0;
  for (int b = 0; b < kBucketCount; ++b) {
    SCOPED_TRACE(bnames[b]);
    const Srgb& c = kMapPalette[b];
    const double l = luminance(c.r, c.g, c.b);
    EXPECT_LT(l, prev) << "new to old, light to dark";
    if (b > 0) {
      EXPECT_GE(contrast(l, prev), 1.25) << "neighbours apart in lightness alone";
    }
    prev = l;
    for (const VnTheme& t : kVnThemes) {
      SCOPED_TRACE(t.key);
      EXPECT_GE(contrast(l, luminance(t.bg.r, t.bg.g, t.bg.b)), 1.5);
    }
    EXPECT_GE(contrast(l, luminance(255, 255, 255)), 1.5) << "the built-in look";
  }
}

TEST(MapLayout, TilesFollowTheBytes) {
  MapSink sink;
  add(sink, "t", counts(0, 100, 0));
  add(sink, "t/a", counts(5, 400, 500));
  add(sink, "t/b", counts(3, 0, 0));
  add(sink, "t/b/c", counts(3, 200, 40));
  add(sink, "t/b/d", counts(3, 300, 40));
  add(sink, "t/empty", counts(0, 0, 0));
  const MapTree tree = map_tree_build(sink, "t");
  const VnRect area{0, 0, 400, 250};
  const std::vector<MapTile> tiles = map_layout(tree, 0, area);
  double whole = 0;
  for (const MapTile& t : tiles) {
    if (t.depth == 0) whole += (t.rect.x2 - t.rect.x1) * (t.rect.y2 - t.rect.y1);
  }
  EXPECT_NEAR(whole, 400.0 * 250.0, 1e-6);
  int nested = 0;
  for (const MapTile& t : tiles) {
    const std::string path = map_dir_path(tree, t.dir) + (t.own_files ? " (own)" : "");
    SCOPED_TRACE(path);
    const double share = (t.rect.x2 - t.rect.x1) * (t.rect.y2 - t.rect.y1) / (400.0 * 250.0);
    EXPECT_NE(path, "t/empty") << "no bytes, no tile";
    if (t.depth == 0) {
      EXPECT_NEAR(share, map_bytes_total(map_tile_bytes(tree, t)) / 1000.0, 1e-9);
    } else {
      ++nested;
      EXPECT_EQ(tree.dirs[static_cast<std::size_t>(t.dir)].parent, 2);  // inside t/b
    }
  }
  EXPECT_EQ(nested, 2) << "t/b's two children inside its tile";
  // They fill it but for its top and left border lines: its far sides are its
  // neighbours' borders, and an inset there would leave a notch of its own colour.
  VnRect b_tile, inside{1e9, 1e9, -1e9, -1e9};
  for (const MapTile& t : tiles) {
    if (t.depth == 0 && t.dir == 2 && !t.own_files) b_tile = t.rect;
    if (t.depth != 1) continue;
    inside = VnRect{std::min(inside.x1, t.rect.x1), std::min(inside.y1, t.rect.y1),
                    std::max(inside.x2, t.rect.x2), std::max(inside.y2, t.rect.y2)};
  }
  EXPECT_DOUBLE_EQ(inside.x1, b_tile.x1 + 1);
  EXPECT_DOUBLE_EQ(inside.y1, b_tile.y1 + 1);
  EXPECT_DOUBLE_EQ(inside.x2, b_tile.x2);
  EXPECT_DOUBLE_EQ(inside.y2, b_tile.y2);
  // A tile too small for the tiles inside it shows none.
  EXPECT_EQ(map_layout(tree, 0, VnRect{0, 0, 12, 8}).size(), 3u);
}

TEST(MapLayout, AChainOfSoleSubdirectoriesKeepsOneTile) {
  // Only the last directory of a chain holds bytes: every level's tile is the same
  // rectangle, so no border line stacks on another.
  MapSink sink;
  add(sink, "t", counts(0, 0, 0));
  add(sink, "t/other", counts(5, 300, 500));
  std::string chain = "t/a";
  for (int i = 0; i < 6; ++i, chain += "/a") add(sink, chain, counts(0, 0, 0));
  add(sink, chain, counts(5, 700, 500));
  const MapTree tree = map_tree_build(sink, "t");
  const std::vector<MapTile> tiles = map_layout(tree, 0, VnRect{0, 0, 400, 250});
  VnRect first{};
  int levels = 0;
  for (const MapTile& t : tiles) {
    if (map_dir_path(tree, t.dir).rfind("t/a", 0) != 0) continue;
    SCOPED_TRACE(map_dir_path(tree, t.dir));
    if (levels++ == 0) first = t.rect;
    EXPECT_DOUBLE_EQ(t.rect.x1, first.x1);
    EXPECT_DOUBLE_EQ(t.rect.y1, first.y1);
    EXPECT_DOUBLE_EQ(t.rect.x2, first.x2);
    EXPECT_DOUBLE_EQ(t.rect.y2, first.y2);
  }
  EXPECT_EQ(levels, 7);
}

}  // namespace
