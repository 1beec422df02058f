// Colours of the Xlib subset: 16-bit channels to pixels and back, and the twelve names.
#include <gtest/gtest.h>

#include "tests/x11_win32/x11_fixture.h"

TEST(Colour, AllocColorKeepsHighBytes) {
  struct {
    unsigned short r, g, b;
    unsigned long pixel;
  } cases[] = {
      {0xffff, 0x8000, 0x00ff, 0xff8000},
      {0x01ff, 0, 0, 0x010000},
      {0x1234, 0x5678, 0x9abc, 0x12569a},
      {0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pixel);
    XColor colour = {0xdead, c.r, c.g, c.b, DoRed | DoGreen | DoBlue, 0};
    EXPECT_EQ(XAllocColor(nullptr, 1, &colour), 1);
    EXPECT_EQ(colour.pixel, c.pixel);
    EXPECT_EQ(colour.red, c.r);  // channels and flags stay as they were
    EXPECT_EQ(colour.flags, DoRed | DoGreen | DoBlue);
  }
  EXPECT_EQ(XAllocColor(nullptr, 1, nullptr), 0);
}

TEST(Colour, QueryColorRepeatsEachByte) {
  struct {
    unsigned long pixel;
    unsigned short r, g, b;
  } cases[] = {
      {0x123456, 0x1212, 0x3434, 0x5656},
      {0xffffff, 0xffff, 0xffff, 0xffff},
      {0x000001, 0, 0, 0x0101},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pixel);
    XColor colour = {c.pixel, 0, 0, 0, 5, 0};
    EXPECT_EQ(XQueryColor(nullptr, 1, &colour), 1);
    EXPECT_EQ(colour.red, c.r);
    EXPECT_EQ(colour.green, c.g);
    EXPECT_EQ(colour.blue, c.b);
    EXPECT_EQ(colour.pixel, c.pixel);
    EXPECT_EQ(colour.flags, 5);
  }
  EXPECT_EQ(XQueryColor(nullptr, 1, nullptr), 0);
}

TEST(Colour, NamedColoursMatchExactly) {
  struct {
    const char* name;
    Status found;
    unsigned long pixel;
  } cases[] = {
      {"black", 1, 0x000000},
      {"white", 1, 0xffffff},
      {"red", 1, 0xff0000},
      {"green", 1, 0x00ff00},
      {"blue", 1, 0x0000ff},
      {"yellow", 1, 0xffff00},
      {"cyan", 1, 0x00ffff},
      {"magenta", 1, 0xff00ff},
      {"gray", 1, 0x808080},
      {"grey", 1, 0x808080},
      {"orange", 1, 0xffa500},
      {"purple", 1, 0x800080},
      {"Red", 0, 0},
      {"RED", 0, 0},
      {"dark red", 0, 0},
      {"#ff0000", 0, 0},
      {"", 0, 0},
      {nullptr, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    XColor screen = {0xdead, 1, 2, 3, 7, 0}, exact = screen;
    EXPECT_EQ(XAllocNamedColor(nullptr, 1, c.name, &screen, &exact), c.found);
    for (const XColor& out : {screen, exact}) {
      EXPECT_EQ(out.pixel, c.pixel);
      EXPECT_EQ(out.red, ((c.pixel >> 16) & 0xff) * 257);
      EXPECT_EQ(out.green, ((c.pixel >> 8) & 0xff) * 257);
      EXPECT_EQ(out.blue, (c.pixel & 0xff) * 257);
      EXPECT_EQ(out.flags, 7);
    }
  }
  XColor screen = {};
  EXPECT_EQ(XAllocNamedColor(nullptr, 1, "orange", &screen, nullptr), 1);
  EXPECT_EQ(screen.pixel, 0xffa500u);
}
