// Events from real Win32 messages posted to a layer window: buttons with capture and
// state, double clicks, the wheel rule, motion, close requests and WM_QUIT, resizing,
// painting, serials one apart, and the check calls' type-to-mask table (tests/xlib/
// holds the queue cases that hold on both sides).
#include <string>

#include "tests/x11_win32/window_fixture.h"

namespace {

// ClientToScreen rewrites the point in place and accepts points outside the client area, so the
// tests get the expected root coordinates without knowing where the window was placed.
POINT to_screen(HWND hwnd, int x, int y) {
  POINT p = {x, y};
  ClientToScreen(hwnd, &p);
  return p;
}

// Each type number is followed by a space, the last one too: a press and a release give "4 5 ",
// and an empty list gives "". Expected strings need that trailing space.
std::string types_of(const std::vector<XEvent>& events) {
  std::string out;
  for (const XEvent& ev : events) out += std::to_string(ev.type) + " ";
  return out;
}

// Queues a bare event of `type` for `window` as the window procedure would.
void queue_type(int type, Window window = 0) {
  // The lock lasts until the function returns, so g_mu is held across enqueue.
  XLock lock(g_mu);
  XEvent ev = {};
  ev.type = type;
  ev.xany.window = window;
  enqueue(ev);
}

TEST_F(WindowTest, ButtonsCarryNumberPointAndTakeTheCapture) {
  const struct {
    UINT down, up;
    WPARAM held;  // the MK_ flag of the pressed button
    unsigned button;
  } kRows[] = {
      {WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, Button1},
      {WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON, Button2},
      {WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, Button3},
  };
  // The y of -4 lies above the client area. MAKELPARAM keeps just the low 16 bits, 0xfffc, so the
  // expected -4 comes back only if the coordinate is sign-extended.
  POINT root = to_screen(hwnd_, 7, -4);
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.button);
    post(row.down, row.held, MAKELPARAM(7, -4));  // outside: as while captured
    // Press and release are drained separately because the capture has to be looked at between
    // them; the events are then joined for one check of the pair.
    std::vector<XEvent> events = drain();
    EXPECT_EQ(GetCapture(), hwnd_);
    post(row.up, 0, MAKELPARAM(7, -4));
    for (const XEvent& ev : drain()) events.push_back(ev);
    EXPECT_EQ(GetCapture(), nullptr);
    ASSERT_EQ(types_of(events), "4 5 ");
    for (const XEvent& ev : events) {
      EXPECT_EQ(ev.xbutton.button, row.button);
      EXPECT_EQ(ev.xbutton.window, window_);
      EXPECT_EQ(ev.xbutton.root, 1u);
      EXPECT_EQ(ev.xbutton.x, 7);
      EXPECT_EQ(ev.xbutton.y, -4);
      EXPECT_EQ(ev.xbutton.x_root, root.x);
      EXPECT_EQ(ev.xbutton.y_root, root.y);
      EXPECT_EQ(ev.xbutton.same_screen, True);
      EXPECT_EQ(ev.xbutton.display, display_);
    }
  }
  // A release that leaves another button down keeps the capture.
  post(WM_LBUTTONDOWN, MK_LBUTTON, 0);
  // The flags in a button message name the buttons still down after it. MK_RBUTTON therefore
  // stands for a held right button here, although no right press was posted.
  post(WM_LBUTTONUP, MK_RBUTTON, 0);
  drain();
  EXPECT_EQ(GetCapture(), hwnd_);
}

