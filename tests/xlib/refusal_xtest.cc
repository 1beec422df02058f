// What every call answers for an identifier that names nothing, and for a pixmap where a
// window is wanted. The layer answers by its return value at once; the X server reports
// an error to the error handler while Xlib returns as usual (differences.h, kRefusals).
// Either way nothing is drawn and nothing is created.
#include "tests/xlib/xlib_fixture.h"

namespace xlib_test {
namespace {

// A table drives one test: each row wraps an Xlib call in a lambda that takes the drawable under
// test, and lists the results and errors expected for a dead identifier and for a pixmap. The loop
// runs a row with 0, with an unused identifier and with the canvas, each time through answer(),
// which sets a trap, makes the call and syncs before reading the error. Rows put the layer's value
// before Xlib's, while per_side takes Xlib's first. All rows share one canvas and GC, so later
// rows rely on earlier ones leaving both usable.
struct Row {
  const char* name;
  // The drawable is the only parameter, so one lambda serves all three identifiers; the int or
  // Status a call returns widens to long.
  std::function<long(Drawable)> call;
  // On an identifier that names nothing: what the layer returns, what Xlib returns,
  // the server's error.
  long layer_bad, x_bad;
  // BadWindow marks a call that wants a window, BadDrawable one that takes windows and pixmaps
  // alike.
  int error_bad;
  // On a pixmap: the same three (error 0: the call is fine there).
  long layer_pixmap, x_pixmap;
  // A call that wants a window still gives BadWindow here, because a live pixmap is the wrong kind
  // of resource for it.
  int error_pixmap;
};

// The XFreePixmap row ignores its argument and hands over the root window each time, which is why
// its two halves are equal: 0 from the layer, 1 and BadPixmap from the X side.
TEST_F(CanvasTest, RefusedIdentifiers) {
  // Everything but the drawable is valid, so a refusal can only come from the identifier.
  XPoint pts[3] = {{0, 0}, {1, 1}, {2, 0}};
  XRectangle rect = {0, 0, 1, 1};
  XWindowAttributes attrs;
  unsigned width = 0;
  Atom protocol = XInternAtom(display_, "WM_DELETE_WINDOW", False);
  const Pixmap pixmap = canvas_;
  GC gc = gc_;
  Display* d = display_;
  const Window root = root_;
  // Xlib returns 1 from calls that merely queue a request, even if the server refuses it later.
  // XGetWindowAttributes and XGetGeometry wait for a reply, so they return 0 when it is an error.
  const Row rows[] = {
      {"XDestroyWindow", [&](Drawable w) { return XDestroyWindow(d, w); }, 0, 1, BadWindow, 1, 1,
       BadWindow},
      {"XMapWindow", [&](Drawable w) { return XMapWindow(d, w); }, 0, 1, BadWindow, 0, 1,
       BadWindow},
      {"XUnmapWindow", [&](Drawable w) { return XUnmapWindow(d, w); }, 0, 1, BadWindow, 0, 1,
       BadWindow},
      {"XResizeWindow", [&](Drawable w) { return XResizeWindow(d, w, 150, 120); }, 0, 1, BadWindow,
       0, 1, BadWindow},
      {"XMoveResizeWindow", [&](Drawable w) { return XMoveResizeWindow(d, w, 0, 0, 150, 120); }, 0,
       1, BadWindow, 0, 1, BadWindow},
      {"XStoreName", [&](Drawable w) { return XStoreName(d, w, "x"); }, 1, 1, BadWindow, 1, 1,
       BadWindow},
      {"XSelectInput", [&](Drawable w) { return XSelectInput(d, w, ExposureMask); }, 1, 1,
       BadWindow, 1, 1, BadWindow},
      {"XSetWMProtocols", [&](Drawable w) { return XSetWMProtocols(d, w, &protocol, 1); }, 1, 1,
       BadWindow, 1, 1, BadWindow},
      {"XMoveWindow", [&](Drawable w) { return XMoveWindow(d, w, 1, 1); }, 1, 1, BadWindow, 1, 1,
       BadWindow},
      {"XRaiseWindow", [&](Drawable w) { return XRaiseWindow(d, w); }, 1, 1, BadWindow, 1, 1,
       BadWindow},
      {"XSetWindowBackground", [&](Drawable w) { return XSetWindowBackground(d, w, 5); }, 1, 1,
       BadWindow, 1, 1, BadWindow},
      {"XGetWindowAttributes", [&](Drawable w) { return XGetWindowAttributes(d, w, &attrs); }, 0, 0,
       BadWindow, 1, 0, BadWindow},
      {"XGetGeometry",
       [&](Drawable w) {
         // XGetGeometry writes through all of its pointers, so each needs a variable although only
         // the status is compared.
         Window r = 0;
         int x = 0, y = 0;
         unsigned h = 0, b = 0, depth = 0;
         return XGetGeometry(d, w, &r, &x, &y, &width, &h, &b, &depth);
       },
       0, 0, BadDrawable, 1, 1, 0},
      {"XClearWindow", [&](Drawable w) { return XClearWindow(d, w); }, 0, 1, BadWindow, 1, 1,
       BadWindow},
      {"XClearArea", [&](Drawable w) { return XClearArea(d, w, 0, 0, 1, 1, False); }, 0, 1,
       BadWindow, 1, 1, BadWindow},
      {"XDrawPoint", [&](Drawable w) { return XDrawPoint(d, w, gc, 0, 0); }, 0, 1, BadDrawable, 1,
       1, 0},
      {"XDrawPoints", [&](Drawable w) { return XDrawPoints(d, w, gc, pts, 3, 0); }, 1, 1,
       BadDrawable, 1, 1, 0},
      {"XDrawLine", [&](Drawable w) { return XDrawLine(d, w, gc, 0, 0, 1, 1); }, 0, 1, BadDrawable,
       1, 1, 0},
      {"XDrawLines", [&](Drawable w) { return XDrawLines(d, w, gc, pts, 3, 0); }, 0, 1, BadDrawable,
       1, 1, 0},
      {"XDrawRectangle", [&](Drawable w) { return XDrawRectangle(d, w, gc, 0, 0, 1, 1); }, 0, 1,
       BadDrawable, 1, 1, 0},
      {"XDrawRectangles", [&](Drawable w) { return XDrawRectangles(d, w, gc, &rect, 1); }, 1, 1,
       BadDrawable, 1, 1, 0},
      {"XFillRectangle", [&](Drawable w) { return XFillRectangle(d, w, gc, 0, 0, 1, 1); }, 0, 1,
       BadDrawable, 1, 1, 0},
      {"XFillRectangles", [&](Drawable w) { return XFillRectangles(d, w, gc, &rect, 1); }, 1, 1,
       BadDrawable, 1, 1, 0},
      {"XDrawArc", [&](Drawable w) { return XDrawArc(d, w, gc, 0, 0, 3, 3, 0, 5760); }, 0, 1,
       BadDrawable, 1, 1, 0},
      {"XFillArc", [&](Drawable w) { return XFillArc(d, w, gc, 0, 0, 3, 3, 0, 5760); }, 0, 1,
       BadDrawable, 1, 1, 0},
      {"XFillPolygon", [&](Drawable w) { return XFillPolygon(d, w, gc, pts, 3, Convex, 0); }, 0, 1,
       BadDrawable, 1, 1, 0},
      {"XCopyArea to", [&](Drawable w) { return XCopyArea(d, pixmap, w, gc, 0, 0, 1, 1, 0, 0); }, 0,
       1, BadDrawable, 1, 1, 0},
      {"XCopyArea from", [&](Drawable w) { return XCopyArea(d, w, pixmap, gc, 0, 0, 1, 1, 0, 0); },
       0, 1, BadDrawable, 1, 1, 0},
      // Xlib's text calls return 0 whatever happens.
      {"XDrawString", [&](Drawable w) { return XDrawString(d, w, gc, 0, 3, "a", 1); }, 0, 0,
       BadDrawable, 1, 0, 0},
      {"XDrawImageString", [&](Drawable w) { return XDrawImageString(d, w, gc, 0, 3, "a", 1); }, 0,
       0, BadDrawable, 1, 0, 0},
      {"XFreePixmap of a window", [&](Drawable) { return XFreePixmap(d, root); }, 0, 1, BadPixmap,
       0, 1, BadPixmap},
  };
  // An identifier of this client's range that names nothing yet.
  const Drawable bad = pixmap + 0x4000;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Zero and a nonzero unused identifier must be refused alike; a check for zero alone would not
    // pass. Drawable{0} gives the list a single element type.
    for (Drawable none : {Drawable{0}, bad}) {
      SCOPED_TRACE(none);
      // Each call gets a trap of its own, which starts at error 0, so one refusal cannot be
      // counted against the next call.
      const Answer a = answer(display_, [&] { return r.call(none); });
      EXPECT_EQ(a.result, per_side(Difference::kRefusals, r.x_bad, r.layer_bad));
      // The layer's side is the constant 0 whatever the row says; the error columns speak of the X
      // server only.
      EXPECT_EQ(a.error, per_side(Difference::kRefusals, r.error_bad, 0));
    }
    // The same call on a live pixmap: XDrawPoint gives 1 and no error on both sides, while
    // XMapWindow gives 0 from the layer and 1 with BadWindow from the X side.
    const Answer a = answer(display_, [&] { return r.call(pixmap); });
    EXPECT_EQ(a.result, per_side(Difference::kRefusals, r.x_pixmap, r.layer_pixmap));
    EXPECT_EQ(a.error, per_side(Difference::kRefusals, r.error_pixmap, 0));
  }
}

}  // namespace
}  // namespace xlib_test
