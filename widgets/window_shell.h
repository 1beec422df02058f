// The shell every window of a Vantle application runs in: the display opened, one
// top-level window created, identified to the window manager and mapped, the frame's
// companion services (--screenshot, --logging) started, and the event loop that ends on
// the window manager's close request and repairs exposures from the retained copy.
// gui_main (widgets/window.h) and the age map (app/map_window.h) are its users.
#pragma once

#include <functional>

#include <X11/Xlib.h>

#include "widgets/window.h"

struct VnTheme;

struct VnShell {
  Display* display = nullptr;
  Window window = 0;
  int screen = 0;
  GC gc = nullptr;
  Atom wm_delete = 0;  // the WM_DELETE_WINDOW protocol's atom
  VnWindowGeometry geometry;
  unsigned long background = 0;  // the theme's bg, or white
};

// Opens the display and creates, names, identifies and maps the window of `title`
// (geometry from g_opts, background from `theme`), with the event mask every Vantle
// window selects; g_display, g_window, g_gc and g_window_background are set. The
// companion services (frame/companion.h: nothing without --logging and --screenshot)
// start before the window is named. false after "tarnscan: cannot open display" on
// standard error.
bool vn_shell_open(VnShell& shell, const char* title, const VnTheme* theme);

// Repairs an exposed rectangle from the retained copy (under the display lock, which a
// screenshot also takes); false when the caller must repaint.
bool vn_shell_present(const XExposeEvent& e);

// Runs the event loop until the close request arrives or `handle` returns false. With
// `idle`, the loop polls meanwhile: idle() runs about every 10 ms while no event waits,
// until it returns false; then the loop waits for events only.
void vn_shell_loop(const VnShell& shell, const std::function<bool(const XEvent&)>& handle,
                   const std::function<bool()>& idle = {});

// Ends the run's services (a screenshot under way is finished first, which ends the
// process) and closes the display.
void vn_shell_close(VnShell& shell);
