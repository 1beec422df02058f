// What the window tells the window manager about itself, on Windows: nothing yet.
// HACK: the Win32 Xlib subset has no XSetClassHint, XSetWMHints or XChangeProperty so
// far. Once it accepts them (doing nothing where Win32 has nothing to map them to, as it
// does for XSetWMNormalHints), this file goes and window_identity_xlib.cc, plain Xlib,
// serves both platforms.
#include "widgets/window.h"

void vn_window_identify(Display* /*display*/, Window /*window*/,
                        const VnWindowGeometry& /*geometry*/) {}
