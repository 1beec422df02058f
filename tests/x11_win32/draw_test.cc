// Drawing primitives of the Xlib subset, read back pixel by pixel from a pixmap's
// backing store: exact extents of lines, outlines and fills, point lists, arcs,
// clipping, mix functions, bitmaps, pixmap lifecycle and clearing with its Expose.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/x11_win32/x11_fixture.h"

namespace {

// Both corners belong to the box, so a single pixel at (7, 9) is {7, 9, 7, 9} and a width is x1 -
// x0 + 1.
struct Box {
  int x0, y0, x1, y1;  // inclusive
};

// Bounding box of the black pixels; x0 > x1 when there are none.
Box ink_box(const std::function<uint32_t(int, int)>& at, int size) {
  // Starts inside out, so the first black pixel replaces all four values. Without one, the result
  // stays {size, size, -1, -1}.
  Box b = {size, size, -1, -1};
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++)
      if (at(x, y) == kBlack) {
        b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
      }
  return b;
}

using DrawCall = std::function<int(Display*, Drawable, GC)>;

// The return value and the ink are checked apart, because they can differ: an empty fill list
// paints nothing yet returns 1, while a polyline with too few points paints nothing and returns 0.
struct PrimitiveCase {
  const char* name;
  DrawCall draw;
  int result;
  int pixels;  // black pixels afterwards; -1: not counted
  Box box;     // their bounding box (ignored when pixels is 0)
};

// With CoordModePrevious the first point is absolute and the others are offsets from the point
// before: these are (10, 10), (11, 10), (12, 10). The arrays sit at namespace scope so that the
// captureless lambdas below can use them.
XPoint g_steps[] = {{10, 10}, {1, 0}, {1, 0}};
// Resolves to (2, 2), (7, 2), (7, 7), two sides of a square.
XPoint g_corner[] = {{2, 2}, {5, 0}, {0, 5}};
XPoint g_two[] = {{2, 2}, {9, 9}};
// Resolves to (2, 2), (12, 2), (2, 12), a right-angled triangle.
XPoint g_triangle[] = {{2, 2}, {10, 0}, {-10, 10}};
// Outlines are one pixel larger than fills both ways: the 3 by 3 entry gives a ring of 4 by 4, 12
// pixels, and the 1 by 1 entry a block of 2 by 2, 4 pixels. Filled, they give 9 and 1, and the box
// ends at 20 instead of 21.
XRectangle g_rects[] = {{2, 2, 3, 3}, {20, 20, 1, 1}};

}  // namespace

TEST_F(CanvasTest, PrimitivesPaintExactPixels) {
  // The first two rows use the same numbers to show the difference: an outline of width 10 runs
  // from 2 to 12 and has 4 * 10 = 40 pixels, while the fill runs from 2 to 11 and has 10 * 10 =
  // 100.
  const PrimitiveCase cases[] = {
      {"rectangle outline is one larger",
       [](Display* d, Drawable w, GC g) { return XDrawRectangle(d, w, g, 2, 2, 10, 10); },
       1,
       40,
       {2, 2, 12, 12}},
      {"fill is exact",
       [](Display* d, Drawable w, GC g) { return XFillRectangle(d, w, g, 2, 2, 10, 10); },
       1,
       100,
       {2, 2, 11, 11}},
      {"line includes its end point",
       [](Display* d, Drawable w, GC g) { return XDrawLine(d, w, g, 0, 0, 5, 0); },
       1,
       6,
       {0, 0, 5, 0}},
      {"point",
       [](Display* d, Drawable w, GC g) { return XDrawPoint(d, w, g, 7, 9); },
       1,
       1,
       {7, 9, 7, 9}},
      {"points relative to the previous",
       [](Display* d, Drawable w, GC g) {
         return XDrawPoints(d, w, g, g_steps, 3, CoordModePrevious);
       },
       1,
       3,
       {10, 10, 12, 10}},
      {"polyline relative to the previous",
       [](Display* d, Drawable w, GC g) {
         // Six pixels across from x 2 to 7 and five more down to y 7 make 11; the shared corner
         // counts once.
         return XDrawLines(d, w, g, g_corner, 3, CoordModePrevious);
       },
       1,
       11,
       {2, 2, 7, 7}},
      {"rectangle list",
       [](Display* d, Drawable w, GC g) { return XDrawRectangles(d, w, g, g_rects, 2); },
       1,
       12 + 4,
       {2, 2, 21, 21}},
      {"fill list",
       [](Display* d, Drawable w, GC g) { return XFillRectangles(d, w, g, g_rects, 2); },
       1,
       9 + 1,
       {2, 2, 20, 20}},
      {"empty fill list",
       [](Display* d, Drawable w, GC g) { return XFillRectangles(d, w, g, g_rects, 0); },
       1,
       0,
       {}},
      {"polygon relative to the previous",
       [](Display* d, Drawable w, GC g) {
         // The pixel count is left open here because it depends on how the slanted edge is
         // rasterised. The bounding box still has to reach the vertices at 12.
         return XFillPolygon(d, w, g, g_triangle, 3, Convex, CoordModePrevious);
       },
       1,
       -1,
       {2, 2, 12, 12}},
      {"polyline needs two points",
       [](Display* d, Drawable w, GC g) { return XDrawLines(d, w, g, g_two, 1, 0); },
       0,
       0,
       {}},
      {"polygon needs three points",
       [](Display* d, Drawable w, GC g) { return XFillPolygon(d, w, g, g_two, 2, 0, 0); },
       0,
       0,
       {}},
  };
  for (const PrimitiveCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The canvas is shared by the rows, so ink from the previous primitive would spoil both the
    // count and the box.
    clear();
    EXPECT_EQ(c.draw(display_, canvas_, gc_), c.result);
    if (c.pixels >= 0) {
      EXPECT_EQ(count(), c.pixels);
    }
    // An empty canvas yields the inside-out box, which would not match the {} in the table.
    if (c.pixels == 0) continue;
    Box b = ink_box([this](int x, int y) { return at(x, y); }, kSize);
    EXPECT_EQ(b.x0, c.box.x0);
    EXPECT_EQ(b.y0, c.box.y0);
    EXPECT_EQ(b.x1, c.box.x1);
    EXPECT_EQ(b.y1, c.box.y1);
  }
}

