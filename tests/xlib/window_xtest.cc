// The screen, windows and their attributes, clearing, resizing, atoms and the event
// queue, through Xlib calls only. The same cases run against the X server (no window
// manager on Xvfb) and the Win32 layer; differences.h names where they part.
#include <cstring>

#include "tests/xlib/xlib_fixture.h"

namespace xlib_test {
namespace {

// The cases check the screen, locking, windows, atoms and event queue of one shared connection.
// WindowTest records the windows it creates for destruction; show() maps one and waits for its
// Expose, and drain() empties the queue. A window case usually shows a window, drains the events
// of its set-up, makes the calls under test and then compares pixels, attributes or newly drained
// events. The queue belongs to the connection, which outlives each test, so leftovers have to go
// before a case counts events.
constexpr unsigned long kBackground = 0x336699;
constexpr unsigned long kGreen = 0x00ff00;

// Windows of one test, destroyed when it ends. NOTE: Windows keeps a captioned
// window's client area at least about 104 pixels wide, so every window is wider.
class WindowTest : public XlibTest {
 protected:
  void TearDown() override {
    for (Window w : windows_) XDestroyWindow(display_, w);
    // True discards the events these windows left behind; otherwise the next test, on the same
    // connection, could find them in its queue.
    XSync(display_, True);
  }

  Window create(int x, int y, int width, int height, long mask,
                unsigned long background = kBackground) {
    // The border is 0 wide, which the later border checks rely on. The window stays unmapped until
    // show().
    Window w = XCreateSimpleWindow(display_, root_, x, y, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 0, 0, background);
    // A failed creation returns 0 and is not recorded, so TearDown never destroys window 0.
    if (w) {
      windows_.push_back(w);
      // Events are selected before the window can be mapped, so its first Expose is not missed.
      XSelectInput(display_, w, mask);
    }
    return w;
  }

  // Maps `w` (which selects ExposureMask) and waits for its first Expose.
  void show(Window w) {
    XMapWindow(display_, w);
    XEvent ev;
    // Blocks until an Expose for `w` comes, so a window that does not select ExposureMask would
    // hang here. Other events, such as a MapNotify, stay queued; cases that count events call
    // drain() afterwards.
    XWindowEvent(display_, w, ExposureMask, &ev);
    XSync(display_, False);
  }

  // Every queued event, oldest first.
  std::vector<XEvent> drain() {
    // The round trip brings in the events of all earlier requests; without it XPending could
    // answer 0 while some were still on their way.
    XSync(display_, False);
    std::vector<XEvent> out;
    while (XPending(display_)) {
      XEvent ev;
      XNextEvent(display_, &ev);
      out.push_back(ev);
    }
    return out;
  }

  // The events of one type for `w` among those queued.
  std::vector<XEvent> drain(int type, Window w) {
    std::vector<XEvent> out;
    // This empties the whole queue: events of other types or windows are dropped, so a second call
    // cannot find them.
    for (const XEvent& ev : drain())
      if (ev.type == type && ev.xany.window == w) out.push_back(ev);
    return out;
  }

