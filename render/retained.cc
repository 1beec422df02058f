// The retained copy of the window. Every full repaint is drawn into the copy (an
// off-screen pixmap of the window's size) and then copied to the window, so the copy
// holds what was drawn even where the window was covered or off screen, and cards read
// back pixels that are really there. In the dirty and retained render modes an
// exposure is repaired from it (in part or whole); screenshots read it in every mode.
#include <algorithm>

#include "frame/render_mode.h"
#include "render/card.h"
#include "xlib/image_read.h"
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

Drawable retained_begin(Display* display, Window window) {
  RetainedScene& scene = retained_scene();
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(display, window, &attrs) || attrs.width <= 0 || attrs.height <= 0) {
    return window;
  }
  if (scene.window != window) {
    scene.valid = false;
    scene.window = window;
  }
  if (!scene.pixmap || scene.width != attrs.width || scene.height != attrs.height) {
    // The new pixmap is made before the old one goes, so that no id in the scene ever
    // names a freed pixmap.
    const Pixmap old = scene.pixmap;
    scene.pixmap =
        XCreatePixmap(display, window, static_cast<unsigned>(attrs.width),
                      static_cast<unsigned>(attrs.height), static_cast<unsigned>(attrs.depth));
    scene.width = scene.pixmap ? attrs.width : 0;
    scene.height = scene.pixmap ? attrs.height : 0;
    if (old) XFreePixmap(display, old);
  }
  scene.valid = false;  // until the repaint is complete
  return scene.pixmap ? scene.pixmap : window;
}

void retained_end(Display* display, Window window, Drawable canvas) {
  RetainedScene& scene = retained_scene();
  if (canvas != window) {
    XCopyArea(display, scene.pixmap, window, VNXDefaultGC(display, VNXDefaultScreen(display)), 0, 0,
              static_cast<unsigned>(scene.width), static_cast<unsigned>(scene.height), 0, 0);
    scene.valid = true;
  }
  XFlush(display);
}

XImage* retained_image(Display* display, Window window, int width, int height) {
  const RetainedScene& scene = retained_scene();
  const bool copy = scene.valid && scene.pixmap && scene.window == window && scene.width == width &&
                    scene.height == height;
  return VNXTryGetImage(display, copy ? scene.pixmap : window, 0, 0, static_cast<unsigned>(width),
                        static_cast<unsigned>(height));
}

}  // namespace xf
