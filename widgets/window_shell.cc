// The window shell: opening the display, creating and mapping the top-level window in
// the order the companion thread relies on, and the event loop with its close request
// and its exposures. Start at vn_shell_open.
#include "widgets/window_shell.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "frame/companion.h"
#include "frame/screenshot.h"
#include "frame/theme.h"
#include "render/card.h"
#include "render/xcolor.h"
#include "widgets/widget.h"
#include "xlib/vnx.h"

namespace {

// KeyPress, ButtonPress, ButtonRelease, PointerMotion, Exposure, StructureNotify.
constexpr long kEventMask = KeyPressMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            ExposureMask | StructureNotifyMask;
static_assert(kEventMask == 0x2804d, "the window's event mask");

constexpr auto kIdleStep = std::chrono::milliseconds(10);

// The window background: the theme's bg when it can be allocated, else white.
unsigned long background_pixel(Display* display, int screen, const VnTheme* theme) {
  if (theme) {
    XColor colour = xf::xcolor_from_srgb(theme->bg.r, theme->bg.g, theme->bg.b);
    if (XAllocColor(display, VNXDefaultColormap(display, screen), &colour)) return colour.pixel;
  }
  return VNXWhitePixel(display, screen);
}

}  // namespace

bool vn_shell_open(VnShell& shell, const char* title, const VnTheme* theme) {
  shell.display = XOpenDisplay(nullptr);
  g_display = shell.display;
  if (!shell.display) {
    std::fputs("tarnscan: cannot open display\n", stderr);
    return false;
  }
  Display* d = shell.display;
  shell.screen = VNXDefaultScreen(d);
  shell.background = background_pixel(d, shell.screen, theme);
  const unsigned long border = VNXBlackPixel(d, shell.screen);
  shell.geometry =
      vn_window_geometry(VNXDisplayWidth(d, shell.screen), VNXDisplayHeight(d, shell.screen));
  const VnWindowGeometry& geo = shell.geometry;
  shell.window = XCreateSimpleWindow(
      d, VNXRootWindow(d, shell.screen), geo.x, geo.y, static_cast<unsigned>(geo.width),
      static_cast<unsigned>(geo.height), 1, border, shell.background);
  g_window = shell.window;
  g_window_background = shell.background;
  g_vn_window_image = xf::retained_image;
  vn_start_common(d, shell.window);

  XStoreName(d, shell.window, title);
  vn_window_identify(d, shell.window, geo);
  XSelectInput(d, shell.window, kEventMask);
  shell.wm_delete = XInternAtom(d, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(d, shell.window, &shell.wm_delete, 1);
  XMapWindow(d, shell.window);

  shell.gc = VNXDefaultGC(d, shell.screen);
  g_gc = shell.gc;
  return true;
}

bool vn_shell_present(const XExposeEvent& e) {
  XLockDisplay(g_display);  // the copy's record is read by screenshots
  const bool repaired = xf::retained_present(g_display, g_window, e.x, e.y, e.width, e.height);
  XUnlockDisplay(g_display);
  return repaired;
}

void vn_shell_loop(const VnShell& shell, const std::function<bool(const XEvent&)>& handle,
                   const std::function<bool()>& idle) {
  bool polling = static_cast<bool>(idle);
  XEvent event;
  for (;;) {
    // idle() runs before every event too, so that a stream of events cannot starve it.
    while (polling) {
      polling = idle();
      if (!polling || XPending(shell.display) > 0) break;
      std::this_thread::sleep_for(kIdleStep);
    }
    XNextEvent(shell.display, &event);
    if (event.type == ClientMessage &&
        static_cast<Atom>(event.xclient.data.l[0]) == shell.wm_delete)
      return;
    if (!handle(event)) return;
  }
}

void vn_shell_close(VnShell& shell) {
  vn_end_common();
  XCloseDisplay(shell.display);
  shell.display = nullptr;
}
