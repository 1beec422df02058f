// The window screenshot against a real X server: a window of a known colour with a marker
// in one corner is captured and its pixels read back from the PNG; a black window is
// retried and refused; an unwritable path is reported.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "frame/screenshot.h"
#include "png_stored_reader.h"
#include "support/temp_dir.h"
#include "xlib/vnx.h"

namespace {

constexpr int kW = 128, kH = 48;  // NOTE: Windows keeps a captioned client >= ~104 px wide
constexpr unsigned long kMarker = 0xFF0000;  // 10 x 6 block at the top left

class Screenshot : public testing::Test {
 protected:
  void SetUp() override {
    display_ = XOpenDisplay(nullptr);
    if (!display_) GTEST_SKIP() << "no X display";
  }
  void TearDown() override {
    if (display_) XCloseDisplay(display_);
  }

  // A mapped window of colour `bg` with the marker drawn once it is exposed.
  Window show_window(unsigned long bg) {
    int screen = VNXDefaultScreen(display_);
    Window w =
        XCreateSimpleWindow(display_, VNXRootWindow(display_, screen), 0, 0, kW, kH, 0, 0, bg);
    XSelectInput(display_, w, ExposureMask);
    XMapWindow(display_, w);
    XEvent ev;
    XWindowEvent(display_, w, ExposureMask, &ev);
    if (bg != 0) {
      GC gc = XCreateGC(display_, w, 0, nullptr);
      XSetForeground(display_, gc, kMarker);
      XFillRectangle(display_, w, gc, 0, 0, 10, 6);
      XFreeGC(display_, gc);
    }
    XSync(display_, False);
    return w;
  }

  Display* display_ = nullptr;
};

unsigned long pixel_at(const pngtest::Decoded& d, int x, int y) {
  const std::uint8_t* p = &d.rgb[(std::size_t(y) * std::size_t(d.width) + std::size_t(x)) * 3];
  return (unsigned long)p[0] << 16 | (unsigned long)p[1] << 8 | p[2];
}

}  // namespace

TEST_F(Screenshot, CapturesRetriesAndReports) {
  testsupport::TempDir tmp;
  const std::string taken = tmp.make_dir("taken");
  struct Case {
    const char* name;
    unsigned long bg;
    std::string path;
    std::string err;  // empty: written
    double min_seconds;
  } cases[] = {
      {"coloured window", 0x2060C0, tmp.sub("shots/a.png"), "", 0.25},
      {"black window", 0x000000, tmp.sub("black.png"), "screenshot is solid black after retries",
       0.85},
      {"unwritable path", 0x2060C0, taken, "cannot write screenshot " + taken, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window w = show_window(c.bg);
    std::string err;
    auto t0 = std::chrono::steady_clock::now();
    bool ok = vn_screenshot_window(display_, w, 0, 0, c.path, err);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    XDestroyWindow(display_, w);
    EXPECT_EQ(ok, c.err.empty());
    EXPECT_EQ(err, c.err);
    EXPECT_GE(took, c.min_seconds) << "each capture waits 300 ms first";
    if (c.path == taken) continue;
    ASSERT_EQ(std::filesystem::exists(c.path), ok);
    if (!ok) continue;
    std::ifstream in(c.path, std::ios::binary);
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    pngtest::Decoded d;
    std::string why;
    ASSERT_TRUE(pngtest::decode_stored(file, d, why)) << why;
    ASSERT_EQ(d.width, kW);
    ASSERT_EQ(d.height, kH);
    struct Probe {
      int x, y;
      unsigned long rgb;
    } probes[] = {{0, 0, kMarker},   {9, 5, kMarker},   {10, 5, c.bg},          {9, 6, c.bg},
                  {kW - 1, 0, c.bg}, {0, kH - 1, c.bg}, {kW - 1, kH - 1, c.bg}, {30, 20, c.bg}};
    for (const Probe& p : probes)
      EXPECT_EQ(pixel_at(d, p.x, p.y), p.rgb) << "at " << p.x << "," << p.y;
  }
}
