// Shared fixtures of the Xlib-subset tests: a freshly opened display per test, and a
// white 48 x 48 pixmap canvas with a black-drawing GC whose pixels are read back from
// the backing store (black is "#", anything else ".").
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "x11_win32/internal.h"
#include "xlib/vnx.h"

constexpr uint32_t kWhite = 0xffffff;
constexpr uint32_t kBlack = 0x000000;

// Every test starts from a display with no drawables but the root.
class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    XCloseDisplay(XOpenDisplay(nullptr));
    display_ = XOpenDisplay(nullptr);
  }
  void TearDown() override { XCloseDisplay(display_); }

  Display* display_ = nullptr;
};

class CanvasTest : public DisplayTest {
 protected:
  static constexpr int kSize = 48;

  void SetUp() override {
    DisplayTest::SetUp();
    canvas_ = XCreatePixmap(display_, 1, kSize, kSize, 32);
    gc_ = XCreateGC(display_, canvas_, 0, nullptr);
    clear();
  }

  // Paints the whole canvas white and leaves the GC drawing black with GXcopy.
  void clear() {
    XSetFunction(display_, gc_, GXcopy);
    XSetForeground(display_, gc_, kWhite);
    XFillRectangle(display_, canvas_, gc_, 0, 0, kSize, kSize);
    XSetForeground(display_, gc_, kBlack);
  }

  uint32_t at(int x, int y) const { return x11_test_pixel(canvas_, x, y); }

  // Pixels x0..x1-1 of row y as '#' (pixel equals `ink`) and '.'.
  std::string row(int y, int x0, int x1, uint32_t ink = kBlack) const {
    std::string out;
    for (int x = x0; x < x1; x++) out += at(x, y) == ink ? '#' : '.';
    return out;
  }

  int count(uint32_t ink = kBlack) const {
    int n = 0;
    for (int y = 0; y < kSize; y++)
      for (int x = 0; x < kSize; x++) n += at(x, y) == ink;
    return n;
  }

  // True when some pixel within one pixel of (x, y) is `ink`.
  bool ink_near(int x, int y, uint32_t ink = kBlack) const {
    for (int dy = -1; dy <= 1; dy++)
      for (int dx = -1; dx <= 1; dx++)
        if (at(x + dx, y + dy) == ink) return true;
    return false;
  }

  Pixmap canvas_ = 0;
  GC gc_ = nullptr;
};
