// The squarified treemap layout and its painter. The layout works on areas (weights
// scaled to the rectangle's area), sorted largest first; the painter batches fills by
// depth and colour. Start at vn_treemap_squarify.
#include "widgets/treemap.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The worst aspect ratio of a row of areas summing to `sum`, with its largest `big`
// and smallest `small`, laid along a side of length `side`.
double row_worst(double sum, double big, double small, double side) {
  const double s2 = sum * sum;
  const double l2 = side * side;
  return std::max(l2 * big / s2, s2 / (l2 * small));
}

// Lays the row areas[order[first..last)] (summing to `sum`) along the shorter side of
// `left` and takes the row's strip off `left`. The last row takes what is left whole.
void lay_row(const std::vector<double>& areas, const std::vector<std::size_t>& order,
             std::size_t first, std::size_t last, double sum, bool final_row, VnRect& left,
             std::vector<VnRect>& out) {
  const double w = left.x2 - left.x1;
  const double h = left.y2 - left.y1;
  const bool column = w >= h;  // the row stands along the left edge
  const double side = column ? h : w;
  const double thickness = sum / side;
  double cum = 0;
  if (column) {
    const double x_end = final_row ? left.x2 : std::min(left.x2, left.x1 + thickness);
    double y = left.y1;
    for (std::size_t k = first; k < last; ++k) {
      cum += areas[order[k]];
      const double y_next = k + 1 == last ? left.y2 : std::min(left.y2, left.y1 + cum / sum * h);
      out[order[k]] = VnRect{left.x1, y, x_end, y_next};
      y = y_next;
    }
    left.x1 = x_end;
  } else {
    const double y_end = final_row ? left.y2 : std::min(left.y2, left.y1 + thickness);
    double x = left.x1;
    for (std::size_t k = first; k < last; ++k) {
      cum += areas[order[k]];
      const double x_next = k + 1 == last ? left.x2 : std::min(left.x2, left.x1 + cum / sum * w);
      out[order[k]] = VnRect{x, left.y1, x_next, y_end};
      x = x_next;
    }
    left.y1 = y_end;
  }
}

}  // namespace

std::vector<VnRect> vn_treemap_squarify(const std::vector<double>& weights, const VnRect& area) {
  std::vector<VnRect> out(weights.size(), VnRect{area.x1, area.y1, area.x1, area.y1});
  std::vector<std::size_t> order;
  order.reserve(weights.size());
  double total = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    if (weights[i] > 0) {
      order.push_back(i);
      total += weights[i];
    }
  }
  const double w = area.x2 - area.x1;
  const double h = area.y2 - area.y1;
  if (order.empty() || !(total > 0) || !(w > 0) || !(h > 0)) return out;
  // Largest first; equal weights keep their given order, so layouts are repeatable.
  std::stable_sort(order.begin(), order.end(),
                   [&weights](std::size_t a, std::size_t b) { return weights[a] > weights[b]; });
  std::vector<double> areas(weights.size(), 0.0);
  const double scale = w * h / total;
  for (std::size_t i : order) areas[i] = weights[i] * scale;

  VnRect left = area;
  std::size_t i = 0;
  while (i < order.size()) {
    const double side = std::min(left.x2 - left.x1, left.y2 - left.y1);
    const double big = areas[order[i]];
    double sum = big;
    std::size_t j = i + 1;
    if (side > 0) {
      double worst = row_worst(sum, big, big, side);
      for (; j < order.size(); ++j) {
        const double next_sum = sum + areas[order[j]];
        const double next_worst = row_worst(next_sum, big, areas[order[j]], side);
        if (next_worst > worst) break;
        sum = next_sum;
        worst = next_worst;
      }
    } else {
      // Nothing is left to share (rounding at the far edge): the rest is one row.
      for (; j < order.size(); ++j) sum += areas[order[j]];
    }
    lay_row(areas, order, i, j, sum, j == order.size(), left, out);
    i = j;
  }
  return out;
}

double vn_rect_aspect(const VnRect& r) {
  const double w = r.x2 - r.x1;
  const double h = r.y2 - r.y1;
  if (!(w > 0) || !(h > 0)) return 0;
  return w > h ? w / h : h / w;
}

