// The backing store follows the real client area: below the least size Windows gives a
// captioned window, a resize gets a wider client area than asked for, and the store,
// the window's attributes and the ConfigureNotify all report that area.
#include <string>

#include "tests/x11_win32/x11_fixture.h"

namespace {

TEST_F(DisplayTest, StoreFollowsTheClientAreaTheSystemGives) {
  const struct {
    const char* call;
    unsigned width, height;
  } kRows[] = {
      {"XResizeWindow", 20, 20},   {"XResizeWindow", 1, 300},     {"XResizeWindow", 300, 40},
      {"XResizeWindow", 200, 150}, {"XMoveResizeWindow", 20, 20}, {"XMoveResizeWindow", 5, 90},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(testing::Message() << row.call << " " << row.width << "x" << row.height);
    Window w = XCreateSimpleWindow(display_, 1, 10, 10, 240, 180, 0, 0, 0x0000ff);
    ASSERT_NE(w, 0u) << "no window: is DISPLAY set?";
    XSelectInput(display_, w, StructureNotifyMask);
    XSync(display_, True);
    if (std::string(row.call) == "XResizeWindow")
      EXPECT_EQ(XResizeWindow(display_, w, row.width, row.height), 1);
    else
      EXPECT_EQ(XMoveResizeWindow(display_, w, 15, 15, row.width, row.height), 1);

    RECT client;
    ASSERT_TRUE(GetClientRect(drawable_find(w)->hwnd, &client));
    XWindowAttributes a;
    ASSERT_EQ(XGetWindowAttributes(display_, w, &a), 1);
    EXPECT_EQ(a.width, client.right);
    EXPECT_EQ(a.height, client.bottom);
    EXPECT_EQ(x11_test_pixel(w, a.width - 1, a.height - 1), 0x0000ffu);
    XEvent last = {};
    int configures = 0;
    while (XCheckTypedEvent(display_, ConfigureNotify, &last)) configures++;
    EXPECT_EQ(configures, 1);
    EXPECT_EQ(last.xconfigure.width, a.width);
    EXPECT_EQ(last.xconfigure.height, a.height);
    XDestroyWindow(display_, w);
  }
}

}  // namespace
