// The drawing primitives of the Xlib subset. Each one resolves its drawable and GC,
// builds the GDI state with apply_gc, paints into the backing store with the GDI call
// that gives X's pixels (end points included, outlines one pixel larger), and undoes
// the state before it returns. List forms are one single-form call per element.
#include <cmath>
#include <utility>

#include "x11_win32/internal.h"

namespace {

constexpr int kFullCircle = 360 * 64;  // arc angles are in 1/64 degree

// The points as absolute GDI points; with CoordModePrevious each point after the first
// is relative to the previous one.
std::vector<POINT> points_absolute(const XPoint* points, int n, int mode) {
  std::vector<POINT> out;
  if (!points || n <= 0) return out;
  out.reserve(size_t(n));
  for (int i = 0; i < n; i++) {
    POINT p = {points[i].x, points[i].y};
    if (mode == CoordModePrevious && i > 0) {
      p.x += out.back().x;
      p.y += out.back().y;
    }
    out.push_back(p);
  }
  return out;
}

// XDrawArc and XFillArc: a whole ellipse for a full turn, otherwise an arc (or pie or
// chord) between the points of arc_points, swapped for a clockwise extent.
int arc_draw(Drawable d, GC gc, int x, int y, unsigned width, unsigned height, int angle1,
             int angle2, bool fill) {
  return draw_with(d, gc, !fill, [&](HDC dc, const _XGC& g) {
    int right = x + int(width) + 1, bottom = y + int(height) + 1;
    if (angle2 >= kFullCircle || angle2 <= -kFullCircle) {
      Ellipse(dc, x, y, right, bottom);
      return;
    }
    POINT start, end;
    arc_points(x, y, int(width), int(height), angle1, angle2, &start, &end);
    if (angle2 < 0) std::swap(start, end);
    if (!fill)
      Arc(dc, x, y, right, bottom, start.x, start.y, end.x, end.y);
    else if (g.arc_mode == ArcChord)
      Chord(dc, x, y, right, bottom, start.x, start.y, end.x, end.y);
    else
      Pie(dc, x, y, right, bottom, start.x, start.y, end.x, end.y);
  });
}

using RectangleCall = int (*)(Display*, Drawable, GC, int, int, unsigned, unsigned);

// The list forms: each rectangle as one complete call of the single form.
int rectangles_each(RectangleCall single, Display* display, Drawable d, GC gc,
                    const XRectangle* rectangles, int n) {
  for (int i = 0; rectangles && i < n; i++)
    single(display, d, gc, rectangles[i].x, rectangles[i].y, rectangles[i].width,
           rectangles[i].height);
  return 1;
}

}  // namespace

void arc_points(int x, int y, int width, int height, int angle1, int angle2, POINT* start,
                POINT* end) {
  const double kRadians = 3.14159265358979323846 / 180.0;
  double a1 = angle1 * (1.0 / 64.0) * kRadians;
  double a2 = (double(angle1) + double(angle2)) * (1.0 / 64.0) * kRadians;
  double rx = width * 0.5, ry = height * 0.5;
  double cx = x + rx, cy = y + ry;
  start->x = LONG(std::lround(cx + rx * std::cos(a1)));
  start->y = LONG(std::lround(cy - ry * std::sin(a1)));
  end->x = LONG(std::lround(cx + rx * std::cos(a2)));
  end->y = LONG(std::lround(cy - ry * std::sin(a2)));
  if (end->x == start->x && end->y == start->y && angle2 != 0) end->x += 1;
}

// ---- Points and lines ------------------------------------------------------------

int XDrawPoint(Display* /*display*/, Drawable d, GC gc, int x, int y) {
  return draw_with(d, gc, false, [&](HDC dc, const _XGC& g) {
    SetPixelV(dc, x, y, pixel_colorref(g.foreground));
  });
}

