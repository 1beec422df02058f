// Shared set-up of the render display tests: one connection to the display named by
// DISPLAY (tests skip without it), an off-screen pixmap to draw on, and pixel probes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "frame/theme.h"
#include "render/card.h"
#include "xlib/vnx.h"

// The CardSpec xf::draw_card builds for a w x h card with shadow scale 1 and the design's
// border and shadow.
inline xf::CardSpec card_spec_as_drawn(int w, int h, int radius, Srgb top, Srgb bottom, Srgb border,
                                       Srgb bg) {
  const xf::Design& design = xf::design_ref();
  xf::CardSpec s;
  s.w = w;
  s.h = h;
  s.radius = radius;
  s.border_width = design.card_border_width;
  s.shadow_offset = design.shadow_offset;
  s.shadow_blur = design.shadow_blur;
  s.shadow_alpha = design.shadow_alpha;
  s.top = top;
  s.bottom = bottom;
  s.border = border;
  s.bg = bg;
  return s;
}

class RenderX : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_design_ = xf::design_ref();
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "DISPLAY not set";
    display_ = shared_display();
    ASSERT_NE(display_, nullptr) << "cannot open DISPLAY";
    screen_ = VNXDefaultScreen(display_);
    gc_ = VNXDefaultGC(display_, screen_);
  }
  void TearDown() override {
    xf::design_ref() = saved_design_;
    if (!display_) return;
    if (pixmap_) XFreePixmap(display_, pixmap_);
    XSync(display_, False);
  }

  // One connection for the whole program: a server that resets when its last client
  // leaves would refuse a connection opened right after a close.
  static Display* shared_display() {
    static Display* display = XOpenDisplay(nullptr);
    return display;
  }

  // A width x height pixmap filled with `rgb`, the drawable of most tests.
  Pixmap make_pixmap(int width, int height, unsigned long rgb) {
    pixmap_ = XCreatePixmap(display_, VNXRootWindow(display_, screen_), width, height,
                            VNXDefaultDepth(display_, screen_));
    fill(pixmap_, 0, 0, width, height, rgb);
    return pixmap_;
  }

  void fill(Drawable d, int x, int y, int width, int height, unsigned long rgb) {
    XSetForeground(display_, gc_, rgb);
    XFillRectangle(display_, d, gc_, x, y, width, height);
  }

  // The 0xRRGGBB value of one pixel.
  unsigned long pixel(Drawable d, int x, int y) {
    XSync(display_, False);
    XImage* image = XGetImage(display_, d, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return ~0ul;
    const unsigned long p = XGetPixel(image, 0, 0) & 0xffffff;
    XDestroyImage(image);
    return p;
  }

  Display* display_ = nullptr;
  int screen_ = 0;
  GC gc_ = nullptr;
  Pixmap pixmap_ = 0;
  xf::Design saved_design_;
};
