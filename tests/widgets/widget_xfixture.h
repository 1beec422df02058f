// Shared set-up of the widget drawing tests: one display for the whole program (the
// colour and font caches are keyed by the display pointer), an off-screen pixmap that the
// widgets draw into, the built-in "default" style with the GUI's font, and pixel probes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "render/style.h"
#include "widgets/button.h"
#include "widgets/entry.h"
#include "widgets/label.h"
#include "widgets/text_view.h"
#include "widgets/widget.h"
#include "xlib/vnx.h"
// NOTE: the X headers come after GoogleTest, which uses None as a name.
#include <X11/Xutil.h>

namespace widget_xtest {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr Srgb kBackdrop{0, 0, 255};  // painted under every test
constexpr Srgb kBg{225, 225, 225};
constexpr Srgb kBgPressed{120, 120, 120};
constexpr Srgb kBorder{60, 60, 60};
constexpr Srgb kFg{20, 20, 20};
constexpr const char* kFont = "-misc-fixed-medium-r-normal--13-*";

inline bool same(Srgb a, Srgb b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Pixels inside a rectangle that have one colour: their count and bounding box.
struct Ink {
  int count = 0;
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

class WidgetDraw : public ::testing::Test {
 protected:
  static Display* display() {
    static Display* d = XOpenDisplay(nullptr);
    return d;
  }

  void SetUp() override {
    ASSERT_NE(display(), nullptr) << "no X display (DISPLAY unset?)";
    saved_design_ = xf::design_ref();
    xf::design_ref().enabled = false;
    vn_theme_active_ref() = nullptr;
    Display* d = display();
    int screen = VNXDefaultScreen(d);
    pixmap_ = XCreatePixmap(d, VNXRootWindow(d, screen), kWidth, kHeight,
                            static_cast<unsigned>(VNXDefaultDepth(d, screen)));
    styles_ = new SStyle_Manager(d, pixmap_, screen, VNXDefaultGC(d, screen));
    styles_->add_style_ex("default", kBg, kBgPressed, kBorder, kFg, 6, 1, kFont);
    styles_->set_current("default");
    ASSERT_EQ(styles_->styles.size(), 1u);
    style_ = styles_->resolve("");
    g_display = d;
    g_window = pixmap_;
    g_gc = VNXDefaultGC(d, screen);
    g_styles = styles_;
    fill(0, 0, kWidth, kHeight, kBackdrop);
  }

  void TearDown() override {
    g_styles = nullptr;
    delete styles_;
    if (pixmap_) XFreePixmap(display(), pixmap_);
    if (image_) XDestroyImage(image_);
    xf::design_ref() = saved_design_;
  }

  void fill(int x, int y, int w, int h, Srgb c) {
    XSetForeground(display(), g_gc, vn_pixel(display(), vn_widget_screen(), c));
    XFillRectangle(display(), pixmap_, g_gc, x, y, static_cast<unsigned>(w),
                   static_cast<unsigned>(h));
  }

  // Draws `s` in the style's font and text colour with its baseline at (x, y).
  void draw_text(int x, int y, const std::string& s) {
    XSetFont(display(), g_gc, style_.font->fid);
    XSetForeground(display(), g_gc, style_.fg);
    XDrawString(display(), pixmap_, g_gc, x, y, s.data(), static_cast<int>(s.size()));
  }

  // Reads the pixmap back; call after drawing, before probing.
  void grab() {
    if (image_) XDestroyImage(image_);
    XSync(display(), False);
    image_ = XGetImage(display(), pixmap_, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    ASSERT_NE(image_, nullptr);
  }

  Srgb at(int x, int y) const {
    unsigned long p = XGetPixel(image_, x, y);
    return Srgb{static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
                static_cast<int>(p & 255)};
  }

  Ink ink(int x1, int y1, int x2, int y2, Srgb c) const {
    Ink out;
    for (int y = y1; y < y2; ++y) {
      for (int x = x1; x < x2; ++x) {
        if (!same(at(x, y), c)) continue;
        ++out.count;
        out.left = std::min(out.left, x);
        out.right = std::max(out.right, x);
        out.top = std::min(out.top, y);
        out.bottom = std::max(out.bottom, y);
      }
    }
    return out;
  }

  // Where the ink of `s` starts relative to its drawing origin (x right, y down).
  void text_ink_offset(const std::string& s, int* dx, int* dy) {
    fill(0, kHeight - 40, kWidth, 40, kBackdrop);
    draw_text(10, kHeight - 15, s);
    grab();
    Ink i = ink(0, kHeight - 40, kWidth, kHeight, Srgb{kFg.r, kFg.g, kFg.b});
    *dx = i.left - 10;
    *dy = i.top - (kHeight - 15);
  }

  // `i` is the ink of a line from (x, y1) to (x, y2). NOTE: the focused outline leaves
  // the GC's line width at 2, so X draws the line over x - 1 and x and, with butt caps,
  // stops one row short of y2.
  static void expect_vertical_line(const Ink& i, int x, int y1, int y2) {
    EXPECT_EQ(i.right, x);
    EXPECT_GE(i.left, x - 1);
    EXPECT_EQ(i.top, y1);
    EXPECT_GE(i.bottom, y2 - 1);
    EXPECT_LE(i.bottom, y2);
  }

  int ascent() const { return style_.font->ascent; }
  int descent() const { return style_.font->descent; }
  int width(const std::string& s) const {
    return XTextWidth(style_.font, s.data(), static_cast<int>(s.size()));
  }

  SStyle style_;

 private:
  Pixmap pixmap_ = 0;
  SStyle_Manager* styles_ = nullptr;
  XImage* image_ = nullptr;
  xf::Design saved_design_;
};

}  // namespace widget_xtest
