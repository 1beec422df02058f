// Read-back over the project's Win32 Xlib subset: every drawable has a backing store,
// and a read that cannot be served returns null without any protocol error.
#include "xlib/image_read.h"

#include <X11/Xlib.h>

XImage* VNXTryGetImage(Display* display, Drawable d, int x, int y, unsigned width,
                       unsigned height) {
  return XGetImage(display, d, x, y, width, height, AllPlanes, ZPixmap);
}
