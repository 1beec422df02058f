// Shared set-up of the Xlib cases that run on both sides (the system's libX11 on Xvfb,
// the Win32 layer under Wine): one display connection for the program, a white 48 x 48
// pixmap canvas with a black-drawing GC, and pixels read back through XGetImage only.
// Nothing here reaches past <X11/Xlib.h> and <X11/Xutil.h>.
#pragma once

// NOTE: GoogleTest comes before the X headers, whose None macro would break its templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tests/xlib/differences.h"
#include "xlib/vnx.h"

namespace xlib_test {

constexpr unsigned long kWhite = 0xffffff;
constexpr unsigned long kBlack = 0x000000;

// The protocol errors the server reports while a trap lives: last() gives the code of
// the latest (BadWindow ...), 0 for none. The layer reports none (side_win32.cc).
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;
  int last();

 private:
  Display* display_;
};

// What a call returned and which error the server reported for it.
struct Answer {
  long result;
  int error;
};

inline Answer answer(Display* display, const std::function<long()>& call) {
  ErrorTrap trap(display);
  const long result = call();
  return {result, trap.last()};
}

// One connection for the whole program, made thread-safe first as the program makes its
// own (so the display lock really nests); a server that resets when its last client
// leaves stays out of the way.
inline Display* shared_display() {
  static Display* display = XInitThreads() ? XOpenDisplay(nullptr) : nullptr;
  return display;
}

// The 0xRRGGBB pixels of a drawable's rectangle, read once.
class Pixels {
 public:
  Pixels(Display* display, Drawable d, int width, int height) : width_(width), height_(height) {
    XSync(display, False);
    XImage* image = XGetImage(display, d, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return;
    pixels_.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        pixels_[static_cast<size_t>(y) * width + x] = XGetPixel(image, x, y) & 0xffffff;
    XDestroyImage(image);
  }
  bool ok() const { return !pixels_.empty(); }
  // ~0 outside the rectangle.
  unsigned long at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty()) return ~0ul;
    return pixels_[static_cast<size_t>(y) * width_ + x];
  }

 private:
  int width_, height_;
  std::vector<unsigned long> pixels_;
};

// Bounding box of the pixels of one colour; x0 > x1 when there are none.
struct Box {
  int x0, y0, x1, y1;  // inclusive
  bool operator==(const Box& o) const {
    return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1;
  }
};

inline std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "{" << b.x0 << "," << b.y0 << " - " << b.x1 << "," << b.y1 << "}";
}

class XlibTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = shared_display();
    ASSERT_NE(display_, nullptr) << "cannot open the display (DISPLAY unset?)";
    screen_ = VNXDefaultScreen(display_);
    root_ = VNXRootWindow(display_, screen_);
    depth_ = VNXDefaultDepth(display_, screen_);
  }

  Display* display_ = nullptr;
  int screen_ = 0;
  Window root_ = 0;
  int depth_ = 0;
};

// A white kSize x kSize pixmap and a GC of its own (Xlib's defaults: a thin solid line,
// GXcopy) that draws black.
class CanvasTest : public XlibTest {
 protected:
  static constexpr int kSize = 48;

  void SetUp() override {
    XlibTest::SetUp();
    if (HasFatalFailure()) return;
    canvas_ = XCreatePixmap(display_, root_, kSize, kSize, static_cast<unsigned>(depth_));
    gc_ = XCreateGC(display_, canvas_, 0, nullptr);
    clear();
  }
  void TearDown() override {
    if (gc_) XFreeGC(display_, gc_);
    if (canvas_) XFreePixmap(display_, canvas_);
  }

  // Paints the whole canvas white (clipping and function of the GC notwithstanding) and
  // leaves the GC drawing black with GXcopy.
  void clear() {
    GC plain = XCreateGC(display_, canvas_, 0, nullptr);
    XSetForeground(display_, plain, kWhite);
    XFillRectangle(display_, canvas_, plain, 0, 0, kSize, kSize);
    XFreeGC(display_, plain);
    XSetFunction(display_, gc_, GXcopy);
    XSetForeground(display_, gc_, kBlack);
  }

  Pixels read() const { return Pixels(display_, canvas_, kSize, kSize); }
  unsigned long at(int x, int y) const { return Pixels(display_, canvas_, kSize, kSize).at(x, y); }

  // Pixels x0..x1-1 of row y as '#' (pixel equals `ink`) and '.'.
  std::string row(int y, int x0, int x1, unsigned long ink = kBlack) const {
    const Pixels p = read();
    std::string out;
    for (int x = x0; x < x1; x++) out += p.at(x, y) == ink ? '#' : '.';
    return out;
  }

  int count(unsigned long ink = kBlack) const {
    const Pixels p = read();
    int n = 0;
    for (int y = 0; y < kSize; y++)
      for (int x = 0; x < kSize; x++) n += p.at(x, y) == ink;
    return n;
  }

  Box ink_box(unsigned long ink = kBlack) const {
    const Pixels p = read();
    Box b = {kSize, kSize, -1, -1};
    for (int y = 0; y < kSize; y++)
      for (int x = 0; x < kSize; x++)
        if (p.at(x, y) == ink) {
          b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
          b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
        }
    return b;
  }

  // True when some pixel within one pixel of (x, y) is `ink`.
  bool ink_near(int x, int y, unsigned long ink = kBlack) const {
    const Pixels p = read();
    for (int dy = -1; dy <= 1; dy++)
      for (int dx = -1; dx <= 1; dx++)
        if (p.at(x + dx, y + dy) == ink) return true;
    return false;
  }

  Pixmap canvas_ = 0;
  GC gc_ = nullptr;
};

}  // namespace xlib_test
