// Cards on a real X server: blending over the drawable, clipping to it, and repairing
// exposures from the retained copy in the three render modes. (The opaque fallback for
// a drawable that cannot be read back is card_xlib_xtest.cc: only an X server refuses
// reads.)
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "frame/render_mode.h"
#include "render/card.h"
#include "xdisplay.h"

namespace {

constexpr unsigned long kBackground = 0x204060;
constexpr Srgb kTop{220, 200, 40};
constexpr Srgb kBottom{40, 60, 200};
constexpr Srgb kBorder{250, 20, 20};

xf::CardSpec spec_for(int w, int h, int radius) {
  return card_spec_as_drawn(w, h, radius, kTop, kBottom, kBorder, xf::design_ref().bg);
}

unsigned long blend(std::uint32_t card, unsigned long under) {
  const unsigned a = card >> 24;
  unsigned long out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const unsigned c = (card >> shift) & 255, t = (under >> shift) & 255;
    out |= static_cast<unsigned long>((c * a + t * (255 - a)) / 255) << shift;
  }
  return out;
}

using CardX = RenderX;

TEST_F(CardX, BlendsOverTheDrawableAndLeavesTheRestAlone) {
  const Pixmap pm = make_pixmap(200, 120, kBackground);
  ASSERT_TRUE(
      xf::draw_card(display_, pm, gc_, 40, 30, 120, 60, 8, kTop, kBottom, kBorder, 1.0, nullptr));
  const xf::CachedCard& card = xf::card_cached(spec_for(80, 30, 8));
  ASSERT_EQ(card.margin, 24);
  const int ox = 40 - card.margin, oy = 30 - card.margin;
  const struct {
    int x, y;
    const char* what;
  } kProbes[] = {
      {80, 45, "interior"},     {80, 30, "top edge"},
      {40, 45, "left edge"},    {41, 31, "corner"},
      {80, 63, "shadow below"}, {125, 65, "shadow corner"},
      {ox, oy, "image corner"}, {80, oy + card.height - 1, "image bottom"},
  };
  for (const auto& p : kProbes) {
    SCOPED_TRACE(p.what);
    const std::uint32_t c = card.pixels[(p.y - oy) * card.width + (p.x - ox)];
    EXPECT_EQ(pixel(pm, p.x, p.y), blend(c, kBackground));
  }
  // The shadow probe really is a partial blend, not a copy of either side.
  EXPECT_NE(pixel(pm, 80, 63), kBackground);
  // Outside the image nothing changed.
  for (const auto& p : {std::pair<int, int>{ox - 1, 45},
                        {ox + card.width, 45},
                        {80, oy - 1},
                        {80, oy + card.height},
                        {199, 119}}) {
    SCOPED_TRACE(testing::Message() << p.first << "," << p.second);
    EXPECT_EQ(pixel(pm, p.first, p.second), kBackground);
  }
}

TEST_F(CardX, ClipsToTheDrawable) {
  const Pixmap pm = make_pixmap(100, 60, kBackground);
  const struct {
    int x1, y1, x2, y2;
    bool drawn;
    int probe_x, probe_y;  // a pixel inside the card, or -1
  } kCases[] = {
      {-20, -10, 30, 20, true, 5, 5},     // top left outside
      {80, 40, 160, 90, true, 95, 55},    // bottom right outside
      {300, 300, 350, 340, true, -1, 0},  // nothing visible: true, no change
      {10, 10, 12, 50, false, -1, 0},     // 2 wide: the caller draws flat
      {10, 10, 13, 13, true, 11, 11},     // 3 x 3 is still a card
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
    fill(pm, 0, 0, 100, 60, kBackground);
    EXPECT_EQ(
        xf::draw_card(display_, pm, gc_, c.x1, c.y1, c.x2, c.y2, 6, kTop, kTop, kTop, 1.0, nullptr),
        c.drawn);
    if (c.probe_x >= 0) {
      EXPECT_EQ(pixel(pm, c.probe_x, c.probe_y), 0xdcc828ul);
    } else {
      EXPECT_EQ(pixel(pm, 50, 30), kBackground);
      EXPECT_EQ(pixel(pm, 11, 11), kBackground);
    }
  }
}

