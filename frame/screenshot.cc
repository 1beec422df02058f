// The window screenshot: read the window's picture (g_vn_window_image) and its pixels
// with XGetPixel into an RGB buffer, retry while the picture is still solid black (a
// window that has not drawn yet), then hand the buffer to the PNG writer.
#include "frame/screenshot.h"

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include <X11/Xutil.h>

#include "frame/png.h"

namespace {

constexpr int kCaptures = 3;
constexpr auto kSettle = std::chrono::milliseconds(300);

// The default reader: the window as the X server shows it.
XImage* window_image(Display* display, Window window, int width, int height) {
  return XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                   static_cast<unsigned>(height), AllPlanes, ZPixmap);
}

// Fills `rgb` from one capture of the window; `lit` tells whether any channel is
// non-zero. False when XGetImage returns nothing.
bool capture_rgb(Display* display, Window window, int width, int height,
                 std::vector<std::uint8_t>& rgb, bool& lit) {
  rgb.clear();
  lit = false;
  // NOTE: an empty area is never requested: the X server answers it with a protocol
  // error rather than an empty image. It counts as a black capture.
  if (width <= 0 || height <= 0) return true;
  XImage* image = g_vn_window_image(display, window, width, height);
  if (!image) return false;
  rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  std::size_t i = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      std::uint8_t r = static_cast<std::uint8_t>(p >> 16);
      std::uint8_t g = static_cast<std::uint8_t>(p >> 8);
      std::uint8_t b = static_cast<std::uint8_t>(p);
      rgb[i++] = r;
      rgb[i++] = g;
      rgb[i++] = b;
      if (r | g | b) lit = true;
    }
  }
  XDestroyImage(image);
  return true;
}

}  // namespace

VnWindowImage g_vn_window_image = window_image;

bool vn_screenshot_window(Display* display, Window window, int width, int height,
                          const std::string& path, std::string& err) {
  XWindowAttributes attrs;
  if (XGetWindowAttributes(display, window, &attrs)) {
    width = attrs.width;
    height = attrs.height;
  }
  std::vector<std::uint8_t> rgb;
  bool lit = false;
  for (int n = 0; n < kCaptures && !lit; ++n) {
    XSync(display, False);
    std::this_thread::sleep_for(kSettle);
    if (!capture_rgb(display, window, width, height, rgb, lit)) {
      err = "XGetImage failed";
      return false;
    }
  }
  if (!lit) {
    err = "screenshot is solid black after retries";
    return false;
  }
  return vn_write_png_rgb(path, width, height, rgb, err);
}
