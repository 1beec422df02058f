// Drawing primitives, read back pixel by pixel from a pixmap: the extents of lines,
// outlines and fills, point lists, arcs, line attributes, clipping, mix functions,
// bitmaps and copies. The same cases run against the X server and the Win32 layer;
// where the layer is built to differ, the case names the row of differences.h.
#include "tests/xlib/xlib_fixture.h"

namespace xlib_test {
namespace {

using DrawCall = std::function<int(Display*, Drawable, GC)>;

// With CoordModePrevious the first point is absolute and the others are offsets, so these are
// (10,10), (11,10) and (12,10). The arrays are not const because the Xlib calls take plain XPoint
// and XRectangle pointers.
XPoint g_steps[] = {{10, 10}, {1, 0}, {1, 0}};
// As offsets this is (2,2), (7,2), (7,7): two runs of 6 pixels that share the corner, hence 11
// pixels and not 12.
XPoint g_corner[] = {{2, 2}, {5, 0}, {0, 5}};
// The short-list cases pass a count of 1 or 2, so the polyline case uses just the first point.
XPoint g_two[] = {{2, 2}, {9, 9}};
XPoint g_triangle[] = {{2, 2}, {10, 0}, {-10, 10}};  // (2,2) (12,2) (2,12)
// An outline is one pixel larger each way: the 3x3 rectangle becomes a 4x4 ring of 12 pixels, the
// 1x1 one a 2x2 block of 4. Filled, they cover 9 and 1, and the common box ends at 20 instead of
// 21.
XRectangle g_rects[] = {{2, 2, 3, 3}, {20, 20, 1, 1}};
// A five-pointed star drawn in one stroke: its inner pentagon is crossed twice.
XPoint g_star[] = {{24, 2}, {37, 42}, {4, 17}, {44, 17}, {11, 42}};

TEST_F(CanvasTest, PrimitivesPaintExactPixels) {
  const struct {
    const char* name;
    DrawCall draw;
    int result;
    // Together with the box this pins the shape down: a missing or doubled row changes the count,
    // a shifted shape changes the box.
    int pixels;  // black pixels afterwards
    Box box;     // their bounding box (ignored when pixels is 0)
  } cases[] = {
      {"rectangle outline: width + 1 by height + 1",
       [](Display* d, Drawable w, GC g) { return XDrawRectangle(d, w, g, 2, 2, 10, 10); },
       1,
       40,
       {2, 2, 12, 12}},
      {"filled rectangle: width by height",
       [](Display* d, Drawable w, GC g) { return XFillRectangle(d, w, g, 2, 2, 10, 10); },
       1,
       100,
       {2, 2, 11, 11}},
      {"thin line includes its end point",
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
      {"polyline relative to the previous, the corner once",
       [](Display* d, Drawable w, GC g) {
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
      {"filled rectangle list",
       [](Display* d, Drawable w, GC g) { return XFillRectangles(d, w, g, g_rects, 2); },
       1,
       9 + 1,
       {2, 2, 20, 20}},
      {"empty filled rectangle list",
       [](Display* d, Drawable w, GC g) { return XFillRectangles(d, w, g, g_rects, 0); },
       1,
       0,
       {}},
      {"polygon relative to the previous",
       [](Display* d, Drawable w, GC g) {
         // The filled triangle loses its right and bottom edge pixels on the server, so its box
         // ends at 11; the outline in the layer takes it to 12.
         return XFillPolygon(d, w, g, g_triangle, 3, Convex, CoordModePrevious);
       },
       1, per_side(Difference::kFillsOutlined, 55, 66),
       per_side(Difference::kFillsOutlined, Box{2, 2, 11, 11}, Box{2, 2, 12, 12})},
      {"polyline of one point",
       [](Display* d, Drawable w, GC g) { return XDrawLines(d, w, g, g_two, 1, 0); },
       per_side(Difference::kShortLists, 1, 0),
       0,
       {}},
      {"polygon of two points",
       [](Display* d, Drawable w, GC g) { return XFillPolygon(d, w, g, g_two, 2, 0, 0); },
       per_side(Difference::kShortLists, 1, 0),
       0,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one canvas and the count covers whatever is on it, so leftovers of the
    // previous case would be counted.
    clear();
    EXPECT_EQ(c.draw(display_, canvas_, gc_), c.result);
    EXPECT_EQ(count(), c.pixels);
    // Without ink there is no bounding box to compare.
    if (c.pixels) {
      EXPECT_EQ(ink_box(), c.box);
    }
  }
}

TEST_F(CanvasTest, LineWidthOneAgainstTheThinLine) {
  // Width 1 is not the same as the default width 0: X treats it as a wide line, which with a butt
  // cap stops short of its end point.
  XSetLineAttributes(display_, gc_, 1, LineSolid, CapButt, JoinMiter);
  XDrawLine(display_, canvas_, gc_, 0, 0, 5, 0);
  // The last argument of row() is exclusive: this reads x = 0 to 6 of row 0, seven characters.
  EXPECT_EQ(row(0, 0, 7),
            per_side(Difference::kLineEndPoint, std::string("#####.."), std::string("######.")));
}

TEST_F(CanvasTest, DefaultGcDrawsAThinBlackLine) {
  GC def = VNXDefaultGC(display_, screen_);
  // White on the white canvas would leave no ink, so a line drawn with the wrong GC fails the
  // checks.
  XSetForeground(display_, gc_, kWhite);  // the canvas's own GC is not used below
  EXPECT_EQ(XDrawLine(display_, canvas_, def, 0, 3, 4, 3), 1);
  // The default GC has line width 0, so the end point x = 4 is painted as well; the rows above and
  // below prove the line is one pixel thick.
  EXPECT_EQ(row(3, 0, 6), "#####.");
  EXPECT_EQ(row(2, 0, 6), "......");
  EXPECT_EQ(row(4, 0, 6), "......");
}

TEST_F(CanvasTest, ArcsFollowDirectionAndMode) {
  // Circle of diameter 20 at (10, 10): right-most (30, 20), top-most (20, 10).
  const struct {
    const char* name;
    // Angles are in 64ths of a degree, from three o'clock and counter-clockwise when positive:
    // 5760 is 90 degrees and 23040 a full turn. The second angle is a sweep relative to the first,
    // so 5760 with 11520 runs from the top over the left half to the bottom.
    int angle1, angle2;
    bool upper_right, lower_right, upper_left, lower_left;
  } cases[] = {
      {"whole", 0, 23040, true, true, true, true},
      {"whole clockwise", 0, -23040, true, true, true, true},
      {"quarter counter-clockwise", 0, 5760, true, false, false, false},
      {"quarter clockwise", 0, -5760, false, true, false, false},
      {"half from the top", 5760, 11520, false, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clear();
    EXPECT_EQ(XDrawArc(display_, canvas_, gc_, 10, 10, 20, 20, c.angle1, c.angle2), 1);
    // Each probe lies 7 pixels across and 7 down or up from the centre (20, 20), a distance of
    // about 9.9, which is on the outline of radius 10 in the middle of its quadrant.
    EXPECT_EQ(ink_near(27, 13), c.upper_right);
    EXPECT_EQ(ink_near(27, 27), c.lower_right);
    EXPECT_EQ(ink_near(13, 13), c.upper_left);
    EXPECT_EQ(ink_near(13, 27), c.lower_left);
    EXPECT_EQ(at(20, 20), kWhite);  // outline only
  }
}

TEST_F(CanvasTest, ArcExtents) {
  // The outline runs through x = 10 and x = 30 on both sides; a fill of the layer also
  // carries the pen's outline.
  XDrawArc(display_, canvas_, gc_, 10, 10, 20, 20, 0, 23040);
  // The outline is 21 pixels across for a diameter of 20, because both end columns are painted.
  EXPECT_EQ(ink_box(), (Box{10, 10, 30, 30}));
  // The outline already reaches 30, so it has to go before the box of the fill can be measured.
  clear();
  XFillArc(display_, canvas_, gc_, 10, 10, 20, 20, 0, 23040);
  EXPECT_EQ(ink_box(),
            per_side(Difference::kFillsOutlined, Box{10, 10, 29, 29}, Box{10, 10, 30, 30}));
}

TEST_F(CanvasTest, FillArcPieSliceVersusChord) {
  // A new GC has arc mode ArcPieSlice, so this fills the sector between the centre, (30, 20) and
  // (20, 10).
  XFillArc(display_, canvas_, gc_, 10, 10, 20, 20, 0, 5760);
  EXPECT_EQ(at(22, 18), kBlack);  // near the centre: inside the sector
  EXPECT_EQ(at(26, 14), kBlack);
  EXPECT_EQ(at(22, 22), kWhite);
  clear();
  XGCValues v = {};
  v.arc_mode = ArcChord;
  // Only members named in the mask are read, so the zeros in the rest of v do not reset the GC.
  XChangeGC(display_, gc_, GCArcMode, &v);
  XFillArc(display_, canvas_, gc_, 10, 10, 20, 20, 0, 5760);
  // The chord from (30, 20) to (20, 10) is the line x - y = 10. At (22, 18) the difference is 4,
  // on the centre's side; at (26, 14) it is 12, inside the segment that is filled.
  EXPECT_EQ(at(22, 18), kWhite);  // cut off by the chord
  EXPECT_EQ(at(26, 14), kBlack);
}

TEST_F(CanvasTest, FillRuleOfASelfCrossingPolygon) {
  // Complex is the shape hint for a path that may cross itself; Convex would promise the server
  // something untrue and leave the result undefined.
  XFillPolygon(display_, canvas_, gc_, g_star, 5, Complex, CoordModeOrigin);
  EXPECT_EQ(at(24, 24), kWhite);  // even-odd: the inner pentagon is crossed twice
  EXPECT_EQ(at(24, 6), kBlack);   // a point of the star
  clear();
  XGCValues v = {};
  v.fill_rule = WindingRule;
  XChangeGC(display_, gc_, GCFillRule, &v);
  XFillPolygon(display_, canvas_, gc_, g_star, 5, Complex, CoordModeOrigin);
  // The stroke goes round the inner pentagon twice in the same direction, so its winding number is
  // 2: not zero, thus filled by WindingRule, but even, thus empty under even-odd.
  EXPECT_EQ(at(24, 24), per_side(Difference::kNoWindingRule, kBlack, kWhite));
  EXPECT_EQ(at(24, 6), kBlack);
}

TEST_F(CanvasTest, LineAttributesShapeThePen) {
  XSetLineAttributes(display_, gc_, 3, LineSolid, CapButt, JoinMiter);
  XDrawLine(display_, canvas_, gc_, 10, 20, 30, 20);
  std::string column;
  // The column is sampled at x = 20, far from both caps, so it shows only the width: y = 19 to 21
  // around the line at 20.
  for (int y = 17; y < 24; y++) column += at(20, y) == kBlack ? '#' : '.';
  EXPECT_EQ(column, "..###..");
  // Butt caps end at the points; the layer adds the end point as for every line.
  EXPECT_EQ(row(20, 8, 32),
            per_side(Difference::kLineEndPoint, std::string("..####################.."),
                     std::string("..#####################.")));
  // The layer's extra end pixel sits on the centre row only, so this row matches on both sides.
  EXPECT_EQ(row(19, 8, 32), "..####################..");

  clear();
  XGCValues v = {};
  v.line_width = 0;
  v.line_style = LineOnOffDash;
  XChangeGC(display_, gc_, GCLineWidth | GCLineStyle, &v);
  XDrawLine(display_, canvas_, gc_, 0, 5, 47, 5);
  const std::string dashes = row(5, 0, 47);
  const size_t first_gap = dashes.find('.');
  // Without a gap the next search would have no valid start, so the test stops here.
  ASSERT_NE(first_gap, std::string::npos) << dashes;
  // Ink has to resume after the gap; a line that merely ended early would not count as dashed.
  EXPECT_NE(dashes.find('#', first_gap), std::string::npos) << dashes;
  EXPECT_EQ(dashes.substr(0, 24),
            per_side(Difference::kDashPattern, std::string("####....####....####...."),
                     std::string("###.###.###.###.###.###.")));
}

TEST_F(CanvasTest, ClipRectanglesLimitAndAnEmptyListHidesAll) {
  XRectangle r = {5, 5, 4, 4};
  // The origin (1, 1) shifts the rectangle from (5, 5) to (6, 6), so it lets through x and y from
  // 6 to 9, which is 16 pixels.
  XSetClipRectangles(display_, gc_, 1, 1, &r, 1, Unsorted);
  XFillRectangle(display_, canvas_, gc_, 0, 0, kSize, kSize);
  EXPECT_EQ(count(), 16);
  EXPECT_EQ(row(6, 5, 11), ".####.");
  XDrawPoint(display_, canvas_, gc_, 0, 0);
  EXPECT_EQ(at(0, 0), kWhite);

  clear();
  // A list of zero rectangles is an empty clip region that hides all drawing, not the absence of a
  // clip. Only None, as set further down, lifts it.
  XSetClipRectangles(display_, gc_, 0, 0, nullptr, 0, Unsorted);
  XFillRectangle(display_, canvas_, gc_, 0, 0, kSize, kSize);
  XDrawLine(display_, canvas_, gc_, 0, 0, 20, 20);
  EXPECT_EQ(count(), 0);

  XSetClipMask(display_, gc_, None);
  XFillRectangle(display_, canvas_, gc_, 0, 0, 2, 2);
  EXPECT_EQ(count(), 4);
}

TEST_F(CanvasTest, ClipMaskUsesNonZeroPixelsAtItsOrigin) {
  // Each row starts on a new byte and its lowest bit is the leftmost pixel: 0x05 sets x = 0 and 2,
  // 0x02 sets x = 1.
  const char bits[] = {0x05, 0x02};  // rows 1 0 1 / 0 1 0
  Pixmap mask = XCreateBitmapFromData(display_, canvas_, bits, 3, 2);
  ASSERT_NE(mask, 0u);
  XGCValues v = {};
  v.clip_mask = mask;
  v.clip_x_origin = 10;
  v.clip_y_origin = 20;
  // With the origin at (10, 20) the three set bits let through (10, 20), (12, 20) and (11, 21).
  XChangeGC(display_, gc_, GCClipMask | GCClipXOrigin | GCClipYOrigin, &v);
  XFillRectangle(display_, canvas_, gc_, 0, 0, kSize, kSize);
  EXPECT_EQ(count(), 3);
  EXPECT_EQ(row(20, 9, 14), ".#.#.");
  EXPECT_EQ(row(21, 9, 14), "..#..");

  clear();
  // The GC is deliberately not changed after this, so the next fill shows what becomes of a mask
  // that is freed while in use.
  XFreePixmap(display_, mask);
  XFillRectangle(display_, canvas_, gc_, 0, 0, kSize, kSize);
  EXPECT_EQ(count(), per_side(Difference::kFreedClipMask, 3, kSize * kSize));
}

TEST_F(CanvasTest, XorFunction) {
  XSetFunction(display_, gc_, GXxor);
  XSetForeground(display_, gc_, 0x00ff00);
  XDrawLine(display_, canvas_, gc_, 0, 0, 5, 0);
  EXPECT_EQ(at(2, 0), 0xff00ffu);  // white XOR green
  EXPECT_EQ(at(5, 0), 0xff00ffu);  // the end point too
  // This pair uses row 1, which is still white; the first stroke gives 0xff00ff and the second
  // brings back 0xffffff.
  XDrawLine(display_, canvas_, gc_, 0, 1, 5, 1);
  XDrawLine(display_, canvas_, gc_, 0, 1, 5, 1);
  EXPECT_EQ(at(2, 1), kWhite);  // twice XORed is undone
  XFillRectangle(display_, canvas_, gc_, 10, 10, 3, 3);
  EXPECT_EQ(at(11, 11), per_side(Difference::kMixFunction, 0xff00fful, 0x00ff00ul));
  XDrawPoint(display_, canvas_, gc_, 20, 20);
  EXPECT_EQ(at(20, 20), 0xff00ffu);
  XFillArc(display_, canvas_, gc_, 30, 30, 10, 10, 0, 23040);
  EXPECT_EQ(at(35, 35), 0xff00ffu);  // filled shapes take the function on both sides
}

TEST_F(CanvasTest, BitmapFromDataRowsAndDepth) {
  const char bits[] = {0x05, 0x02};
  Pixmap bitmap = XCreateBitmapFromData(display_, canvas_, bits, 3, 2);
  ASSERT_NE(bitmap, 0u);
  XImage* image = XGetImage(display_, bitmap, 0, 0, 3, 2, AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  const unsigned long expect[2][3] = {{1, 0, 1}, {0, 1, 0}};
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 3; x++) EXPECT_EQ(XGetPixel(image, x, y), expect[y][x]) << x << "," << y;
  XDestroyImage(image);
  Window root = 0;
  // Position and border start at 9, so the zeros expected below must come from the call.
  int x = 9, y = 9;
  unsigned w = 0, h = 0, border = 9, depth = 0;
  ASSERT_NE(XGetGeometry(display_, bitmap, &root, &x, &y, &w, &h, &border, &depth), 0);
  EXPECT_EQ(root, root_);
  EXPECT_EQ(x + y, 0);
  EXPECT_EQ(w, 3u);
  EXPECT_EQ(h, 2u);
  EXPECT_EQ(border, 0u);
  EXPECT_EQ(depth, 1u);
  XFreePixmap(display_, bitmap);
}

TEST_F(CanvasTest, CopyAreaCopiesBetweenDrawables) {
  // XCopyArea needs source and destination of the same depth, and the GC made for the canvas can
  // only draw on a pixmap of that depth.
  Pixmap src = XCreatePixmap(display_, root_, 4, 4, static_cast<unsigned>(depth_));
  XSetForeground(display_, gc_, 0x0000ff);
  XFillRectangle(display_, src, gc_, 0, 0, 4, 4);
  XSetForeground(display_, gc_, 0x123456);
  XFillRectangle(display_, src, gc_, 1, 1, 2, 2);
  EXPECT_EQ(XCopyArea(display_, src, canvas_, gc_, 0, 0, 4, 4, 10, 10), 1);
  // The last argument of row() picks the colour shown as #. Row 11 is the source's row 1: blue at
  // x = 10 and 13, 0x123456 at 11 and 12.
  EXPECT_EQ(row(11, 9, 15, 0x123456), "..##..");
  EXPECT_EQ(row(10, 9, 15, 0x0000ff), ".####.");
  EXPECT_EQ(at(9, 10), kWhite);
  // Within one drawable, and partly outside the source: only what exists is copied.
  EXPECT_EQ(XCopyArea(display_, canvas_, canvas_, gc_, 10, 10, 4, 4, 30, 30), 1);
  // The block moved by 20 both ways, so row 31 repeats row 11.
  EXPECT_EQ(row(31, 29, 35, 0x123456), "..##..");
  XFreePixmap(display_, src);
}

}  // namespace
}  // namespace xlib_test