// A card whose read-back fails (a window partly off screen: the X server refuses to read
// an area beyond the screen's edge) paints the opaque card only where the card reaches;
// what lies under its transparent margins stays as it was.
TEST_F(CardX, CardThatCannotReadBackLeavesItsMarginsAlone) {
  constexpr int kShown = 50;  // columns of the window on the screen
  const int sw = VNXDisplayWidth(display_, screen_);
  Window w = XCreateSimpleWindow(display_, VNXRootWindow(display_, screen_), sw - kShown, 0, 300,
                                 200, 0, 0, kBackground);
  XMapWindow(display_, w);
  XWindowAttributes attrs;
  do {
    XSync(display_, False);
  } while (XGetWindowAttributes(display_, w, &attrs) && attrs.map_state != IsViewable);
  fill(w, 0, 0, 300, 200, kBackground);
  ASSERT_TRUE(
      xf::draw_card(display_, w, gc_, 10, 30, 110, 70, 8, kTop, kBottom, kBorder, 1.0, nullptr));
  const xf::CachedCard& card = xf::card_cached(spec_for(100, 40, 8));
  const int ox = 10 - card.margin, oy = 30 - card.margin;
  XSync(display_, False);
  XImage* shown = XGetImage(display_, w, 0, 0, kShown, 200, AllPlanes, ZPixmap);
  ASSERT_NE(shown, nullptr);
  int untouched = 0, wrong = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < kShown; ++x) {
      const int ix = x - ox, iy = y - oy;
      const bool inside = ix >= 0 && iy >= 0 && ix < card.width && iy < card.height;
      const std::uint32_t c = inside ? card.pixels[iy * card.width + ix] : 0;
      const unsigned long got = XGetPixel(shown, x, y) & 0xffffff;
      if (c >> 24 == 0) {
        ++untouched;
        wrong += got != kBackground;
      } else if (c >> 24 == 255) {
        wrong += got != (c & 0xffffff);
      }
    }
  }
  EXPECT_GT(untouched, 1000);
  EXPECT_EQ(wrong, 0);
  XDestroyImage(shown);
  XDestroyWindow(display_, w);
}

// A mapped kW x kH window with a retained scene; the render mode is restored afterwards.
// NOTE: Win32 widens top-level windows below its minimum tracking size, so the window
// is bigger than the smallest that would do.
constexpr int kW = 300;
constexpr int kH = 200;

