// The Win32 layer's side of the shared cases: the layer has no server and reports no
// errors; a refused call says so by its return value alone.

#include "tests/xlib/xlib_fixture.h"

namespace xlib_test {

bool side_is_layer() {
  return true;
}

ErrorTrap::ErrorTrap(Display* display) : display_(display) {}

ErrorTrap::~ErrorTrap() = default;

int ErrorTrap::last() {
  XSync(display_, False);
  return 0;
}

}  // namespace xlib_test