TEST_F(WindowTest, StateFollowsTheKeyboardState) {
  const struct {
    std::initializer_list<int> down;
    bool caps;
    unsigned state;
  } kRows[] = {
      {{}, false, 0},
      {{VK_SHIFT}, false, ShiftMask},
      {{}, true, LockMask},
      {{VK_CONTROL, VK_MENU}, false, ControlMask | Mod1Mask},
      {{VK_LBUTTON, VK_MBUTTON, VK_RBUTTON}, false, Button1Mask | Button2Mask | Button3Mask},
      {{VK_LWIN, VK_NUMLOCK, VK_XBUTTON1}, false, 0},  // nothing else is reported
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.state);
    keys(row.down, row.caps);
    // Both messages carry no MK_ flags, so the button masks expected in the fifth row can only
    // come from the keyboard state set by keys(). The pressed button is not added on its own: in
    // the first row the press also reports state 0.
    post(WM_MOUSEMOVE, 0, MAKELPARAM(3, 4));
    post(WM_LBUTTONDOWN, 0, MAKELPARAM(3, 4));
    std::vector<XEvent> events = drain();
    ASSERT_EQ(types_of(events), "6 4 ");
    EXPECT_EQ(events[0].xmotion.state, row.state);
    EXPECT_EQ(events[1].xbutton.state, row.state);
  }
}

TEST_F(WindowTest, MotionCarriesSignedClientAndScreenPoints) {
  // Packed into a word, -5 becomes 0xfffb, which would read as 65531 if the sign were lost. The
  // 300 checks that more than one byte of y survives.
  post(WM_MOUSEMOVE, 0, MAKELPARAM(-5, 300));
  std::vector<XEvent> events = drain();
  ASSERT_EQ(types_of(events), "6 ");
  POINT root = to_screen(hwnd_, -5, 300);
  EXPECT_EQ(events[0].xmotion.x, -5);
  EXPECT_EQ(events[0].xmotion.y, 300);
  EXPECT_EQ(events[0].xmotion.x_root, root.x);
  EXPECT_EQ(events[0].xmotion.y_root, root.y);
  EXPECT_EQ(events[0].xmotion.is_hint, 0);
  EXPECT_EQ(events[0].xmotion.window, window_);
}

// Windows sends WM_LBUTTONDBLCLK in place of the second button-down message. It adds no event
// here, but the release after it still does, hence one press and two releases.
TEST_F(WindowTest, DoubleClickGivesNoSecondPress) {
  post(WM_LBUTTONDOWN, MK_LBUTTON, 0);
  post(WM_LBUTTONUP, 0, 0);
  post(WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
  post(WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(types_of(drain()), "4 5 5 ");
}

TEST_F(WindowTest, WheelGivesOnePairPerNotch) {
  // The pair count is the size of delta divided by 120, rounded down but at least one: 239 gives
  // 1, 60 gives 0 raised to 1, and -240 gives 2. Only a delta above zero is Button4, so 0 falls to
  // Button5.
  const struct {
    int delta;
    int pairs;
    unsigned button;
  } kRows[] = {{120, 1, Button4}, {-240, 2, Button5}, {60, 1, Button4},
               {0, 1, Button5},   {239, 1, Button4},  {360, 3, Button4}};
  // Unlike the other mouse messages, WM_MOUSEWHEEL carries screen coordinates. The test converts
  // 20,30 to the screen and expects the layer to convert it back.
  POINT screen = to_screen(hwnd_, 20, 30);
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.delta);
    // The delta travels in the high word, where -240 is 0xff10 and has to be read as signed to
    // select Button5.
    post(WM_MOUSEWHEEL, MAKEWPARAM(0, row.delta), MAKELPARAM(screen.x, screen.y));
    std::vector<XEvent> events = drain();
    ASSERT_EQ(events.size(), size_t(2 * row.pairs));
    for (size_t i = 0; i < events.size(); i++) {
      EXPECT_EQ(events[i].type, i % 2 ? ButtonRelease : ButtonPress);
      EXPECT_EQ(events[i].xbutton.button, row.button);
      EXPECT_EQ(events[i].xbutton.x, 20);
      EXPECT_EQ(events[i].xbutton.y, 30);
      // Wheel events leave x_root at zero, whereas ordinary button events fill it in.
      EXPECT_EQ(events[i].xbutton.x_root, 0);
    }
  }
}

