// What a client tells the window manager: size, window-manager and class hints and
// window properties such as _NET_WM_PID. A Win32 window has nothing these map to (its
// position and size come from XCreateSimpleWindow and the move and resize calls), so
// the layer accepts them, answers as Xlib does and keeps nothing.
#include <cstdlib>

#include "x11_win32/internal.h"

namespace {

// A zeroed hint record for XFree, or null when memory runs out.
template <typename Hints>
Hints* hints_alloc() {
  return static_cast<Hints*>(std::calloc(1, sizeof(Hints)));
}

}  // namespace

XSizeHints* XAllocSizeHints(void) {
  return hints_alloc<XSizeHints>();
}

XWMHints* XAllocWMHints(void) {
  return hints_alloc<XWMHints>();
}

XClassHint* XAllocClassHint(void) {
  return hints_alloc<XClassHint>();
}

void XSetWMNormalHints(Display* /*display*/, Window /*w*/, XSizeHints* /*hints*/) {}

int XSetWMHints(Display* /*display*/, Window /*w*/, XWMHints* /*wm_hints*/) {
  return 1;
}

int XSetClassHint(Display* /*display*/, Window /*w*/, XClassHint* /*class_hints*/) {
  return 1;
}

int XChangeProperty(Display* /*display*/, Window /*w*/, Atom /*property*/, Atom /*type*/,
                    int /*format*/, int /*mode*/, const unsigned char* /*data*/,
                    int /*nelements*/) {
  return 1;
}
