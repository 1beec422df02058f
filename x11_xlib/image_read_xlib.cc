// Guarded read-back on the system's Xlib: a BadMatch for our own GetImage (window area
// off screen or unmapped) turns into a null image instead of the default handler's exit.
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>

#include "xlib/image_read.h"

namespace {

XErrorHandler g_previous_handler = nullptr;
bool g_read_failed = false;

int on_read_error(Display* display, XErrorEvent* event) {
  if (event->request_code == X_GetImage && event->error_code == BadMatch) {
    g_read_failed = true;
    return 0;
  }
  return g_previous_handler ? g_previous_handler(display, event) : 0;
}

}  // namespace

XImage* VNXTryGetImage(Display* display, Drawable d, int x, int y, unsigned width,
                       unsigned height) {
  g_read_failed = false;
  g_previous_handler = XSetErrorHandler(on_read_error);
  // NOTE: GetImage has a reply, so its error is handled before XGetImage returns.
  XImage* image = XGetImage(display, d, x, y, width, height, AllPlanes, ZPixmap);
  XSetErrorHandler(g_previous_handler);
  if (g_read_failed && image) {
    XDestroyImage(image);
    image = nullptr;
  }
  return image;
}
