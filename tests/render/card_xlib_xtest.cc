// The opaque card on the system's Xlib: a window that lies partly off the screen cannot
// be read back (the server answers GetImage with BadMatch), so draw_card paints the
// opaque card instead of blending it over the window, and only where the card reaches:
// its transparent margins leave the window as it was. Only an X server refuses such
// reads; the Win32 layer reads every window from its backing store.
#include <gtest/gtest.h>

#include "render/card.h"
#include "xdisplay.h"

namespace {

constexpr unsigned long kWindowBg = 0x204060;
constexpr Srgb kTop{220, 200, 40};
constexpr Srgb kBottom{40, 60, 200};
constexpr Srgb kBorder{250, 20, 20};
constexpr Srgb kCardBg{10, 180, 90};  // differs from the window's background

using CardXlib = RenderX;

TEST_F(CardXlib, UnreadableWindowGetsTheOpaqueCard) {
  // 40 columns of the window lie left of the screen; the card's image (it reaches 24
  // pixels beyond the card) starts inside them.
  constexpr int kLeft = -40, kWidth = 200, kHeight = 100;
  Window w = XCreateSimpleWindow(display_, VNXRootWindow(display_, screen_), kLeft, 0, kWidth,
                                 kHeight, 0, 0, kWindowBg);
  XMapWindow(display_, w);
  XSync(display_, False);
  XWindowAttributes attrs;
  ASSERT_TRUE(XGetWindowAttributes(display_, w, &attrs));
  ASSERT_EQ(attrs.map_state, IsViewable);

  ASSERT_TRUE(
      xf::draw_card(display_, w, gc_, 60, 10, 120, 50, 6, kTop, kBottom, kBorder, 1.0, &kCardBg));
  int ow = 0, oh = 0;
  const xf::CardSpec spec = card_spec_as_drawn(60, 40, 6, kTop, kBottom, kBorder, kCardBg);
  const std::vector<std::uint32_t> opaque = xf::render_card(spec, ow, oh);
  const std::vector<std::uint32_t> reach = xf::render_card_rgba(spec, ow, oh);
  const int margin = (ow - 60) / 2;
  const int ox = 60 - margin, oy = 10 - margin;
  ASSERT_LT(ox, -kLeft) << "the card's image must reach the off-screen part";

  // Every on-screen pixel the card reaches (alpha above 0) is the opaque card's; where it
  // does not, and right of its image, the window keeps its background.
  const int x0 = -kLeft, x1 = ox + ow;
  XImage* shown = XGetImage(display_, w, x0, 0, static_cast<unsigned>(kWidth - x0),
                            static_cast<unsigned>(kHeight), AllPlanes, ZPixmap);
  ASSERT_NE(shown, nullptr);
  int differs_from_window_bg = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = x0; x < kWidth; ++x) {
      const unsigned long got = XGetPixel(shown, x - x0, y) & 0xffffff;
      const bool in_image = x < x1 && y >= oy && y < oy + oh;
      const std::size_t at = in_image ? static_cast<std::size_t>(y - oy) * ow + (x - ox) : 0;
      const bool reached = in_image && reach[at] >> 24 != 0;
      const unsigned long want = reached ? opaque[at] & 0xffffff : kWindowBg;
      ASSERT_EQ(got, want) << x << "," << y;
      differs_from_window_bg += reached && got != kWindowBg;
    }
  }
  XDestroyImage(shown);
  // The card itself shows; the image's corner, beyond its shadow, does not.
  EXPECT_GT(differs_from_window_bg, (x1 - x0) * oh / 4);
  EXPECT_EQ(reach[0] >> 24, 0u);
  XDestroyWindow(display_, w);
}

}  // namespace