TEST_F(CanvasTest, DefaultGcDrawsThinBlackAndNullGcMeansIt) {
  // If a null GC fell back on this one, the line would be white on white and the next check would
  // fail.
  XSetForeground(display_, gc_, kWhite);  // the test GC is not used below
  EXPECT_EQ(XDrawLine(display_, canvas_, nullptr, 0, 3, 4, 3), 1);
  // The end point x = 4 is painted, so there are five marks and then a gap. The blank rows above
  // and below show that the line is one pixel thick.
  EXPECT_EQ(row(3, 0, 6), "#####.");
  EXPECT_EQ(row(2, 0, 6), "......");
  EXPECT_EQ(row(4, 0, 6), "......");
}

TEST_F(CanvasTest, ArcsFollowDirectionAndMode) {
  // Circle of radius 10 around (20, 20): right-most (30, 20), top-most (20, 10).
  struct ArcCase {
    const char* name;
    // Angles are in 64ths of a degree, counted counter-clockwise from three o'clock, and 5760 is
    // 90 degrees. angle2 is an extent, not an end angle: the half that starts at 5760 and runs for
    // 11520 goes from the top through the left side to the bottom.
    int angle1, angle2;
    bool upper_right, lower_right, upper_left, lower_left;
  } cases[] = {
      {"whole", 0, 23040, true, true, true, true},
      {"whole clockwise", 0, -23040, true, true, true, true},
      {"quarter counter-clockwise", 0, 5760, true, false, false, false},
      {"quarter clockwise", 0, -5760, false, true, false, false},
      {"half from the top", 5760, 11520, false, false, true, true},
  };
  for (const ArcCase& c : cases) {
    SCOPED_TRACE(c.name);
    clear();
    EXPECT_EQ(XDrawArc(display_, canvas_, gc_, 10, 10, 20, 20, c.angle1, c.angle2), 1);
    // The four probes lie 7 pixels from the centre both ways, a distance of about 9.9, so they are
    // next to the circle of radius 10 without having to be on it.
    EXPECT_EQ(ink_near(27, 13), c.upper_right);
    EXPECT_EQ(ink_near(27, 27), c.lower_right);
    EXPECT_EQ(ink_near(13, 13), c.upper_left);
    EXPECT_EQ(ink_near(13, 27), c.lower_left);
    EXPECT_EQ(at(20, 20), kWhite);  // outline only
  }
}