class RetainedX : public RenderX {
 protected:
  void SetUp() override {
    RenderX::SetUp();
    if (!display_) return;
    saved_mode_ = xf::render_mode_state();
    xf::retained_scene() = xf::RetainedScene();
    window_ =
        XCreateSimpleWindow(display_, VNXRootWindow(display_, screen_), 0, 0, kW, kH, 0, 0, 0);
    XSelectInput(display_, window_, StructureNotifyMask);
    XMapWindow(display_, window_);
    wait_configured(kW, kH);
  }
  void TearDown() override {
    if (display_) {
      xf::render_mode_state() = saved_mode_;
      if (xf::retained_scene().pixmap) XFreePixmap(display_, xf::retained_scene().pixmap);
      xf::retained_scene() = xf::RetainedScene();
      XDestroyWindow(display_, window_);
    }
    RenderX::TearDown();
  }
  // Waits (at most about two seconds) until the window is mapped at the given size.
  void wait_configured(int width, int height) {
    for (int i = 0; i < 200; ++i) {
      XSync(display_, False);
      while (XPending(display_)) {
        XEvent ev;
        XNextEvent(display_, &ev);
      }
      XWindowAttributes attrs;
      if (XGetWindowAttributes(display_, window_, &attrs) && attrs.map_state == IsViewable &&
          attrs.width == width && attrs.height == height) {
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // A full repaint in `rgb`, as the GUI makes one: into the drawable retained_begin
  // gives, then shown with retained_end.
  void repaint(unsigned long rgb) {
    const Drawable canvas = xf::retained_begin(display_, window_);
    fill(canvas, 0, 0, 2 * kW, 2 * kH, rgb);
    xf::retained_end(display_, window_, canvas);
    XSync(display_, False);
  }

  Window window_ = 0;
  int saved_mode_ = 0;
};

constexpr unsigned long kShown = 0x3366cc;
constexpr unsigned long kDamaged = 0xcc6633;

TEST_F(RetainedX, ImmediateModeNeverRepairs) {
  xf::render_mode_state() = xf::kRenderImmediate;
  EXPECT_FALSE(xf::retained_present(display_, window_, 0, 0, kW, kH));
  EXPECT_TRUE(xf::retained_scene().presented);
  repaint(kShown);
  EXPECT_EQ(pixel(window_, kW / 2, kH / 2), kShown);
  EXPECT_FALSE(xf::retained_present(display_, window_, 0, 0, kW, kH)) << "even with a copy";
}

TEST_F(RetainedX, ExposureFindsNoCopyBeforeTheFirstRepaintThenTheCopyServesIt) {
  xf::render_mode_state() = xf::kRenderRetained;
  EXPECT_FALSE(xf::retained_present(display_, window_, 0, 0, 10, 10));
  const Drawable canvas = xf::retained_begin(display_, window_);
  EXPECT_NE(canvas, window_);
  EXPECT_EQ(canvas, xf::retained_scene().pixmap);
  EXPECT_FALSE(xf::retained_present(display_, window_, 0, 0, 10, 10)) << "a repaint under way";
  xf::retained_end(display_, window_, canvas);
  repaint(kShown);
  ASSERT_TRUE(xf::retained_scene().valid);
  EXPECT_EQ(xf::retained_scene().width, kW);
  EXPECT_EQ(pixel(window_, kW / 2, kH / 2), kShown) << "the repaint reaches the window";

  fill(window_, 0, 0, kW, kH, kDamaged);
  EXPECT_TRUE(xf::retained_present(display_, window_, 0, 0, 10, 10));
  for (const auto& p : {std::pair<int, int>{0, 0}, {kW / 2, kH / 2}, {kW - 1, kH - 1}}) {
    EXPECT_EQ(pixel(window_, p.first, p.second), kShown) << "whole pixmap copied back";
  }
  EXPECT_FALSE(xf::retained_present(display_, window_ + 1, 0, 0, 10, 10)) << "another window";
}

TEST_F(RetainedX, DirtyModeCopiesOnlyTheClippedExposure) {
  xf::render_mode_state() = xf::kRenderDirty;
  xf::retained_present(display_, window_, 0, 0, 1, 1);
  repaint(kShown);
  const struct {
    int x, y, w, h;
    int in_x, in_y, out_x, out_y;  // a repaired and an untouched pixel
  } kCases[] = {
      {-10, -10, 30, 30, 19, 19, 20, 20},
      {kW - 10, kH - 10, 50, 50, kW - 1, kH - 1, kW - 11, kH - 11},
      {40, 30, 5, 5, 44, 34, 45, 30},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
    fill(window_, 0, 0, kW, kH, kDamaged);
    EXPECT_TRUE(xf::retained_present(display_, window_, c.x, c.y, c.w, c.h));
    EXPECT_EQ(pixel(window_, c.in_x, c.in_y), kShown);
    EXPECT_EQ(pixel(window_, c.out_x, c.out_y), kDamaged);
  }
  // Nothing left after clipping, or an empty rectangle: repaired (the whole copy for an
  // empty one), no repaint needed.
  fill(window_, 0, 0, kW, kH, kDamaged);
  EXPECT_TRUE(xf::retained_present(display_, window_, kW, kH, 10, 10));
  EXPECT_EQ(pixel(window_, kW / 2, kH / 2), kDamaged);
  EXPECT_TRUE(xf::retained_present(display_, window_, 0, 0, 0, 0));
  EXPECT_EQ(pixel(window_, kW / 2, kH / 2), kShown);
}

TEST_F(RetainedX, SizeChangeInvalidatesUntilTheNextRepaint) {
  xf::render_mode_state() = xf::kRenderRetained;
  xf::retained_present(display_, window_, 0, 0, 1, 1);
  repaint(kShown);
  ASSERT_TRUE(xf::retained_scene().valid);
  XResizeWindow(display_, window_, kW + 20, kH + 10);
  wait_configured(kW + 20, kH + 10);
  EXPECT_FALSE(xf::retained_present(display_, window_, 0, 0, 10, 10));
  EXPECT_FALSE(xf::retained_scene().valid);
  repaint(kShown);
  EXPECT_TRUE(xf::retained_scene().valid);
  EXPECT_EQ(xf::retained_scene().width, kW + 20);
  EXPECT_EQ(xf::retained_scene().height, kH + 10);
  fill(window_, 0, 0, kW + 20, kH + 10, kDamaged);
  EXPECT_TRUE(xf::retained_present(display_, window_, 0, 0, 10, 10));
  EXPECT_EQ(pixel(window_, kW + 19, kH + 9), kShown);
}

// What a screenshot reads: the copy while it holds the last repaint at the asked size,
// the window otherwise, and nothing (no protocol error) for a window area off screen.
TEST_F(RetainedX, ImageIsTheCopyWhenItHoldsTheWindow) {
  const struct {
    const char* what;
    int mode;
    bool repainted;
    int width;  // asked for
    unsigned long want;
  } kCases[] = {
      {"retained, repainted", xf::kRenderRetained, true, kW, kShown},
      {"dirty, repainted", xf::kRenderDirty, true, kW, kShown},
      {"immediate", xf::kRenderImmediate, true, kW, kShown},
      {"no repaint yet", xf::kRenderRetained, false, kW, kDamaged},
      {"another size", xf::kRenderRetained, true, kW - 10, kDamaged},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    if (xf::retained_scene().pixmap) XFreePixmap(display_, xf::retained_scene().pixmap);
    xf::retained_scene() = xf::RetainedScene();
    xf::render_mode_state() = c.mode;
    if (c.repainted) repaint(kShown);
    fill(window_, 0, 0, kW, kH, kDamaged);  // what the window shows now
    XSync(display_, False);
    XImage* image = xf::retained_image(display_, window_, c.width, kH);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(XGetPixel(image, c.width - 1, kH - 1) & 0xffffff, c.want);
    XDestroyImage(image);
  }
}

TEST_F(RetainedX, ImageOfAWindowPartlyOffScreenComesFromTheCopy) {
  xf::render_mode_state() = xf::kRenderRetained;
  XMoveWindow(display_, window_, VNXDisplayWidth(display_, screen_) - kW / 2, 0);
  XSync(display_, False);
  // Without a copy the window itself is read: that returns, with null where the X server
  // refuses the area off screen (the Win32 layer reads its backing store instead).
  XImage* image = xf::retained_image(display_, window_, kW, kH);
  if (image) XDestroyImage(image);
  repaint(kShown);
  image = xf::retained_image(display_, window_, kW, kH);
  ASSERT_NE(image, nullptr) << "the copy is read wherever the window is";
  EXPECT_EQ(XGetPixel(image, kW - 1, kH - 1) & 0xffffff, kShown);
  XDestroyImage(image);
}

}  // namespace
