// The squarified treemap: lays weights out as rectangles whose areas are their shares of
// a parent rectangle, as close to square as a row-by-row layout gets, and paints tiles
// with thin borders. Start at vn_treemap_squarify; vn_treemap_draw paints.
#pragma once

#include <cstdint>
#include <vector>

#include <X11/Xlib.h>

// A rectangle by its edges (x1 <= x2, y1 <= y2), in pixels as doubles.
struct VnRect {
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
};

// Lays `weights` (each 0 or more) out in `area`: the largest first, in rows along the
// shorter side of what is left, each row taking items while its worst aspect ratio gets
// no worse. One rectangle per weight, in the order given; a weight of 0 (and every
// weight when they sum to 0) gets an empty rectangle at the area's top-left corner.
// The rectangles tile `area` exactly: an edge two tiles share is the same double.
std::vector<VnRect> vn_treemap_squarify(const std::vector<double>& weights, const VnRect& area);

// The longer side over the shorter one; 0 for an empty rectangle.
double vn_rect_aspect(const VnRect& r);

// One tile to paint: its pixel edges (x2, y2 exclusive), its colour and its depth (a
// tile lies inside tiles of lower depth, which are painted first).
struct VnTile {
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;
  unsigned long pixel = 0;
  std::int32_t depth = 0;
};

// The pixel edges of `r`, each edge rounded on its own, so that tiles which share an
// edge share its pixel line and neither overlap nor leave a gap.
VnTile vn_tile_of(const VnRect& r, unsigned long pixel, std::int32_t depth);

// Paints `tiles` into `d`: `frame` (pixel edges) in `border` first, then every tile by
// depth, each less its top row and left column, which show `border`; then the
// right and bottom lines of the frame in `border`. Neighbours thus stay one border
// line apart. Batches the fills of one depth and colour into one request.
void vn_treemap_draw(Display* display, Drawable d, GC gc, const VnTile& frame,
                     const std::vector<VnTile>& tiles, unsigned long border);

// The index of the deepest tile of `tiles` holding pixel (x, y), or -1.
int vn_tile_at(const std::vector<VnTile>& tiles, int x, int y);
