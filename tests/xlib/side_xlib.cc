// The system's Xlib side of the shared cases: errors come back from the server through
// the error handler.

#include "tests/xlib/xlib_fixture.h"

namespace xlib_test {

namespace {

int g_last_error = 0;
XErrorHandler g_previous = nullptr;

int on_error(Display*, XErrorEvent* event) {
  g_last_error = event->error_code;
  return 0;
}

}  // namespace

bool side_is_layer() {
  return false;
}

ErrorTrap::ErrorTrap(Display* display) : display_(display) {
  XSync(display_, False);
  g_last_error = 0;
  g_previous = XSetErrorHandler(on_error);
}

ErrorTrap::~ErrorTrap() {
  XSync(display_, False);
  XSetErrorHandler(g_previous);
}

int ErrorTrap::last() {
  XSync(display_, False);
  return g_last_error;
}

}  // namespace xlib_test