VnTile vn_tile_of(const VnRect& r, unsigned long pixel, std::int32_t depth) {
  VnTile t;
  t.x1 = static_cast<int>(std::lround(r.x1));
  t.y1 = static_cast<int>(std::lround(r.y1));
  t.x2 = static_cast<int>(std::lround(r.x2));
  t.y2 = static_cast<int>(std::lround(r.y2));
  t.pixel = pixel;
  t.depth = depth;
  return t;
}

void vn_treemap_draw(Display* display, Drawable d, GC gc, const VnTile& frame,
                     const std::vector<VnTile>& tiles, unsigned long border) {
  const int fw = frame.x2 - frame.x1;
  const int fh = frame.y2 - frame.y1;
  if (fw <= 0 || fh <= 0) return;
  XSetForeground(display, gc, border);
  XFillRectangle(display, d, gc, frame.x1, frame.y1, static_cast<unsigned>(fw),
                 static_cast<unsigned>(fh));
  std::vector<std::size_t> order(tiles.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&tiles](std::size_t a, std::size_t b) {
    if (tiles[a].depth != tiles[b].depth) return tiles[a].depth < tiles[b].depth;
    return tiles[a].pixel < tiles[b].pixel;
  });
  std::vector<XRectangle> batch;
  std::vector<XRectangle> outlines;  // the tiles of one depth, whole, in `border`
  auto flush = [&](unsigned long pixel) {
    if (batch.empty()) return;
    XSetForeground(display, gc, pixel);
    XFillRectangles(display, d, gc, batch.data(), static_cast<int>(batch.size()));
    batch.clear();
  };
  // Before the fills of a depth: its tiles whole in `border`, so that a tile's top and
  // left lines part it from a neighbour of its own colour inside the same parent.
  auto outline_depth = [&](std::size_t from) {
    outlines.clear();
    for (std::size_t k = from;
         k < order.size() && tiles[order[k]].depth == tiles[order[from]].depth; ++k) {
      const VnTile& t = tiles[order[k]];
      if (t.x2 <= t.x1 || t.y2 <= t.y1) continue;
      outlines.push_back(XRectangle{static_cast<short>(t.x1), static_cast<short>(t.y1),
                                    static_cast<unsigned short>(t.x2 - t.x1),
                                    static_cast<unsigned short>(t.y2 - t.y1)});
    }
    if (outlines.empty()) return;
    XSetForeground(display, gc, border);
    XFillRectangles(display, d, gc, outlines.data(), static_cast<int>(outlines.size()));
  };
  for (std::size_t k = 0; k < order.size(); ++k) {
    const VnTile& t = tiles[order[k]];
    if (k > 0) {
      const VnTile& prev = tiles[order[k - 1]];
      if (prev.depth != t.depth || prev.pixel != t.pixel) flush(prev.pixel);
      if (prev.depth != t.depth && t.depth > 0) outline_depth(k);
    }
    const int w = t.x2 - t.x1 - 1;
    const int h = t.y2 - t.y1 - 1;
    if (w <= 0 || h <= 0) continue;
    XRectangle r;
    r.x = static_cast<short>(t.x1 + 1);
    r.y = static_cast<short>(t.y1 + 1);
    r.width = static_cast<unsigned short>(w);
    r.height = static_cast<unsigned short>(h);
    batch.push_back(r);
  }
  if (!order.empty()) flush(tiles[order.back()].pixel);
  XSetForeground(display, gc, border);
  XFillRectangle(display, d, gc, frame.x2 - 1, frame.y1, 1, static_cast<unsigned>(fh));
  XFillRectangle(display, d, gc, frame.x1, frame.y2 - 1, static_cast<unsigned>(fw), 1);
}

int vn_tile_at(const std::vector<VnTile>& tiles, int x, int y) {
  int best = -1;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const VnTile& t = tiles[i];
    if (x < t.x1 || x >= t.x2 || y < t.y1 || y >= t.y2) continue;
    if (best < 0 || t.depth > tiles[static_cast<std::size_t>(best)].depth)
      best = static_cast<int>(i);
  }
  return best;
}
