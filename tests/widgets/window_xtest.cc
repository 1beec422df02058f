// The window on a real X server: draw_all paints the layout, and an exposure is repaired
// from the retained copy in the dirty and retained modes (only the exposed rectangle in
// the dirty one) and by a full repaint in the immediate mode. A window partly off screen
// or partly covered shows, repairs and captures the same picture as one in full view.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "frame/png_stored_reader.h"
#include "frame/render_mode.h"
#include "frame/screenshot.h"
#include "render/card.h"
#include "render/style.h"
#include "support/temp_dir.h"
#include "widgets/window.h"
#include "xlib/vnx.h"
// NOTE: the X headers come after GoogleTest, which uses None as a name.
#include <X11/Xutil.h>

namespace {

// One window for the whole program, laid out like the GUI's (the widgets copy the
// display and the window when they are built).
class WindowX : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!std::getenv("DISPLAY") || display_) return;
    g_display = display_ = XOpenDisplay(nullptr);
    if (!g_display) return;
    const int screen = VNXDefaultScreen(g_display);
    g_window =
        XCreateSimpleWindow(g_display, VNXRootWindow(g_display, screen), 20, 20, 760, 560, 1,
                            VNXBlackPixel(g_display, screen), VNXWhitePixel(g_display, screen));
    XMapWindow(g_display, g_window);
    g_gc = VNXDefaultGC(g_display, screen);
    static SStyle_Manager styles(g_display, g_window, screen, g_gc);
    g_styles = &styles;
    vn_window_styles(styles, nullptr);
    vn_window_build({});
    window_ = g_window;
    XWindowAttributes attrs;
    do {
      XSync(g_display, False);
    } while (XGetWindowAttributes(g_display, g_window, &attrs) && attrs.map_state != IsViewable);
  }

  void SetUp() override {
    if (!display_) GTEST_SKIP() << "no X display";
    // Other fixtures of this program point the globals at their own drawables.
    g_display = display_;
    g_window = window_;
    g_gc = VNXDefaultGC(display_, VNXDefaultScreen(display_));
    saved_design_ = xf::design_ref();
    xf::design_ref().enabled = false;
    saved_mode_ = xf::render_mode_state();
    g_status_label->set_text("status before");
    g_view->set_text("line one\nline two\n");
  }
  void TearDown() override {
    xf::design_ref() = saved_design_;
    xf::render_mode_state() = saved_mode_;
  }

  static void expose(int x, int y, int w, int h) {
    XEvent event{};
    event.type = Expose;
    event.xexpose.window = g_window;
    event.xexpose.x = x;
    event.xexpose.y = y;
    event.xexpose.width = w;
    event.xexpose.height = h;
    EXPECT_TRUE(vn_window_dispatch(event, 0));
  }

  static XImage* grab() {
    XSync(g_display, False);
    return XGetImage(g_display, g_window, 0, 0, 760, 560, AllPlanes, ZPixmap);
  }

  static unsigned long at(XImage* image, int x, int y) { return XGetPixel(image, x, y) & 0xffffff; }

  // Moves the window and waits (about two seconds at most) until the server has it there.
  static void move_to(int x, int y) {
    XMoveWindow(g_display, g_window, x, y);
    for (int i = 0; i < 200; ++i) {
      XSync(g_display, False);
      XWindowAttributes attrs;
      if (XGetWindowAttributes(g_display, g_window, &attrs) && attrs.x == x && attrs.y == y) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the window did not get to " << x << "," << y;
  }

  // Where the window shows only the top left w x h pixels inside its border on screen.
  static void move_partly_off_screen(int w, int h) {
    const int screen = VNXDefaultScreen(g_display);
    XWindowAttributes attrs;
    const int border = XGetWindowAttributes(g_display, g_window, &attrs) ? attrs.border_width : 0;
    move_to(VNXDisplayWidth(g_display, screen) - w - border,
            VNXDisplayHeight(g_display, screen) - h - border);
  }

  // True when the rectangle has the same pixels in both images.
  static bool same(XImage* a, XImage* b, int x, int y, int w, int h) {
    for (int j = y; j < y + h; ++j) {
      for (int i = x; i < x + w; ++i) {
        if (at(a, i, j) != at(b, i, j)) return false;
      }
    }
    return true;
  }

  static Display* display_;
  static Window window_;
  xf::Design saved_design_;
  int saved_mode_ = 0;
};

// The themed look: cards, which read back what lies under them.
void use_cards() {
  xf::design_ref() = xf::Design();
  xf::design_ref().enabled = true;
}

Display* WindowX::display_ = nullptr;
Window WindowX::window_ = 0;

TEST_F(WindowX, DrawAllPaintsTheLayout) {
  draw_all();
  XImage* image = grab();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(at(image, 750, 300), 0xffffffu);  // right of the view
  EXPECT_EQ(at(image, 5, 5), 0xffffffu);
  EXPECT_EQ(at(image, 30, 140), 0xe1e1e1u);   // inside "Scan", left of the caption
  EXPECT_EQ(at(image, 590, 140), 0xffffffu);  // right of the last button
  int ink = 0;
  for (int y = 206; y < 240; ++y) {
    for (int x = 22; x < 200; ++x) ink += at(image, x, y) == 0x141414u;
  }
  EXPECT_GT(ink, 20) << "the view's first rows";
  XDestroyImage(image);
}