TEST_F(CanvasTest, FillArcPieSliceVersusChord) {
  // A quarter from (30, 20) to (20, 10) around the centre (20, 20). The default arc mode is the
  // pie slice, so the sector includes the centre, and (22, 22) lies below it.
  XFillArc(display_, canvas_, gc_, 10, 10, 20, 20, 0, 5760);
  EXPECT_EQ(at(22, 18), kBlack);  // near the centre: inside the sector
  EXPECT_EQ(at(26, 14), kBlack);
  EXPECT_EQ(at(22, 22), kWhite);
  clear();
  XGCValues v = {};
  // The chord joins (30, 20) and (20, 10), where x - y is 10. For (22, 18) the difference is 4, on
  // the centre's side, so it is no longer filled; for (26, 14) it is 12, between chord and arc, so
  // it stays black.
  v.arc_mode = ArcChord;
  XChangeGC(display_, gc_, GCArcMode, &v);
  XFillArc(display_, canvas_, gc_, 10, 10, 20, 20, 0, 5760);
  EXPECT_EQ(at(22, 18), kWhite);  // cut off by the chord
  EXPECT_EQ(at(26, 14), kBlack);
}

// The box of 20 by 20 has its centre at (10, 10), so 0 degrees is (20, 10) and 90 degrees is (10,
// 0). The last row turns by 1/64 degree, about 0.003 pixels, which rounds to the start point; GDI
// takes equal end points as a full ellipse, hence the nudge.
TEST(ArcPoints, StartAndEnd) {
  struct {
    int angle1, angle2;
    POINT start, end;
  } cases[] = {
      {0, 5760, {20, 10}, {10, 0}},
      {0, -5760, {20, 10}, {10, 20}},
      {11520, 5760, {0, 10}, {10, 20}},
      {0, 1, {20, 10}, {21, 10}},  // too short to move: nudged one pixel right
  };
  for (const auto& c : cases) {
    // Packs both angles into one number for the failure message: 11520 and 5760 show as 11525760.
    SCOPED_TRACE(c.angle1 * 1000 + c.angle2);
    POINT start, end;
    arc_points(0, 0, 20, 20, c.angle1, c.angle2, &start, &end);
    EXPECT_EQ(start.x, c.start.x);
    EXPECT_EQ(start.y, c.start.y);
    EXPECT_EQ(end.x, c.end.x);
    EXPECT_EQ(end.y, c.end.y);
  }
}

TEST_F(CanvasTest, ClipRectanglesLimitAndEmptyListHidesAll) {
  XRectangle r = {5, 5, 4, 4};
  // The origin is added to the rectangle, so 5 + 1 makes it cover 6 to 9 both ways, 16 pixels.
  XSetClipRectangles(display_, gc_, 1, 1, &r, 1, Unsorted);
  XFillRectangle(display_, canvas_, gc_, 0, 0, kSize, kSize);
  EXPECT_EQ(count(), 16);
  EXPECT_EQ(row(6, 5, 11), ".####.");
  XDrawPoint(display_, canvas_, gc_, 0, 0);
  EXPECT_EQ(at(0, 0), kWhite);

  clear();
  // A list of no rectangles is not the same as no clipping: it hides everything until XSetClipMask
  // with None lifts it.
  XSetClipRectangles(display_, gc_, 0, 0, nullptr, 0, Unsorted);
  XFillRectangle(display_, canvas_, gc_, 0, 0, kSize, kSize);
  XDrawLine(display_, canvas_, gc_, 0, 0, 20, 20);
  EXPECT_EQ(count(), 0);

  XSetClipMask(display_, gc_, None);
  XFillRectangle(display_, canvas_, gc_, 0, 0, 2, 2);
  EXPECT_EQ(count(), 4);
}

TEST_F(CanvasTest, ClipMaskUsesNonZeroPixelsAtItsOrigin) {
  // The lowest bit is the leftmost pixel and a new row starts on a new byte. With the origin at
  // (10, 20) the mask lets through (10, 20), (12, 20) and (11, 21).
  const char bits[] = {0x05, 0x02};  // rows 1 0 1 / 0 1 0
  Pixmap mask = XCreateBitmapFromData(display_, canvas_, bits, 3, 2);
  ASSERT_NE(mask, 0u);
  XGCValues v = {};
  v.clip_mask = mask;
  v.clip_x_origin = 10;
  v.clip_y_origin = 20;
  XChangeGC(display_, gc_, GCClipMask | GCClipXOrigin | GCClipYOrigin, &v);
  XFillRectangle(display_, canvas_, gc_, 0, 0, kSize, kSize);
  EXPECT_EQ(count(), 3);
  EXPECT_EQ(row(20, 9, 14), ".#.#.");
  EXPECT_EQ(row(21, 9, 14), "..#..");

  XFreePixmap(display_, mask);  // a mask without pixels means no clipping
  XFillRectangle(display_, canvas_, gc_, 0, 0, kSize, kSize);
  EXPECT_EQ(count(), kSize * kSize);
}

