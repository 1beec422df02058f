// Helper program for the companion-thread tests: a plain window named "companion" of one
// colour, with the frame services started exactly as the GUI starts them. Builds on both
// platforms (on Windows over the project's Xlib subset).
// usage: companion_window_xlib RRGGBB [common options...]
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <X11/Xlib.h>

#include "frame/companion.h"
#include "frame/csv_log.h"
#include "frame/options.h"
#include "xlib/vnx.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s RRGGBB [common options...]\n", argv[0]);
    return 2;
  }
  unsigned long colour = std::strtoul(argv[1], nullptr, 16);
  std::vector<char*> args = {argv[0]};
  args.insert(args.end(), argv + 2, argv + argc);
  args.push_back(nullptr);
  int rc = vn_options_parse(argc - 1, args.data(), "tarnscan", "1.0.0", nullptr, {}, kVnLogFields,
                            g_opts);
  if (rc != 0) return rc == 1 ? 0 : 2;

  XInitThreads();
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "cannot open display\n");
    return 1;
  }
  int screen = VNXDefaultScreen(display);
  Window window =
      XCreateSimpleWindow(display, VNXRootWindow(display, screen), 0, 0, 160, 100, 0, 0, colour);
  XStoreName(display, window, "companion");
  vn_start_common(display, window);
  XSelectInput(display, window, ExposureMask);
  XMapWindow(display, window);
  XFlush(display);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
  }
}