TEST_F(WindowTest, CloseAndQuitBecomeClientMessages) {
  Atom protocols = XInternAtom(display_, "WM_PROTOCOLS", False);
  Atom own = XInternAtom(display_, "VN_OWN_DELETE", False);
  // Registering a different atom shows which one a close request carries: data.l[0] must be the
  // window's own atom. The quit message belongs to no window and falls back to delete_atom_.
  XSetWMProtocols(display_, window_, &own, 1);
  post(WM_CLOSE, 0, 0);
  // WM_QUIT is handed out only after the posted messages are used up, so the close event comes
  // first.
  PostQuitMessage(0);
  std::vector<XEvent> events = drain();
  ASSERT_EQ(types_of(events), "33 33 ");
  EXPECT_TRUE(IsWindow(hwnd_));  // the close request leaves the window alone
  const XClientMessageEvent& close = events[0].xclient;
  EXPECT_EQ(close.window, window_);
  EXPECT_EQ(close.message_type, protocols);
  EXPECT_EQ(close.format, 32);
  EXPECT_EQ(Atom(close.data.l[0]), own);
  EXPECT_NE(close.data.l[1], 0);  // the time
  const XClientMessageEvent& quit = events[1].xclient;
  EXPECT_EQ(quit.window, 0u);
  EXPECT_EQ(quit.message_type, protocols);
  EXPECT_EQ(Atom(quit.data.l[0]), delete_atom_);
  for (int i = 1; i < 5; i++) EXPECT_EQ(quit.data.l[i], 0);
}

TEST_F(WindowTest, SizeResizesTheStoreAndReportsIt) {
  const struct {
    int width, height;
    long mask;
    bool resized, reported;
  } kRows[] = {
      {200, 90, kMask, true, true},
      {200, 90, kMask, false, false},  // the same size again
      {0, 0, kMask, false, false},     // minimised: the store stays
      {120, 140, ExposureMask, true, false},
  };
  // These hold the size the store should have after each row. The 0x0 row leaves them at 200x90,
  // and the last row moves them to 120x140.
  int width = 160, height = 120;
  for (const auto& row : kRows) {
    SCOPED_TRACE(testing::Message() << row.width << "x" << row.height);
    XSelectInput(display_, window_, row.mask);
    post(WM_SIZE, SIZE_RESTORED, MAKELPARAM(row.width, row.height));
    std::vector<XEvent> events = drain();
    if (row.resized) width = row.width, height = row.height;
    unsigned w = 0, h = 0;
    ASSERT_EQ(XGetGeometry(display_, window_, nullptr, nullptr, nullptr, &w, &h, nullptr, nullptr),
              1);
    EXPECT_EQ(int(w), width);
    EXPECT_EQ(int(h), height);
    ASSERT_EQ(events.size(), row.reported ? 1u : 0u);
    // The last row gets here with a resized store and no event: the mask decides what is reported,
    // not whether the store follows the window.
    if (!row.reported) continue;
    const XConfigureEvent& c = events[0].xconfigure;
    EXPECT_EQ(c.type, ConfigureNotify);
    EXPECT_EQ(c.event, window_);
    EXPECT_EQ(c.window, window_);
    EXPECT_EQ(c.width, row.width);
    EXPECT_EQ(c.height, row.height);
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.border_width, 0);
  }
  // This is the last pixel of the 120x140 store. Row 139 lies below the earlier height of 90, so
  // its colour shows that growth is filled with the background.
  EXPECT_EQ(x11_test_pixel(window_, 119, 139), kBackground);  // added area
}