  std::vector<Window> windows_;
  // Counts the runs of fill_queue, whose resize takes its height from it.
  unsigned drain_count_ = 0;
};

TEST_F(XlibTest, ScreenDescribesOneTrueColorVisual) {
  EXPECT_EQ(VNXDefaultScreen(display_), 0);
  EXPECT_EQ(VNXBlackPixel(display_, screen_), 0u);
  EXPECT_EQ(VNXWhitePixel(display_, screen_), 0xffffffu);
  EXPECT_EQ(depth_, per_side(Difference::kDepth, 24, 32));
  EXPECT_NE(VNXDefaultColormap(display_, screen_), 0u);
  EXPECT_NE(VNXDefaultGC(display_, screen_), nullptr);
  const Visual* v = VNXDefaultVisual(display_, screen_);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->c_class, TrueColor);
  // The masks put the channels in 0xRRGGBB order, which the colour constants and Pixels depend on.
  EXPECT_EQ(v->red_mask, 0xff0000u);
  EXPECT_EQ(v->green_mask, 0xff00u);
  EXPECT_EQ(v->blue_mask, 0xffu);
  EXPECT_EQ(v->bits_per_rgb, 8);
  EXPECT_EQ(v->map_entries, 256);
  // The root window is as large as the screen.
  Window root = 0;
  int x = 9, y = 9;
  unsigned width = 0, height = 0, border = 9, depth = 0;
  ASSERT_NE(XGetGeometry(display_, root_, &root, &x, &y, &width, &height, &border, &depth), 0);
  EXPECT_EQ(root, root_);
  EXPECT_EQ(static_cast<int>(width), VNXDisplayWidth(display_, screen_));
  EXPECT_EQ(static_cast<int>(height), VNXDisplayHeight(display_, screen_));
  EXPECT_GT(width, 0u);
  EXPECT_EQ(static_cast<int>(depth), depth_);
  int major = 0, event = 0, error = 0;
  EXPECT_EQ(XQueryExtension(display_, "NO-SUCH-EXTENSION", &major, &event, &error), False);
}

// A lock that did not nest would hang here (the program's time limit ends the run).
TEST_F(XlibTest, LockNestsOnOneThread) {
  XLockDisplay(display_);
  XLockDisplay(display_);
  XSync(display_, False);
  XUnlockDisplay(display_);
  // One level of the lock is still held here, so the same thread has to get through again.
  XSync(display_, False);
  XUnlockDisplay(display_);
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  // A round trip after the last unlock shows that the connection still works.
  EXPECT_NE(XGetGeometry(display_, root_, &root, &x, &y, &width, &height, &border, &depth), 0);
}

TEST_F(WindowTest, AttributesFollowMappingAndMoves) {
  Window w = create(30, 40, 160, 120, ExposureMask | StructureNotifyMask);
  ASSERT_NE(w, 0u);
  // Waits until the server has handled the creation and the event selection, so that any error
  // from them would surface before the attributes are read.
  XSync(display_, False);
  XWindowAttributes a;
  ASSERT_NE(XGetWindowAttributes(display_, w, &a), 0);
  EXPECT_EQ(a.width, 160);
  EXPECT_EQ(a.height, 120);
  EXPECT_EQ(a.x, 30);
  EXPECT_EQ(a.y, 40);
  EXPECT_EQ(a.depth, depth_);
  EXPECT_EQ(a.map_state, IsUnmapped);
  EXPECT_EQ(a.root, root_);
  EXPECT_EQ(a.visual, VNXDefaultVisual(display_, screen_));
  EXPECT_EQ(a.your_event_mask, ExposureMask | StructureNotifyMask);

  show(w);  // an Expose arrives for the mapped window
  ASSERT_NE(XGetWindowAttributes(display_, w, &a), 0);
  EXPECT_EQ(a.map_state, IsViewable);
  XUnmapWindow(display_, w);
  XSync(display_, False);
  ASSERT_NE(XGetWindowAttributes(display_, w, &a), 0);
  EXPECT_EQ(a.map_state, IsUnmapped);

  // The window is unmapped at this point: a move must still take effect and leave the size alone.
  XMoveWindow(display_, w, 70, 80);
  XSync(display_, False);
  ASSERT_NE(XGetWindowAttributes(display_, w, &a), 0);
  EXPECT_EQ(a.x, 70);
  EXPECT_EQ(a.y, 80);
  EXPECT_EQ(a.width, 160);

  Window root = 0;
  int x = -1, y = -1;
  // The border starts at 9, so the 0 checked below shows that the call wrote it.
  unsigned width = 0, height = 0, border = 9, depth = 0;
  ASSERT_NE(XGetGeometry(display_, w, &root, &x, &y, &width, &height, &border, &depth), 0);
  EXPECT_EQ(root, root_);
  EXPECT_EQ(width, 160u);
  EXPECT_EQ(height, 120u);
  EXPECT_EQ(border, 0u);
  EXPECT_EQ(static_cast<int>(depth), depth_);
}

TEST_F(WindowTest, ClearingPaintsTheBackgroundAndExposes) {
  Window w = create(0, 0, 160, 120, ExposureMask);
  ASSERT_NE(w, 0u);
  show(w);
  // A GC with default values draws with foreground 0, which is black here. After the fill, any
  // background colour in the window must come from a clear.
  GC gc = XCreateGC(display_, w, 0, nullptr);
  XFillRectangle(display_, w, gc, 0, 0, 160, 120);  // black over the background
  drain();

  // The area starts at -5 and is 10 wide, so only columns and rows 0 to 4 lie inside the window:
  // (4, 4) is cleared and (5, 5) stays black.
  EXPECT_EQ(XClearArea(display_, w, -5, -5, 10, 10, True), 1);
  Pixels p(display_, w, 160, 120);
  EXPECT_EQ(p.at(4, 4), kBackground);
  EXPECT_EQ(p.at(5, 5), kBlack);
  EXPECT_EQ(p.at(0, 5), kBlack);
  std::vector<XEvent> exposed = drain(Expose, w);
  ASSERT_EQ(exposed.size(), 1u);
  const XExposeEvent& e = exposed[0].xexpose;
  EXPECT_EQ(e.display, display_);
  EXPECT_EQ(e.count, 0);
  // Box serves here as x, y, width and height, not as inclusive corners. The X server reports the
  // part inside the window, {0, 0, 5, 5}; the layer reports the area as it was asked for.
  const Box got = {e.x, e.y, e.width, e.height};
  EXPECT_EQ(got, per_side(Difference::kClearAreaExpose, Box{0, 0, 5, 5}, Box{-5, -5, 10, 10}));

  // A width of 0: to the window's edge on the X server, nothing in the layer.
  EXPECT_EQ(XClearArea(display_, w, 10, 10, 0, 5, True), 1);
  p = Pixels(display_, w, 160, 120);
  EXPECT_EQ(p.at(10, 10), per_side(Difference::kClearAreaZeroSize, kBackground, kBlack));
  EXPECT_EQ(p.at(159, 14), per_side(Difference::kClearAreaZeroSize, kBackground, kBlack));
  // The cleared rows are 10 to 14, so row 15 is the first that must stay black on both sides.
  EXPECT_EQ(p.at(10, 15), kBlack);
  // Removes any Expose the zero-width clear brought, or the later check for an empty list would
  // find it.
  drain();

  // The area runs past the 160 x 120 window, so clearing stops at its corner (159, 119), and
  // column 149 lies just outside the area.
  EXPECT_EQ(XClearArea(display_, w, 150, 110, 100, 100, False), 1);  // no Expose asked for
  p = Pixels(display_, w, 160, 120);
  EXPECT_EQ(p.at(159, 119), kBackground);
  EXPECT_EQ(p.at(149, 119), kBlack);
  EXPECT_TRUE(drain(Expose, w).empty());

  EXPECT_EQ(XClearWindow(display_, w), 1);
  p = Pixels(display_, w, 160, 120);
  EXPECT_EQ(p.at(80, 60), kBackground);
  EXPECT_EQ(p.at(0, 0), kBackground);
  XFreeGC(display_, gc);
}

TEST_F(WindowTest, ClearAreaOfAWindowThatSelectsNoExposure) {
  Window w = create(0, 0, 160, 120, ExposureMask);
  ASSERT_NE(w, 0u);
  show(w);
  // This replaces the whole mask. It has to come after show(), which waits for an Expose.
  XSelectInput(display_, w, StructureNotifyMask);
  drain();
  XClearArea(display_, w, 0, 0, 10, 10, True);
  EXPECT_EQ(drain(Expose, w).size(), per_side(Difference::kClearAreaExpose, size_t{0}, size_t{1}));
}

TEST_F(WindowTest, ResizeReportsTheNewSize) {
  Window w = create(0, 0, 200, 150, ExposureMask | StructureNotifyMask, 0x0000ff);
  ASSERT_NE(w, 0u);
  show(w);
  GC gc = XCreateGC(display_, w, 0, nullptr);
  XFillRectangle(display_, w, gc, 0, 0, 200, 150);  // black over the blue background
  // A new background repaints nothing by itself. Green therefore shows only where the resize makes
  // the window paint its background, and blue would betray the old setting.
  XSetWindowBackground(display_, w, kGreen);
  drain();

  EXPECT_EQ(XResizeWindow(display_, w, 260, 190), 1);
  std::vector<XEvent> configured = drain(ConfigureNotify, w);
  ASSERT_EQ(configured.size(), 1u);
  EXPECT_EQ(configured[0].xconfigure.width, 260);
  EXPECT_EQ(configured[0].xconfigure.height, 190);
  EXPECT_EQ(configured[0].xconfigure.border_width, 0);
  Pixels p(display_, w, 260, 190);
  // The old size ended at (199, 149), so column 200 and row 150 are the first new ones.
  EXPECT_EQ(p.at(200, 5), kGreen);  // the new area
  EXPECT_EQ(p.at(5, 150), kGreen);
  EXPECT_EQ(p.at(259, 189), kGreen);
  // The last pixel of the old area: by default the X server throws the contents away on a resize
  // and paints the background, while the layer keeps the black.
  EXPECT_EQ(p.at(199, 149), per_side(Difference::kResizeKeepsPixels, kGreen, kBlack));

  EXPECT_EQ(XMoveResizeWindow(display_, w, 5, 5, 150, 120), 1);
  configured = drain(ConfigureNotify, w);
  // The move and the resize may be reported by more than one event, so only the last one must
  // carry the final size.
  ASSERT_FALSE(configured.empty());
  EXPECT_EQ(configured.back().xconfigure.width, 150);
  EXPECT_EQ(configured.back().xconfigure.height, 120);
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  ASSERT_NE(XGetGeometry(display_, w, &root, &x, &y, &width, &height, &border, &depth), 0);
  EXPECT_EQ(width, 150u);
  EXPECT_EQ(height, 120u);
  XFreeGC(display_, gc);
}

// An atom name no other case has interned.
std::string fresh_name(const char* tag) {
  // The counter lasts across calls, so even equal tags give different names.
  static int n = 0;
  return std::string("TARNSCAN_TEST_ATOM_") + tag + std::to_string(n++);
}

TEST_F(XlibTest, AtomsAreInternedOnceAndNamedByCopies) {
  const std::string name = fresh_name("a");
  // True asks for an existing atom only, so this must come before the call with False that creates
  // it.
  EXPECT_EQ(XInternAtom(display_, name.c_str(), True), static_cast<Atom>(None));
  const Atom a = XInternAtom(display_, name.c_str(), False);
  EXPECT_NE(a, static_cast<Atom>(None));
  EXPECT_EQ(XInternAtom(display_, name.c_str(), False), a);
  EXPECT_EQ(XInternAtom(display_, name.c_str(), True), a);
  EXPECT_NE(XInternAtom(display_, fresh_name("b").c_str(), False), a);

  char* first = XGetAtomName(display_, a);
  char* second = XGetAtomName(display_, a);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_STREQ(first, name.c_str());
  // Writing into one copy shows that the other does not share its storage.
  first[0] = 'X';
  EXPECT_STREQ(second, name.c_str());
  EXPECT_EQ(XFree(first), 1);
  XFree(second);

  char* unknown = nullptr;
  // The trap also replaces Xlib's default error handler, which would end the program on BadAtom.
  const Answer never = answer(display_, [&] {
    unknown = XGetAtomName(display_, 0x7ffff0);
    return unknown != nullptr;
  });
  EXPECT_EQ(never.result, 0);
  EXPECT_EQ(never.error, per_side(Difference::kRefusals, BadAtom, 0));
}

TEST_F(WindowTest, QueueCallsTakeTheOldestMatchAndKeepTheOrder) {
  // Expose events of a mapped window (XClearArea asks for them) and ConfigureNotify of
  // an unmapped one (resized): the same queue on both sides.
  Window shown = create(0, 0, 160, 120, ExposureMask);
  // Never mapped, so it gets no Expose and adds nothing but its ConfigureNotify to the queue.
  Window hidden = create(200, 0, 160, 120, StructureNotifyMask);
  ASSERT_TRUE(shown && hidden);
  show(shown);
  drain();
  const auto fill_queue = [&] {
    XClearArea(display_, shown, 0, 0, 10, 10, True);
    // A resize to the current size would report nothing, so the height alternates between 130 and
    // 131 and each run yields one ConfigureNotify.
    XResizeWindow(display_, hidden, 170, 130 + static_cast<int>(drain_count_++ % 2));
    XClearArea(display_, shown, 20, 20, 10, 10, True);
    XSync(display_, False);
  };
  const auto types = [&] {
    std::string out;
    // Expose is 12 and ConfigureNotify is 22, so a freshly filled queue reads "12 22 12 ". Reading
    // it also empties it for the next row.
    for (const XEvent& ev : drain()) out += std::to_string(ev.type) + " ";
    return out;
  };

  fill_queue();
  EXPECT_EQ(XPending(display_), 3);
  XEvent peeked, next;
  XPeekEvent(display_, &peeked);
  EXPECT_EQ(XPending(display_), 3);
  XNextEvent(display_, &next);
  EXPECT_EQ(peeked.type, Expose);
  EXPECT_EQ(next.type, Expose);
  // Equal serials show that the peek returned the very event that was then removed.
  EXPECT_EQ(next.xany.serial, peeked.xany.serial);
  EXPECT_EQ(next.xexpose.x, 0);
  EXPECT_EQ(XPending(display_), 2);
  EXPECT_EQ(types(), "22 12 ");

  const struct {
    bool by_mask;
    long what;  // a mask, or a type
    int taken;  // 0: none
    // What must remain, oldest first: taking an Expose from "12 22 12 " removes the first 12 and
    // leaves "22 12 ".
    const char* left;
  } rows[] = {
      {true, StructureNotifyMask, ConfigureNotify, "12 12 "},
      {true, ExposureMask | KeyPressMask, Expose, "22 12 "},
      {true, KeyPressMask | ButtonPressMask, 0, "12 22 12 "},
      {false, ConfigureNotify, ConfigureNotify, "12 12 "},
      {false, ButtonPress, 0, "12 22 12 "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.by_mask << " " << row.what);
    fill_queue();
    XEvent ev = {};
    const Bool found = row.by_mask ? XCheckMaskEvent(display_, row.what, &ev)
                                   : XCheckTypedEvent(display_, static_cast<int>(row.what), &ev);
    EXPECT_EQ(found != 0, row.taken != 0);
    if (row.taken) {
      EXPECT_EQ(ev.type, row.taken);
    }
    EXPECT_EQ(types(), row.left);
  }
  XEvent ev;
  EXPECT_FALSE(XCheckTypedEvent(display_, Expose, &ev));  // an empty queue answers at once
}

TEST_F(WindowTest, WindowEventWaitsForItsWindowAndMaskAndSerialsGrow) {
  Window a = create(0, 0, 160, 120, ExposureMask);
  Window b = create(200, 0, 160, 120, ExposureMask);
  ASSERT_TRUE(a && b);
  show(a);
  show(b);
  drain();
  // The event for `a` sits between two for `b`, so XWindowEvent has to pass over an older event
  // and leave it queued.
  XClearArea(display_, b, 0, 0, 10, 10, True);
  XClearArea(display_, a, 0, 0, 10, 10, True);
  XClearArea(display_, b, 5, 5, 10, 10, True);
  XEvent ev = {};
  XWindowEvent(display_, a, ExposureMask, &ev);
  EXPECT_EQ(ev.type, Expose);
  EXPECT_EQ(ev.xany.window, a);
  std::vector<XEvent> left = drain();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].xany.window, b);
  EXPECT_EQ(left[1].xany.window, b);
  EXPECT_EQ(left[0].xexpose.x, 0);
  EXPECT_EQ(left[1].xexpose.x, 5);
  // Each clear is a request of its own, so the serials rise in the order of the calls, although
  // the middle event was taken out first.
  EXPECT_LT(left[0].xany.serial, ev.xany.serial);
  EXPECT_LT(ev.xany.serial, left[1].xany.serial);
  EXPECT_EQ(left[0].xany.send_event, False);

  XClearArea(display_, a, 0, 0, 10, 10, True);
  XSync(display_, True);  // discards what is queued
  EXPECT_EQ(XPending(display_), 0);
}

}  // namespace
}  // namespace xlib_test