TEST_F(CanvasTest, XorAppliesToLinesNotToFills) {
  XSetFunction(display_, gc_, GXxor);
  XSetForeground(display_, gc_, 0x00ff00);
  XDrawLine(display_, canvas_, gc_, 0, 0, 5, 0);
  EXPECT_EQ(at(2, 0), 0xff00ffu);  // white XOR green
  XDrawLine(display_, canvas_, gc_, 0, 1, 5, 1);
  XDrawLine(display_, canvas_, gc_, 0, 1, 5, 1);
  EXPECT_EQ(at(2, 1), kWhite);  // twice XORed is undone
  // The GC still says GXxor, but the fill writes the plain foreground; mixed with the white canvas
  // it would have been 0xff00ff.
  XFillRectangle(display_, canvas_, gc_, 10, 10, 3, 3);
  EXPECT_EQ(at(11, 11), 0x00ff00u);
}

TEST_F(CanvasTest, BitmapFromDataRowsAndDepth) {
  const char bits[] = {0x05, 0x02};
  Pixmap bitmap = XCreateBitmapFromData(display_, canvas_, bits, 3, 2);
  // A bitmap's store holds the values 1 and 0 themselves, not black and white.
  const uint32_t expect[2][3] = {{1, 0, 1}, {0, 1, 0}};
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 3; x++) EXPECT_EQ(x11_test_pixel(bitmap, x, y), expect[y][x]);
  unsigned w = 0, h = 0, border = 9, depth = 0;
  ASSERT_EQ(XGetGeometry(display_, bitmap, nullptr, nullptr, nullptr, &w, &h, &border, &depth), 1);
  EXPECT_EQ(w, 3u);
  EXPECT_EQ(h, 2u);
  EXPECT_EQ(depth, 1u);
}

TEST_F(CanvasTest, CopyAreaCopiesBetweenStores) {
  Pixmap src = XCreatePixmap(display_, 1, 4, 4, 32);
  XSetForeground(display_, gc_, 0x123456);
  XFillRectangle(display_, src, gc_, 1, 1, 2, 2);
  EXPECT_EQ(XCopyArea(display_, src, canvas_, gc_, 0, 0, 4, 4, 10, 10), 1);
  // Source pixels 1 and 2 land on 11 and 12. The last argument is the colour that row() marks with
  // #.
  EXPECT_EQ(row(11, 10, 14, 0x123456), ".##.");
  EXPECT_EQ(at(10, 10), kBlack);  // the new pixmap started at zero
  XFreePixmap(display_, src);
  EXPECT_EQ(XCopyArea(display_, src, canvas_, gc_, 0, 0, 4, 4, 0, 0), 0);
}

