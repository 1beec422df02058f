// Mix functions that set or invert every bit of a pixel keep the store's pixels in the
// form 0x00RRGGBB: GXinvert and GXset change the colour bits only, so inverted white is
// black (0) and a clip mask drawn with them holds exactly the pixels that were set.
#include <functional>

#include "tests/x11_win32/x11_fixture.h"

namespace {

using Shape = std::function<void(Display*, Pixmap, GC)>;

struct ShapeRow {
  const char* name;
  Shape draw;
};

const ShapeRow kShapes[] = {
    {"thin line", [](Display* d, Pixmap p, GC gc) { XDrawLine(d, p, gc, 2, 3, 40, 30); }},
    {"wide line",
     [](Display* d, Pixmap p, GC gc) {
       XSetLineAttributes(d, gc, 5, LineSolid, CapRound, JoinRound);
       XDrawLine(d, p, gc, 4, 40, 40, 8);
       XSetLineAttributes(d, gc, 0, LineSolid, CapButt, JoinMiter);
     }},
    {"rectangle outline",
     [](Display* d, Pixmap p, GC gc) { XDrawRectangle(d, p, gc, 6, 6, 30, 20); }},
    {"filled arc", [](Display* d, Pixmap p, GC gc) { XFillArc(d, p, gc, 8, 8, 30, 30, 0, 23040); }},
    {"arc", [](Display* d, Pixmap p, GC gc) { XDrawArc(d, p, gc, 3, 3, 40, 30, 0, 11520); }},
    {"polygon",
     [](Display* d, Pixmap p, GC gc) {
       XPoint pts[] = {{5, 5}, {44, 10}, {20, 44}};
       XFillPolygon(d, p, gc, pts, 3, Convex, CoordModeOrigin);
     }},
};

TEST_F(CanvasTest, InvertAndSetKeepTheTopByteClear) {
  const struct {
    int function;
    uint32_t ground;  // canvas colour before drawing
    uint32_t ink;     // what a painted pixel becomes
  } kRows[] = {
      {GXinvert, kWhite, kBlack}, {GXinvert, kBlack, kWhite}, {GXinvert, 0x123456, 0xedcba9},
      {GXset, kBlack, kWhite},    {GXset, 0x123456, kWhite},  {GXclear, 0x123456, kBlack},
  };
  for (const auto& row : kRows) {
    for (const ShapeRow& shape : kShapes) {
      SCOPED_TRACE(testing::Message() << shape.name << ", function " << row.function << " on 0x"
                                      << std::hex << row.ground);
      XSetFunction(display_, gc_, GXcopy);
      XSetForeground(display_, gc_, row.ground);
      XFillRectangle(display_, canvas_, gc_, 0, 0, kSize, kSize);
      // NOTE: a line's last pixel is set with the foreground whatever the function.
      XSetForeground(display_, gc_, row.ink);
      XSetFunction(display_, gc_, row.function);
      shape.draw(display_, canvas_, gc_);
      int painted = 0, other = 0;
      for (int y = 0; y < kSize; y++)
        for (int x = 0; x < kSize; x++) {
          uint32_t p = at(x, y);
          if (p == row.ink)
            painted++;
          else if (p != row.ground)
            other++;
        }
      EXPECT_GT(painted, 20);
      EXPECT_EQ(other, 0) << "e.g. 0x" << std::hex << (row.ink | 0xff000000u);
    }
  }
}

TEST_F(CanvasTest, InvertedMaskClipsToWhatStayedSet) {
  Pixmap mask = XCreatePixmap(display_, canvas_, kSize, kSize, 32);
  GC mask_gc = XCreateGC(display_, mask, 0, nullptr);
  XSetForeground(display_, mask_gc, kWhite);
  XFillRectangle(display_, mask, mask_gc, 0, 0, kSize, kSize);
  XSetFunction(display_, mask_gc, GXinvert);
  XPoint square[] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
  XFillPolygon(display_, mask, mask_gc, square, 4, Convex, CoordModeOrigin);
  ASSERT_EQ(x11_test_pixel(mask, 20, 20), kBlack);

  XSetClipMask(display_, gc_, mask);
  XFillRectangle(display_, canvas_, gc_, 0, 0, kSize, kSize);
  EXPECT_EQ(at(20, 20), kWhite);  // inverted to black: not part of the mask
  EXPECT_EQ(at(2, 2), kBlack);
  EXPECT_EQ(at(40, 40), kBlack);
  XSetClipMask(display_, gc_, None);
  XFreeGC(display_, mask_gc);
}

}  // namespace