int XDrawPoints(Display* display, Drawable d, GC gc, XPoint* points, int npoints, int mode) {
  for (const POINT& p : points_absolute(points, npoints, mode))
    XDrawPoint(display, d, gc, int(p.x), int(p.y));
  return 1;
}

// GDI leaves out a line's last pixel; X paints it.
int XDrawLine(Display* /*display*/, Drawable d, GC gc, int x1, int y1, int x2, int y2) {
  return draw_with(d, gc, false, [&](HDC dc, const _XGC& g) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SetPixelV(dc, x2, y2, pixel_colorref(g.foreground));
  });
}

int XDrawLines(Display* /*display*/, Drawable d, GC gc, XPoint* points, int npoints, int mode) {
  if (npoints < 2 || !points) return 0;
  std::vector<POINT> abs = points_absolute(points, npoints, mode);
  return draw_with(d, gc, false, [&](HDC dc, const _XGC& g) {
    Polyline(dc, abs.data(), int(abs.size()));
    SetPixelV(dc, abs.back().x, abs.back().y, pixel_colorref(g.foreground));
  });
}

// ---- Rectangles ------------------------------------------------------------------

// The outline covers width + 1 by height + 1 pixels, as in X.
int XDrawRectangle(Display* /*display*/, Drawable d, GC gc, int x, int y, unsigned int width,
                   unsigned int height) {
  return draw_with(d, gc, true, [&](HDC dc, const _XGC&) {
    Rectangle(dc, x, y, x + int(width) + 1, y + int(height) + 1);
  });
}

int XDrawRectangles(Display* display, Drawable d, GC gc, XRectangle* rectangles, int nrectangles) {
  return rectangles_each(XDrawRectangle, display, d, gc, rectangles, nrectangles);
}

int XFillRectangle(Display* /*display*/, Drawable d, GC gc, int x, int y, unsigned int width,
                   unsigned int height) {
  return draw_with(d, gc, false, [&](HDC dc, const _XGC&) {
    RECT rect = {x, y, x + int(width), y + int(height)};
    FillRect(dc, &rect, static_cast<HBRUSH>(GetCurrentObject(dc, OBJ_BRUSH)));  // foreground
  });
}

int XFillRectangles(Display* display, Drawable d, GC gc, XRectangle* rectangles, int nrectangles) {
  return rectangles_each(XFillRectangle, display, d, gc, rectangles, nrectangles);
}

// ---- Arcs and polygons -----------------------------------------------------------

int XDrawArc(Display* /*display*/, Drawable d, GC gc, int x, int y, unsigned int width,
             unsigned int height, int angle1, int angle2) {
  return arc_draw(d, gc, x, y, width, height, angle1, angle2, false);
}

int XFillArc(Display* /*display*/, Drawable d, GC gc, int x, int y, unsigned int width,
             unsigned int height, int angle1, int angle2) {
  return arc_draw(d, gc, x, y, width, height, angle1, angle2, true);
}

int XFillPolygon(Display* /*display*/, Drawable d, GC gc, XPoint* points, int npoints,
                 int /*shape*/, int mode) {
  if (npoints < 3 || !points) return 0;
  std::vector<POINT> abs = points_absolute(points, npoints, mode);
  return draw_with(d, gc, false,
                   [&](HDC dc, const _XGC&) { Polygon(dc, abs.data(), int(abs.size())); });
}

// ---- Copying ---------------------------------------------------------------------

// Copies a rectangle between backing stores; the GC's clipping limits what is written.
int XCopyArea(Display* /*display*/, Drawable src, Drawable dest, GC gc, int src_x, int src_y,
              unsigned int width, unsigned int height, int dest_x, int dest_y) {
  XLock lock(g_mu);
  DrawableImpl* from = drawable_find(src);
  if (!from || !from->dc) return 0;
  return draw_with(dest, gc, false, [&](HDC dc, const _XGC&) {
    BitBlt(dc, dest_x, dest_y, int(width), int(height), from->dc, src_x, src_y, SRCCOPY);
  });
}