TEST_F(CanvasTest, FreedPixmapKeepsItsEntryAndRefusesDrawing) {
  Window w = XCreateSimpleWindow(display_, 1, 0, 0, 10, 10, 0, 0, kWhite);
  ASSERT_NE(w, 0u) << "no window: is DISPLAY set?";
  struct {
    const char* name;
    XID id;
    int result;
  } cases[] = {{"window", w, 0},       {"root", 1, 0},
               {"pixmap", canvas_, 1}, {"freed again", canvas_, 1},
               {"none", 0, 0},         {"beyond", 99, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(XFreePixmap(display_, c.id), c.result);
  }
  EXPECT_EQ(XFillRectangle(display_, canvas_, gc_, 0, 0, 2, 2), 0);
  EXPECT_EQ(XDrawString(display_, canvas_, gc_, 0, 10, "a", 1), 0);
  EXPECT_EQ(XClearWindow(display_, canvas_), 0);
  // The refused pixmap takes no number, so the next one follows the window directly.
  EXPECT_EQ(XCreatePixmap(display_, 1, 0, 5, 32), 0u);
  EXPECT_EQ(XCreatePixmap(display_, 1, 5, 5, 32), w + 1);  // entries are never reused
}

TEST_F(CanvasTest, ClearAreaClipsButItsExposeDoesNot) {
  Window w = XCreateSimpleWindow(display_, 1, 0, 0, 20, 20, 0, 0, 0x123456);
  ASSERT_NE(w, 0u) << "no window: is DISPLAY set?";
  // Paints the window black so that the cleared parts stand out in the background colour.
  XFillRectangle(display_, w, gc_, 0, 0, 20, 20);
  display_->queue.clear();
  // The area from -5 to 4 meets the window in 0 to 4, so (4, 4) is the last cleared pixel. The
  // Expose below still carries the rectangle as requested.
  EXPECT_EQ(XClearArea(display_, w, -5, -5, 10, 10, True), 1);
  EXPECT_EQ(x11_test_pixel(w, 4, 4), 0x123456u);
  EXPECT_EQ(x11_test_pixel(w, 5, 5), kBlack);
  EXPECT_EQ(x11_test_pixel(w, 0, 5), kBlack);
  ASSERT_EQ(display_->queue.size(), 1u);
  const XExposeEvent& e = display_->queue.back().xexpose;
  EXPECT_EQ(e.type, Expose);
  EXPECT_EQ(e.window, w);
  EXPECT_EQ(e.x, -5);
  EXPECT_EQ(e.y, -5);
  EXPECT_EQ(e.width, 10);
  EXPECT_EQ(e.height, 10);
  EXPECT_EQ(e.count, 0);
  EXPECT_EQ(e.display, display_);

  // Copied out because e refers into the queue, which the next call adds to.
  unsigned long serial = e.serial;
  EXPECT_EQ(XClearArea(display_, w, 10, 10, 0, 5, True), 1);  // zero width clears nothing
  EXPECT_EQ(x11_test_pixel(w, 10, 10), kBlack);
  EXPECT_EQ(display_->queue.back().xany.serial, serial + 1);
  // Clipped to 15 to 19. Without exposures it queues nothing, so the queue stays at the two events
  // from before.
  EXPECT_EQ(XClearArea(display_, w, 15, 15, 100, 100, False), 1);
  EXPECT_EQ(x11_test_pixel(w, 19, 19), 0x123456u);
  EXPECT_EQ(display_->queue.size(), 2u);

  EXPECT_EQ(XClearWindow(display_, w), 1);
  EXPECT_EQ(x11_test_pixel(w, 10, 10), 0x123456u);
  EXPECT_EQ(XClearArea(display_, 0, 0, 0, 1, 1, True), 0);
}

TEST_F(CanvasTest, LineAttributesShapeThePen) {
  // A pen of width 3 is centred on the line, so y 20 gives rows 19 to 21; the column starts at 17,
  // hence two dots first.
  XSetLineAttributes(display_, gc_, 3, LineSolid, CapButt, JoinMiter);
  XDrawLine(display_, canvas_, gc_, 10, 20, 30, 20);
  std::string column;
  for (int y = 17; y < 24; y++) column += at(20, y) == kBlack ? '#' : '.';
  EXPECT_EQ(column, "..###..");

  clear();
  XGCValues v = {};
  v.line_width = 1;
  v.line_style = LineOnOffDash;
  XChangeGC(display_, gc_, GCLineWidth | GCLineStyle, &v);
  XDrawLine(display_, canvas_, gc_, 0, 5, 47, 5);
  std::string dashes = row(5, 0, 47);
  // The dash lengths are left open: it is enough that the line has both ink and gaps.
  EXPECT_NE(dashes.find('#'), std::string::npos);
  EXPECT_NE(dashes.find('.'), std::string::npos);
}

// Whatever a call selects into the store's DC (pen, brush, font, clip region, mix
// mode) is gone when it returns.
TEST_F(CanvasTest, DrawingLeavesNoGdiStateBehind) {
  // The objects selected now are the reference: after each call the same handles must be current
  // again in this DC.
  HDC dc = drawable_find(canvas_)->dc;
  HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
  HGDIOBJ brush = GetCurrentObject(dc, OBJ_BRUSH);
  HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
  XFontStruct* f = XLoadQueryFont(display_, "fixed");
  XRectangle r = {0, 0, 20, 20};
  // From here to the line attributes the GC is set up to need a clip region, a mix mode, a font
  // and a wide dashed pen, so the calls below have something to undo.
  XSetClipRectangles(display_, gc_, 0, 0, &r, 1, Unsorted);
  XSetFunction(display_, gc_, GXxor);
  XSetFont(display_, gc_, f->fid);
  XSetLineAttributes(display_, gc_, 4, LineOnOffDash, CapRound, JoinRound);
  const std::function<int()> calls[] = {
      [&] { return XDrawLine(display_, canvas_, gc_, 0, 0, 9, 9); },
      [&] { return XFillArc(display_, canvas_, gc_, 0, 0, 9, 9, 0, 5760); },
      [&] { return XDrawRectangle(display_, canvas_, gc_, 1, 1, 5, 5); },
      [&] { return XDrawString(display_, canvas_, gc_, 2, 12, "ab", 2); },
      [&] { return XCopyArea(display_, canvas_, canvas_, gc_, 0, 0, 4, 4, 8, 8); },
  };
  for (const auto& call : calls) {
    EXPECT_EQ(call(), 1);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
    EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
    // GetClipRgn copies into a region that must already exist and returns 0 when the DC has no
    // clip region, 1 when it has one. The probe stays the test's own and is deleted in each round.
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(dc, probe), 0);  // no clip region left selected
    DeleteObject(probe);
  }
}
