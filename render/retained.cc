// The retained copy of the window for the dirty and retained render modes: captured
// after each full repaint, copied back (in part or whole) to repair an exposure.
#include <algorithm>

#include "frame/render_mode.h"
#include "render/card.h"
#include "xlib/vnx.h"

namespace xf {

RetainedScene& retained_scene() {
  static RetainedScene scene;
  return scene;
}

bool retained_present(Display* display, Window window, int x, int y, int width, int height) {
  RetainedScene& scene = retained_scene();
  scene.presented = true;
  const int mode = render_mode_state();
  if (mode == kRenderImmediate) return false;

  XWindowAttributes attrs;
  if (!scene.valid || !scene.pixmap || scene.window != window ||
      !XGetWindowAttributes(display, window, &attrs)) {
    return false;
  }
  if (attrs.width != scene.width || attrs.height != scene.height) {
    scene.valid = false;
    return false;
  }
  GC gc = VNXDefaultGC(display, VNXDefaultScreen(display));
  if (mode == kRenderDirty && width > 0 && height > 0) {
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + width, scene.width);
    const int bottom = std::min(y + height, scene.height);
    if (right > left && bottom > top) {
      XCopyArea(display, scene.pixmap, window, gc, left, top, static_cast<unsigned>(right - left),
                static_cast<unsigned>(bottom - top), left, top);
    }
    XFlush(display);
    return true;
  }
  XCopyArea(display, scene.pixmap, window, gc, 0, 0, static_cast<unsigned>(scene.width),
            static_cast<unsigned>(scene.height), 0, 0);
  XFlush(display);
  return true;
}

void retained_capture(Display* display, Window window) {
  RetainedScene& scene = retained_scene();
  if (render_mode_state() == kRenderImmediate || !scene.presented) return;
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(display, window, &attrs) || attrs.map_state != IsViewable) return;
  if (scene.window != window) {
    scene.valid = false;
    scene.window = window;
  }
  if (scene.pixmap && (scene.width != attrs.width || scene.height != attrs.height)) {
    XFreePixmap(display, scene.pixmap);
    scene.pixmap = 0;
  }
  if (!scene.pixmap) {
    scene.pixmap =
        XCreatePixmap(display, window, static_cast<unsigned>(attrs.width),
                      static_cast<unsigned>(attrs.height), static_cast<unsigned>(attrs.depth));
    scene.width = attrs.width;
    scene.height = attrs.height;
    scene.valid = false;
  }
  XCopyArea(display, window, scene.pixmap, VNXDefaultGC(display, VNXDefaultScreen(display)), 0, 0,
            static_cast<unsigned>(attrs.width), static_cast<unsigned>(attrs.height), 0, 0);
  scene.valid = true;
}

}  // namespace xf