TEST_F(WindowTest, PaintRepaintsFromTheStoreAndExposesOnlyWithTheMask) {
  XMapWindow(display_, window_);  // NOTE: about 2 s under Wine without a window manager
  // Discards the events caused by mapping, so that each row below counts only its own.
  XSync(display_, True);
  GC gc = VNXDefaultGC(display_, 0);
  const struct {
    long mask;
    uint32_t pixel;
    bool exposed;
  } kRows[] = {{kMask, 0x00ff00, true}, {StructureNotifyMask, 0xff00ff, false}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.exposed);
    XSelectInput(display_, window_, row.mask);
    XSetForeground(display_, gc, row.pixel);
    XFillRectangle(display_, window_, gc, 0, 0, 160, 120);  // no flush: only the paint shows it
    RECT dirty = {10, 20, 30, 50};
    InvalidateRect(hwnd_, &dirty, FALSE);
    // The paint message is handled while draining, so the window's pixel must be read after this.
    // The second row must show its colour too, even though its mask suppresses the Expose.
    std::vector<XEvent> events = drain();
    HDC dc = GetDC(hwnd_);
    COLORREF shown = GetPixel(dc, 15, 25);
    ReleaseDC(hwnd_, dc);
    EXPECT_EQ(shown, pixel_colorref(row.pixel));
    ASSERT_EQ(events.size(), row.exposed ? 1u : 0u);
    if (!row.exposed) continue;
    const XExposeEvent& e = events[0].xexpose;
    EXPECT_EQ(e.type, Expose);
    EXPECT_EQ(e.window, window_);
    EXPECT_EQ(e.x, 10);
    EXPECT_EQ(e.y, 20);
    // A RECT excludes its right and bottom edges, so the width is 30 - 10 = 20 and the height 50 -
    // 20 = 30.
    EXPECT_EQ(e.width, 20);
    EXPECT_EQ(e.height, 30);
    EXPECT_EQ(e.count, 0);
  }
}

TEST_F(WindowTest, SerialsIncreaseByOneAcrossKinds) {
  post(WM_MOUSEMOVE, 0, 0);
  post(WM_CLOSE, 0, 0);
  post(WM_LBUTTONDOWN, 0, 0);
  std::vector<XEvent> events = drain();
  // Although posted first, this becomes a ConfigureNotify only when drain() handles it, so type 22
  // comes after the Expose, type 12, that XClearArea queues directly.
  post(WM_SIZE, 0, MAKELPARAM(170, 130));
  XClearArea(display_, window_, 0, 0, 4, 4, True);  // queued before the posted messages
  post(WM_KEYDOWN, 'A', 1);
  for (const XEvent& ev : drain()) events.push_back(ev);
  ASSERT_EQ(types_of(events), "6 33 4 12 22 2 ");
  for (size_t i = 1; i < events.size(); i++)
    EXPECT_EQ(events[i].xany.serial, events[i - 1].xany.serial + 1) << i;
  // The counter holds the serial last given out, not the next one.
  EXPECT_EQ(events.back().xany.serial, g_serial);
  EXPECT_EQ(events[0].xany.send_event, False);
}

TEST_F(WindowTest, CheckCallsTakeTheOldestMatchAndKeepTheOrder) {
  const struct {
    bool by_mask;
    long what;  // a mask, or a type
    int taken;  // 0: none
    const char* left;
  } kRows[] = {
      {true, ButtonPressMask, ButtonPress, "12 2 "},
      {true, ExposureMask | KeyPressMask, Expose, "4 2 "},
      {true, KeyReleaseMask | StructureNotifyMask, 0, "12 4 2 "},
      {false, KeyPress, KeyPress, "12 4 "},
      {false, ConfigureNotify, 0, "12 4 2 "},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(testing::Message() << row.by_mask << " " << row.what);
    // Each row starts from the same three events, since the drain at its end empties the queue. In
    // the second row both Expose and KeyPress match the mask; the older Expose is taken and "4 2 "
    // remains.
    for (int type : {Expose, ButtonPress, KeyPress}) queue_type(type);
    XEvent ev = {};
    Bool found = row.by_mask ? XCheckMaskEvent(display_, row.what, &ev)
                             : XCheckTypedEvent(display_, int(row.what), &ev);
    EXPECT_EQ(found, row.taken ? True : False);
    if (row.taken) {
      EXPECT_EQ(ev.type, row.taken);
    }
    EXPECT_EQ(types_of(drain()), row.left);
  }
  queue_type(ClientMessage);
  XEvent ev;
  EXPECT_FALSE(XCheckMaskEvent(display_, ~0L, &ev));  // no mask matches a ClientMessage
  EXPECT_TRUE(XCheckTypedEvent(display_, ClientMessage, &ev));
  EXPECT_FALSE(XCheckTypedEvent(display_, ClientMessage, &ev));  // empty: at once
}

}  // namespace
