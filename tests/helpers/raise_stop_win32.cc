// Helper program for the stop-path tests on Windows, where no other process can send
// SIGTERM: a plain window with the frame services started as the GUI starts them, which
// raises the signal in itself once the log has had time for its first rows.
// usage: TARNSCAN_STOP_SIGNAL=<number, default SIGTERM> raise_stop_win32 [common options...]
#include "platform/win32.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <X11/Xlib.h>

#include "frame/companion.h"
#include "frame/csv_log.h"
#include "frame/options.h"
#include "xlib/vnx.h"

namespace {

// Handles the window's messages for `ms` milliseconds.
void pump_for(Display* display, DWORD ms) {
  DWORD start = GetTickCount();
  while (GetTickCount() - start < ms) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
    }
    Sleep(10);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* sig_text = std::getenv("TARNSCAN_STOP_SIGNAL");
  int sig = sig_text ? std::atoi(sig_text) : SIGTERM;
  if (vn_options_parse(argc, argv, "tarnscan", "1.0.0", nullptr, {}, kVnLogFields, g_opts) != 0)
    return 2;

  XInitThreads();
  Display* display = XOpenDisplay(nullptr);
  int screen = VNXDefaultScreen(display);
  Window window =
      XCreateSimpleWindow(display, VNXRootWindow(display, screen), 0, 0, 160, 100, 0, 0, 0x336699);
  vn_start_common(display, window);
  XSelectInput(display, window, ExposureMask);
  XMapWindow(display, window);
  XFlush(display);
  pump_for(display, 1500);
  std::raise(sig);
  pump_for(display, 10000);  // the companion thread ends the process before this
  std::fprintf(stderr, "still running 10 s after signal %d\n", sig);
  return 3;
}
