// The squarified layout without a display: every tile's area is its share, the tiles
// cover their parent once (as doubles and as pixels), rows stay near square, weights of
// 0 take nothing, and 100,000 siblings lay out. Also the deepest-tile lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

// NOTE: the X headers come after GoogleTest, which uses None as a name.
#include "widgets/treemap.h"

namespace {

// Feeds vn_treemap_squarify tables of weights and areas and checks the rectangles it returns, as
// doubles through area_of and as pixels through vn_tile_of. Results are matched to weights by
// index, so the tests first require as many rectangles as weights wherever they pair the two. ramp
// makes the long inputs. The lookup test stands apart: it gives vn_tile_at a hand-written list of
// tiles and needs no layout. No state passes from one test to the next.
double area_of(const VnRect& r) {
  return (r.x2 - r.x1) * (r.y2 - r.y1);
}

// Weights 1, 2, ..., n in a scrambled order.
std::vector<double> ramp(std::size_t n) {
  std::vector<double> w(n);
  // 7919 is prime and divides none of the sizes used here, so i * 7919 % n hits each value from 0
  // to n - 1 once. For n = 200, i = 1 gives 119 and so weight 120. A multiplier sharing a factor
  // with n would repeat some weights and drop others.
  for (std::size_t i = 0; i < n; ++i) w[i] = static_cast<double>((i * 7919) % n + 1);
  return w;
}

// How often each pixel of `area` is covered by the pixel tiles of `rects`: every one
// exactly once means neither overlap nor gap.
void expect_pixels_covered_once(const std::vector<VnRect>& rects, const VnRect& area) {
  // The frame goes through the same rounding as the tiles, so a fractional area such as 0.4 to
  // 333.3 is compared in whole pixels on both sides.
  const VnTile frame = vn_tile_of(area, 0, 0);
  const int w = frame.x2 - frame.x1;
  const int h = frame.y2 - frame.y1;
  std::vector<std::uint8_t> cover(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  for (const VnRect& r : rects) {
    const VnTile t = vn_tile_of(r, 0, 0);
    // These must stop the helper before the counting loop: a tile outside the frame would index
    // past the end of cover.
    ASSERT_GE(t.x1, frame.x1);
    ASSERT_GE(t.y1, frame.y1);
    ASSERT_LE(t.x2, frame.x2);
    ASSERT_LE(t.y2, frame.y2);
    // x2 and y2 are exclusive, so two tiles that share an edge do not both count the pixels along
    // it.
    for (int y = t.y1; y < t.y2; ++y) {
      for (int x = t.x1; x < t.x2; ++x) {
        ++cover[static_cast<std::size_t>(y - frame.y1) * static_cast<std::size_t>(w) +
                static_cast<std::size_t>(x - frame.x1)];
      }
    }
  }
  const std::size_t wrong = static_cast<std::size_t>(
      std::count_if(cover.begin(), cover.end(), [](std::uint8_t c) { return c != 1; }));
  EXPECT_EQ(wrong, 0u) << "pixels covered other than once";
}

TEST(Treemap, Squarify) {
  struct Row {
    const char* name;
    std::vector<double> weights;
    VnRect area;
    // The bound is set per row. A single tile must fill its area, so 300 x 200 gives exactly 1.5.
    // In the classic example the weights add up to 24, the area of 6 x 4, so a weight is also its
    // tile's area.
    double max_aspect;  // no tile longer than this over its short side
  } rows[] = {
      {"one tile", {5}, {0, 0, 300, 200}, 1.5},
      {"the classic example", {6, 6, 4, 3, 2, 2, 1}, {0, 0, 6, 4}, 3.0},
      {"equal weights", std::vector<double>(16, 1.0), {10, 20, 410, 420}, 1.5},
      {"a tall area", {8, 4, 2, 1, 1}, {0, 0, 100, 900}, 4.5},
      {"one giant and many small", {1000, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 640, 480}, 12.0},
      {"a ramp", ramp(200), {0, 0, 1280, 800}, 5.0},
      {"zeros among them", {0, 3, 0, 1, 2, 0}, {0, 0, 120, 60}, 3.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<VnRect> rects = vn_treemap_squarify(row.weights, row.area);
    ASSERT_EQ(rects.size(), row.weights.size());
    // The total is a divisor below, so a row here needs at least one positive weight; inputs that
    // add up to nothing belong in NothingToShare.
    const double total = std::accumulate(row.weights.begin(), row.weights.end(), 0.0);
    const double whole = area_of(row.area);
    double covered = 0;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      const VnRect& r = rects[i];
      SCOPED_TRACE(i);
      EXPECT_NEAR(area_of(r) / whole, row.weights[i] / total, 1e-9) << "area is the share";
      EXPECT_GE(r.x1, row.area.x1);
      EXPECT_GE(r.y1, row.area.y1);
      EXPECT_LE(r.x2, row.area.x2);
      EXPECT_LE(r.y2, row.area.y2);
      // A zero weight must give an area of exactly 0, with no tolerance, and its shape is not held
      // to the aspect bound.
      if (row.weights[i] == 0) {
        EXPECT_EQ(area_of(r), 0.0);
      } else {
        EXPECT_LE(vn_rect_aspect(r), row.max_aspect);
      }
      covered += area_of(r);
      for (std::size_t j = 0; j < i; ++j) {
        const VnRect& o = rects[j];
        // The overlap of two spans is the smaller end minus the larger start: 0 to 3 against 3 to
        // 6 gives 0, and spans further apart go negative. Both directions must exceed 1e-9 to
        // count, so a shared edge with rounding noise passes.
        const double ow = std::min(r.x2, o.x2) - std::max(r.x1, o.x1);
        const double oh = std::min(r.y2, o.y2) - std::max(r.y1, o.y1);
        EXPECT_FALSE(ow > 1e-9 && oh > 1e-9) << "overlaps tile " << j;
      }
    }
    // With the tiles inside the area and none overlapping, a matching sum means nothing is left
    // uncovered. The tolerance grows with the area: about 1e-6 for 1280 x 800.
    EXPECT_NEAR(covered, whole, whole * 1e-12) << "no gap";
    // The same input must give the same left edges bit for bit, hence EXPECT_EQ on doubles.
    const std::vector<VnRect> again = vn_treemap_squarify(row.weights, row.area);
    for (std::size_t i = 0; i < rects.size(); ++i) EXPECT_EQ(again[i].x1, rects[i].x1);
  }
}

TEST(Treemap, NothingToShare) {
  struct Row {
    const char* name;
    std::vector<double> weights;
    VnRect area;
  } rows[] = {
      {"no weights", {}, {0, 0, 100, 100}},
      {"all zero", {0, 0, 0}, {5, 6, 100, 100}},
      {"negative counts as zero", {-4, 0}, {0, 0, 100, 100}},
      {"an area without width", {1, 2}, {10, 10, 10, 90}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<VnRect> rects = vn_treemap_squarify(row.weights, row.area);
    ASSERT_EQ(rects.size(), row.weights.size());
    // Tiles without area still exist, one per weight, and sit at the area's top left corner, (5,
    // 6) in the all-zero row. Their aspect is 0, not the result of dividing by a zero side.
    for (const VnRect& r : rects) {
      EXPECT_EQ(area_of(r), 0.0);
      EXPECT_EQ(r.x1, row.area.x1);
      EXPECT_EQ(r.y1, row.area.y1);
      EXPECT_EQ(vn_rect_aspect(r), 0.0);
    }
  }
}

// In the largest row the smallest weight is worth about 0.0006 of a pixel, so many tiles are far
// thinner than the grid. Neighbours must round a shared edge to the same pixel, or a gap or a
// double count appears.
TEST(Treemap, PixelTilesCoverTheAreaOnce) {
  struct Row {
    const char* name;
    std::vector<double> weights;
    VnRect area;
  } rows[] = {
      {"the classic example", {6, 6, 4, 3, 2, 2, 1}, {0, 0, 600, 400}},
      {"fractional area", ramp(50), {0.4, 0.6, 333.3, 211.7}},
      {"100,000 siblings", ramp(100000), {0, 0, 2000, 1500}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    expect_pixels_covered_once(vn_treemap_squarify(row.weights, row.area), row.area);
  }
}

TEST(Treemap, ManySiblingsKeepTheirShares) {
  const std::vector<double> weights = ramp(100000);
  const VnRect area{0, 0, 1280, 800};
  const std::vector<VnRect> rects = vn_treemap_squarify(weights, area);
  ASSERT_EQ(rects.size(), weights.size());
  const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
  double covered = 0;
  double weighted_aspect = 0;
  for (std::size_t i = 0; i < rects.size(); ++i) {
    ASSERT_NEAR(area_of(rects[i]) / area_of(area), weights[i] / total, 1e-9) << i;
    covered += area_of(rects[i]);
    // Each aspect counts by its tile's share, so slivers with tiny weights barely move the mean,
    // while long tiles holding much of the area would push it past 2.
    weighted_aspect += vn_rect_aspect(rects[i]) * weights[i] / total;
  }
  EXPECT_NEAR(covered, area_of(area), 1e-6);
  EXPECT_LT(weighted_aspect, 2.0) << "tiles near square on the whole";
}

// The result is an index into tiles, or -1 outside them all. Point (25, 25) lies in tiles 0, 1 and
// 2 and gives the innermost, 2. Right and bottom edges are exclusive: (30, 30) falls back to tile
// 1, and (50, 10) belongs to tile 3, not tile 1.
TEST(Treemap, DeepestTileAt) {
  const std::vector<VnTile> tiles = {
      {0, 0, 100, 100, 1, 0},
      {10, 10, 50, 50, 2, 1},
      {20, 20, 30, 30, 3, 2},
      {50, 0, 100, 50, 4, 1},
  };
  struct Row {
    int x, y, want;
  } rows[] = {
      {0, 0, 0},   {15, 15, 1}, {25, 25, 2},  {29, 29, 2}, {30, 30, 1},
      {50, 10, 3}, {99, 99, 0}, {100, 5, -1}, {-1, 5, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y));
    EXPECT_EQ(vn_tile_at(tiles, r.x, r.y), r.want);
  }
}

}  // namespace
