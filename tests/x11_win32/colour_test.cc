// Colours of the Win32 layer where it promises more than Xlib (tests/xlib/ holds the
// cases that hold on both sides): no display or colormap is needed, null colours are
// refused, members the call does not produce stay as they were, and an unknown name
// still fills its outputs.
#include <gtest/gtest.h>

#include "tests/x11_win32/x11_fixture.h"

TEST(Colour, ChannelsAndFlagsStayAsGiven) {
  XColor colour = {0xdead, 0x01ff, 0x8000, 0x00ff, DoRed | DoGreen | DoBlue, 0};
  EXPECT_EQ(XAllocColor(nullptr, 1, &colour), 1);
  EXPECT_EQ(colour.pixel, 0x018000u);
  EXPECT_EQ(colour.red, 0x01ff);
  EXPECT_EQ(colour.blue, 0x00ff);
  EXPECT_EQ(colour.flags, DoRed | DoGreen | DoBlue);
  XColor queried = {0x123456, 0, 0, 0, 5, 0};
  EXPECT_EQ(XQueryColor(nullptr, 1, &queried), 1);
  EXPECT_EQ(queried.green, 0x3434);
  EXPECT_EQ(queried.flags, 5);
  EXPECT_EQ(XAllocColor(nullptr, 1, nullptr), 0);
  EXPECT_EQ(XQueryColor(nullptr, 1, nullptr), 0);
}

TEST(Colour, NamedColourOutputs) {
  for (const char* name : {"Red", "dark red", "", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(name ? name : "(null)");
    XColor screen = {0xdead, 1, 2, 3, 7, 0}, exact = screen;
    EXPECT_EQ(XAllocNamedColor(nullptr, 1, name, &screen, &exact), 0);
    for (const XColor& out : {screen, exact}) {
      EXPECT_EQ(out.pixel, 0u);  // an unknown name still fills both outputs
      EXPECT_EQ(out.red + out.green + out.blue, 0);
      EXPECT_EQ(out.flags, 7);
    }
  }
  XColor screen = {};
  EXPECT_EQ(XAllocNamedColor(nullptr, 1, "orange", &screen, nullptr), 1);
  EXPECT_EQ(screen.pixel, 0xffa500u);
}
