// What the window tells the window manager about itself, through standard Xlib calls
// (which the Win32 subset accepts and, having nothing to map them to, ignores):
// its class (for window rules and task bars), the position and size the program chose
// (so that the window manager keeps them instead of placing the window itself), that it
// takes keyboard input, and the process it belongs to.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/process.h"
#include "widgets/window.h"

void vn_window_identify(Display* display, Window window, const VnWindowGeometry& geometry) {
  char name[] = "tarnscan";
  char class_name[] = "Tarnscan";
  XClassHint class_hint;
  class_hint.res_name = name;
  class_hint.res_class = class_name;
  XSetClassHint(display, window, &class_hint);

  XSizeHints size{};
  size.flags = PPosition | PSize;
  size.x = geometry.x;
  size.y = geometry.y;
  size.width = geometry.width;
  size.height = geometry.height;
  XSetWMNormalHints(display, window, &size);

  XWMHints hints{};
  hints.flags = InputHint;
  hints.input = True;
  XSetWMHints(display, window, &hints);

  // NOTE: Xlib takes the items of a 32-bit property as longs, whatever a long's width.
  const long pid = static_cast<long>(platform_pid());
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False),
                  XInternAtom(display, "CARDINAL", False), 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
}
