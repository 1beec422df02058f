// The age map's tiles: the directory shown laid out as a squarified treemap of its
// subdirectories and its own files, nested into each subdirectory while the tiles
// inside stay large enough to see. Start at map_layout.
#pragma once

#include <cstdint>
#include <vector>

#include "app/map_data.h"
#include "app/scan.h"
#include "frame/srgb.h"
#include "widgets/treemap.h"

// The colour of each age bucket, from new to old: stops of a perceptually uniform
// sequential scale (viridis), so that lightness alone tells them apart (colour-blind
// viewers and greyscale included), none too close to a theme's background.
extern const Srgb kMapPalette[kBucketCount];

// Tiles smaller than this on either side are not shown inside their directory's tile.
constexpr double kMapMinTile = 6.0;

// One tile: a directory (everything under it), or the files directly in a directory.
struct MapTile {
  VnRect rect;
  std::int32_t dir = 0;
  bool own_files = false;  // the files of `dir` itself
  std::int32_t depth = 0;  // 0: a part of the directory shown
};

// The tiles of directory `dir` of `tree` in `area`: one per child with bytes and one
// for its own files, each area proportional to its bytes; inside each child's tile,
// one pixel in from its top and left sides (where tiles draw their borders), its own
// tiles, as long as they are at least `min_side` on both sides; where only one of them
// would be shown, that one takes the child's whole tile. Parents come before the tiles
// they hold.
std::vector<MapTile> map_layout(const MapTree& tree, std::int32_t dir, const VnRect& area,
                                double min_side = kMapMinTile);

// The bytes a tile stands for, by bucket.
const std::int64_t* map_tile_bytes(const MapTree& tree, const MapTile& tile);
