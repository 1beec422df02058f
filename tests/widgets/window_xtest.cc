// The window on a real X server: draw_all paints the layout, and an exposure is repaired
// from the retained copy in the dirty and retained modes (only the exposed rectangle in
// the dirty one) and by a full repaint in the immediate mode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "frame/render_mode.h"
#include "render/card.h"
#include "render/style.h"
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
    EXPECT_EQ(scene.valid, r.mode != xf::kRenderImmediate);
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

}  // namespace