TEST_F(WindowX, ExposureIsRepairedFromTheCopyOrRepainted) {
  struct Row {
    int mode;
    bool status_kept;  // the exposed status line shows the captured text
    bool mark_kept;    // a mark outside the exposed rectangle stays
  };
  const Row rows[] = {
      {xf::kRenderImmediate, false, false},
      {xf::kRenderDirty, true, true},
      {xf::kRenderRetained, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mode);
    xf::render_mode_state() = r.mode;
    xf::RetainedScene& scene = xf::retained_scene();
    if (scene.pixmap) XFreePixmap(g_display, scene.pixmap);
    scene = xf::RetainedScene();

    g_status_label->set_text("status before");
    expose(0, 0, 760, 560);  // the first exposure repaints and arms the capture
    EXPECT_TRUE(scene.valid) << "every repaint goes through the copy";
    XImage* before = grab();
    ASSERT_NE(before, nullptr);

    g_status_label->set_text("status after, longer");
    XSetForeground(g_display, g_gc, 0x000000);
    XFillRectangle(g_display, g_window, g_gc, 20, 176, 720, 22);
    XFillRectangle(g_display, g_window, g_gc, 600, 400, 30, 30);
    expose(20, 176, 720, 22);
    XImage* after = grab();
    ASSERT_NE(after, nullptr);

    EXPECT_EQ(same(before, after, 20, 176, 720, 22), r.status_kept);
    EXPECT_EQ(at(after, 610, 410) == 0, r.mark_kept);
    EXPECT_TRUE(same(before, after, 0, 0, 760, 170));
    XDestroyImage(before);
    XDestroyImage(after);
  }
}

// The part of a window that is on screen shows what it shows in full view, with and
// without cards (a card whose read-back failed used to paint its whole image, margins
// and all, over its neighbours).
TEST_F(WindowX, PartlyOffScreenWindowShowsWhatItShowsInFullView) {
  constexpr int kShownW = 400, kShownH = 300;
  for (bool cards : {false, true}) {
    SCOPED_TRACE(cards ? "cards" : "flat");
    if (cards) use_cards();
    for (int mode : {xf::kRenderImmediate, xf::kRenderRetained}) {
      SCOPED_TRACE(mode);
      xf::render_mode_state() = mode;
      move_to(20, 20);
      draw_all();
      XImage* full = grab();
      ASSERT_NE(full, nullptr);
      move_partly_off_screen(kShownW, kShownH);
      draw_all();
      XSync(g_display, False);
      XImage* part = XGetImage(g_display, g_window, 0, 0, kShownW, kShownH, AllPlanes, ZPixmap);
      ASSERT_NE(part, nullptr);
      EXPECT_TRUE(same(full, part, 0, 0, kShownW, kShownH));
      XDestroyImage(full);
      XDestroyImage(part);
    }
  }
  move_to(20, 20);
}

// A screenshot of a window partly off screen holds the whole picture that was drawn (it
// used to end the process: the X server refuses to read a window area off screen).
TEST_F(WindowX, ScreenshotOfAPartlyOffScreenWindowHoldsWhatWasDrawn) {
  use_cards();
  xf::render_mode_state() = xf::kRenderRetained;
  g_vn_window_image = xf::retained_image;  // as gui_main sets it
  move_to(20, 20);
  draw_all();
  XImage* full = grab();
  ASSERT_NE(full, nullptr);
  move_partly_off_screen(300, 200);
  draw_all();
  testsupport::TempDir tmp;
  const std::string path = tmp.sub("shot.png");
  std::string err;
  EXPECT_TRUE(vn_screenshot_window(g_display, g_window, 0, 0, path, err)) << err;
  move_to(20, 20);
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
  pngtest::Decoded png;
  std::string why;
  ASSERT_TRUE(pngtest::decode_stored(file, png, why)) << why;
  ASSERT_EQ(png.width, 760);
  ASSERT_EQ(png.height, 560);
  int wrong = 0;
  for (int y = 0; y < 560; ++y) {
    for (int x = 0; x < 760; ++x) {
      const std::uint8_t* p = &png.rgb[(static_cast<std::size_t>(y) * 760 + x) * 3];
      const unsigned long rgb = static_cast<unsigned long>(p[0]) << 16 | p[1] << 8 | p[2];
      wrong += rgb != at(full, x, y);
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels unlike the window in full view";
  XDestroyImage(full);
}

// A repaint while another window covers part of this one is what an exposure repairs
// from once the cover goes: the copy holds what draw_all drew, not what was on screen.
TEST_F(WindowX, UncoveredStatusLineShowsTheRepaintMadeWhileCovered) {
  const int screen = VNXDefaultScreen(g_display);
  for (int mode : {xf::kRenderDirty, xf::kRenderRetained}) {
    SCOPED_TRACE(mode);
    xf::render_mode_state() = mode;
    expose(0, 0, 760, 560);
    Window cover = XCreateSimpleWindow(g_display, VNXRootWindow(g_display, screen), 20, 180, 760,
                                       60, 0, 0, 0xff00ff);
    XMapWindow(g_display, cover);
    XRaiseWindow(g_display, cover);
    XSync(g_display, False);
    g_status_label->set_text("scan: rc " + std::to_string(mode) + ", drawn while covered");
    draw_all();
    XDestroyWindow(g_display, cover);
    XSync(g_display, False);
    expose(0, 160, 760, 60);  // what the server reports once the cover is gone
    XImage* repaired = grab();
    ASSERT_NE(repaired, nullptr);
    draw_all();
    XImage* fresh = grab();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(same(repaired, fresh, 0, 160, 760, 60));
    XDestroyImage(repaired);
    XDestroyImage(fresh);
  }
}

}  // namespace
