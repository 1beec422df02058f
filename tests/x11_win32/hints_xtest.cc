// The window-manager hints and properties the window sets on every platform: class,
// input and state hints, program-specified position and size, and the process id in
// _NET_WM_PID. Win32 has nothing they map to; the calls are accepted, answer as Xlib
// does, and leave the window as it was.
#include <X11/Xatom.h>

#include "tests/x11_win32/x11_fixture.h"

namespace {

// The protocol's values of the flags, states and predefined atoms the calls below use: a
// wrong one in the layer's headers stops the build here.
static_assert(InputHint == 1, "InputHint");
static_assert(StateHint == 2, "StateHint");
static_assert(IconPixmapHint == 4, "IconPixmapHint");
static_assert(IconWindowHint == 8, "IconWindowHint");
static_assert(IconPositionHint == 16, "IconPositionHint");
static_assert(IconMaskHint == 32, "IconMaskHint");
static_assert(WindowGroupHint == 64, "WindowGroupHint");
static_assert(AllHints == 127, "AllHints");
static_assert(XUrgencyHint == 256, "XUrgencyHint");
static_assert(WithdrawnState == 0, "WithdrawnState");
static_assert(NormalState == 1, "NormalState");
static_assert(IconicState == 3, "IconicState");
static_assert(XA_CARDINAL == 6, "XA_CARDINAL");
static_assert(XA_STRING == 31, "XA_STRING");
static_assert(XA_WM_CLASS == 67, "XA_WM_CLASS");

TEST_F(DisplayTest, HintsAndPropertiesAreAcceptedAndChangeNothing) {
  Window w = XCreateSimpleWindow(display_, 1, 20, 20, 240, 160, 0, 0, 0x102030);
  ASSERT_NE(w, 0u) << "no window: is DISPLAY set?";
  XStoreName(display_, w, "tarnscan");
  HWND hwnd = drawable_find(w)->hwnd;
  RECT outer_before;
  GetWindowRect(hwnd, &outer_before);
  const size_t queued = display_->queue.size();

  XClassHint* class_hint = XAllocClassHint();
  ASSERT_NE(class_hint, nullptr);
  EXPECT_EQ(class_hint->res_name, nullptr);
  EXPECT_EQ(class_hint->res_class, nullptr);
  char name[] = "tarnscan", klass[] = "Tarnscan";
  class_hint->res_name = name;
  class_hint->res_class = klass;

  XWMHints* wm_hints = XAllocWMHints();
  ASSERT_NE(wm_hints, nullptr);
  EXPECT_EQ(wm_hints->flags, 0);
  EXPECT_EQ(wm_hints->input, False);
  wm_hints->flags = InputHint | StateHint;
  wm_hints->input = True;
  wm_hints->initial_state = NormalState;

  XSizeHints* size_hints = XAllocSizeHints();
  ASSERT_NE(size_hints, nullptr);
  EXPECT_EQ(size_hints->flags, 0);
  size_hints->flags = PPosition | PSize | USPosition | USSize;
  size_hints->x = 400;
  size_hints->y = 300;
  size_hints->width = 100;
  size_hints->height = 80;

  const long pid = long(GetCurrentProcessId());
  Atom net_wm_pid = XInternAtom(display_, "_NET_WM_PID", False);
  for (Window target : {w, Window(0), Window(999)}) {  // errors of X come later, if at all
    SCOPED_TRACE(target);
    EXPECT_EQ(XSetClassHint(display_, target, class_hint), 1);
    EXPECT_EQ(XSetWMHints(display_, target, wm_hints), 1);
    XSetWMNormalHints(display_, target, size_hints);
    EXPECT_EQ(XChangeProperty(display_, target, net_wm_pid, XA_CARDINAL, 32, PropModeReplace,
                              reinterpret_cast<const unsigned char*>(&pid), 1),
              1);
  }
  EXPECT_EQ(XFree(class_hint), 1);
  EXPECT_EQ(XFree(wm_hints), 1);
  EXPECT_EQ(XFree(size_hints), 1);

  RECT outer_after;
  GetWindowRect(hwnd, &outer_after);
  EXPECT_TRUE(EqualRect(&outer_before, &outer_after));
  wchar_t title[16] = {};
  GetWindowTextW(hwnd, title, 16);
  EXPECT_STREQ(title, L"tarnscan");
  unsigned width = 0, height = 0;
  XGetGeometry(display_, w, nullptr, nullptr, nullptr, &width, &height, nullptr, nullptr);
  EXPECT_EQ(width, 240u);
  EXPECT_EQ(height, 160u);
  EXPECT_EQ(display_->queue.size(), queued);
}

}  // namespace
