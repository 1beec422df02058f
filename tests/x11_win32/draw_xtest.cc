// Drawing in the Win32 layer beyond what Xlib promises (tests/xlib/ holds the pixel
// cases that hold on both sides): a null GC stands for the default one, new pixmaps
// start at zero, freed pixmaps leave the table for good, the arc end points handed to
// GDI, and no GDI state outlives a call.
#include <gtest/gtest.h>

#include <functional>

#include "tests/x11_win32/x11_fixture.h"

TEST_F(CanvasTest, NullGcMeansTheDefaultGc) {
  XSetForeground(display_, gc_, kWhite);  // the test GC is not used below
  EXPECT_EQ(XDrawLine(display_, canvas_, nullptr, 0, 3, 4, 3), 1);
  EXPECT_EQ(row(3, 0, 6), "#####.");
  EXPECT_EQ(row(2, 0, 6), "......");
}

// A window resized 10,000 times as the retained copy follows it: each size change makes
// the new pixmap before the old one goes. The table must hold only what is alive, and no
// XID may name two pixmaps.
TEST_F(CanvasTest, TableHoldsOnlyLiveDrawablesOverTenThousandResizes) {
  Window w = XCreateSimpleWindow(display_, 1, 0, 0, 10, 10, 0, 0, kWhite);
  ASSERT_NE(w, 0u) << "no window: is DISPLAY set?";
  const size_t live = g_drawables.size();  // root, canvas, window
  Pixmap copy = XCreatePixmap(display_, w, 10, 10, 32);
  ASSERT_NE(copy, 0u);
  for (int i = 0; i < 10000; i++) {
    Pixmap next = XCreatePixmap(display_, w, unsigned(10 + i % 7), unsigned(10 + i % 5), 32);
    ASSERT_GT(next, copy) << "resize " << i << ": an XID was reused";
    ASSERT_EQ(XFreePixmap(display_, copy), 1);
    copy = next;
  }
  EXPECT_EQ(g_drawables.size(), live + 1);
  EXPECT_EQ(XFillRectangle(display_, copy, gc_, 0, 0, 2, 2), 1);  // the last one still draws
  EXPECT_EQ(XFillRectangle(display_, w, gc_, 0, 0, 2, 2), 1);
}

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
    SCOPED_TRACE(c.angle1 * 1000 + c.angle2);
    POINT start, end;
    arc_points(0, 0, 20, 20, c.angle1, c.angle2, &start, &end);
    EXPECT_EQ(start.x, c.start.x);
    EXPECT_EQ(start.y, c.start.y);
    EXPECT_EQ(end.x, c.end.x);
    EXPECT_EQ(end.y, c.end.y);
  }
}

TEST_F(CanvasTest, NewPixmapsStartAtZeroAndCopyingFromAFreedOneFails) {
  Pixmap src = XCreatePixmap(display_, 1, 4, 4, 32);
  XSetForeground(display_, gc_, 0x123456);
  XFillRectangle(display_, src, gc_, 1, 1, 2, 2);
  EXPECT_EQ(XCopyArea(display_, src, canvas_, gc_, 0, 0, 4, 4, 10, 10), 1);
  EXPECT_EQ(row(11, 10, 14, 0x123456), ".##.");
  EXPECT_EQ(at(10, 10), kBlack);  // the new pixmap started at zero
  XFreePixmap(display_, src);
  EXPECT_EQ(XCopyArea(display_, src, canvas_, gc_, 0, 0, 4, 4, 0, 0), 0);
}

TEST_F(CanvasTest, FreedPixmapLeavesTheTableAndRefusesDrawing) {
  Window w = XCreateSimpleWindow(display_, 1, 0, 0, 10, 10, 0, 0, kWhite);
  ASSERT_NE(w, 0u) << "no window: is DISPLAY set?";
  struct {
    const char* name;
    XID id;
    int result;
  } cases[] = {{"window", w, 0},       {"root", 1, 0},
               {"pixmap", canvas_, 1}, {"freed again", canvas_, 0},
               {"none", 0, 0},         {"beyond", 99, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(XFreePixmap(display_, c.id), c.result);
  }
  EXPECT_EQ(XFillRectangle(display_, canvas_, gc_, 0, 0, 2, 2), 0);
  EXPECT_EQ(XDrawString(display_, canvas_, gc_, 0, 10, "a", 1), 0);
  EXPECT_EQ(XClearWindow(display_, canvas_), 0);
  EXPECT_EQ(XCreatePixmap(display_, 1, 0, 5, 32), 0u);
  EXPECT_EQ(drawable_find(canvas_), nullptr);
  EXPECT_EQ(XCreatePixmap(display_, 1, 5, 5, 32), w + 1);  // XIDs are never reused
}

// Whatever a call selects into the store's DC (pen, brush, font, clip region, mix
// mode) is gone when it returns.
TEST_F(CanvasTest, DrawingLeavesNoGdiStateBehind) {
  HDC dc = drawable_find(canvas_)->dc;
  HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
  HGDIOBJ brush = GetCurrentObject(dc, OBJ_BRUSH);
  HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
  XFontStruct* f = XLoadQueryFont(display_, "fixed");
  XRectangle r = {0, 0, 20, 20};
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
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(dc, probe), 0);  // no clip region left selected
    DeleteObject(probe);
  }
}
