// Reading a drawable's pixels back for compositing. A separate door because on the
// system's Xlib a read of a window area that is not on screen is a protocol error,
// which by default ends the process; the read must fail softly instead. Both Xlib
// sides implement it: x11_xlib/ over the system's libX11, x11_win32/ in our own subset.
#pragma once

#include <X11/Xlib.h>

// XGetImage (ZPixmap, all planes) of the rectangle, or null when it cannot be read.
XImage* VNXTryGetImage(Display* display, Drawable d, int x, int y, unsigned width, unsigned height);
