// Colours on a TrueColor visual: 16-bit channels to pixels and back, and colour names.
// The same cases run against the X server and the Win32 layer.
#include "tests/xlib/xlib_fixture.h"

namespace xlib_test {
namespace {

// Multiplying by 257 (0x101) repeats a byte in both halves of the channel: 0x12 becomes 0x1212 and
// 0xff becomes 0xffff. The argument must not exceed 0xff, or the cast drops high bits.
unsigned short doubled(unsigned long byte) {
  return static_cast<unsigned short>(byte * 257);
}

TEST_F(XlibTest, AllocColorKeepsTheHighBytes) {
  // The low byte of a channel is cut off, not rounded: 0x1234, 0x5678, 0x9abc keep 0x12, 0x56,
  // 0x9a and give 0x12569a, while 0x00ff gives 0.
  const struct {
    unsigned short r, g, b;
    unsigned long pixel;
  } cases[] = {
      {0xffff, 0x8000, 0x00ff, 0xff8000}, {0x01ff, 0, 0, 0x010000},
      {0x1234, 0x5678, 0x9abc, 0x12569a}, {0, 0, 0, 0},
      {0x2e2e, 0x3434, 0x4040, 0x2e3440},  // a theme colour: bytes times 257
  };
  const Colormap map = VNXDefaultColormap(display_, screen_);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.pixel);
    // The pixel starts as 0xdead, which no case expects, so a call that leaves it unwritten fails.
    XColor colour = {0xdead, c.r, c.g, c.b, DoRed | DoGreen | DoBlue, 0};
    EXPECT_EQ(XAllocColor(display_, map, &colour), 1);
    EXPECT_EQ(colour.pixel, c.pixel);
    // For 0x01ff the pixel's red byte is 0x01, so the server side expects 0x0101 and the layer the
    // untouched 0x01ff.
    EXPECT_EQ(colour.red, per_side(Difference::kColourChannels, doubled(c.pixel >> 16), c.r));
    EXPECT_EQ(colour.blue, per_side(Difference::kColourChannels, doubled(c.pixel & 0xff), c.b));
  }
}

TEST_F(XlibTest, QueryColorRepeatsEachByte) {
  const struct {
    unsigned long pixel;
    unsigned short r, g, b;
  } cases[] = {
      {0x123456, 0x1212, 0x3434, 0x5656},
      {0xffffff, 0xffff, 0xffff, 0xffff},
      {0x000001, 0, 0, 0x0101},
  };
  const Colormap map = VNXDefaultColormap(display_, screen_);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.pixel);
    // The channels and flags start at 0, so any other value found below was written by the call.
    XColor colour = {c.pixel, 0, 0, 0, 0, 0};
    EXPECT_EQ(XQueryColor(display_, map, &colour), 1);
    EXPECT_EQ(colour.red, c.r);
    EXPECT_EQ(colour.green, c.g);
    EXPECT_EQ(colour.blue, c.b);
    EXPECT_EQ(colour.pixel, c.pixel);
    EXPECT_EQ(colour.flags, per_side(Difference::kColourChannels, DoRed | DoGreen | DoBlue, 0));
  }
}

TEST_F(XlibTest, NamedColours) {
  constexpr Difference kNames = Difference::kNamedColours;
  const struct {
    const char* name;
    bool found;
    unsigned long pixel;
  } cases[] = {
      {"black", true, 0x000000},
      {"white", true, 0xffffff},
      {"red", true, 0xff0000},
      {"green", true, 0x00ff00},
      {"blue", true, 0x0000ff},
      {"yellow", true, 0xffff00},
      {"cyan", true, 0x00ffff},
      {"magenta", true, 0xff00ff},
      {"orange", true, 0xffa500},
      {"gray", true, per_side(kNames, 0xbebebeul, 0x808080ul)},
      {"grey", true, per_side(kNames, 0xbebebeul, 0x808080ul)},
      {"purple", true, per_side(kNames, 0xa020f0ul, 0x800080ul)},
      {"Red", per_side(kNames, true, false), 0xff0000},
      {"RED", per_side(kNames, true, false), 0xff0000},
      {"dark red", per_side(kNames, true, false), 0x8b0000},
      {"#ff0000", per_side(kNames, true, false), 0xff0000},
      {"no such colour", false, 0},
      {"", false, 0},
  };
  const Colormap map = VNXDefaultColormap(display_, screen_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both structures start with the same marker values, so a result written to only one of them
    // is noticed.
    XColor screen = {0xdead, 1, 2, 3, 7, 0}, exact = screen;
    const Status found = XAllocNamedColor(display_, map, c.name, &screen, &exact);
    EXPECT_EQ(found != 0, c.found);
    // After a miss the contents of both structures are left unchecked.
    if (!found) continue;
    EXPECT_EQ(screen.pixel, c.pixel);
    EXPECT_EQ(exact.pixel, c.pixel);
    // Named colours do get their channels on both sides: orange, 0xffa500, must give 0xffff,
    // 0xa5a5 and 0.
    EXPECT_EQ(screen.red, doubled(c.pixel >> 16));
    EXPECT_EQ(screen.green, doubled((c.pixel >> 8) & 0xff));
    EXPECT_EQ(screen.blue, doubled(c.pixel & 0xff));
  }
}

}  // namespace
}  // namespace xlib_test
