// Helper program of the window tests: sends a window the client message a window manager
// sends when the user closes it (WM_PROTOCOLS with WM_DELETE_WINDOW), since Xvfb runs no
// window manager. The window is named by its id (decimal or 0x hex) or by its title.
// usage: wm_delete_xlib WINDOW-ID|TITLE [ATOM]   (ATOM replaces WM_DELETE_WINDOW)
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <X11/Xlib.h>

#include "xlib/vnx.h"

namespace {

// The first window under `parent` (depth first) whose name is `title`, or 0.
Window find_by_title(Display* display, Window parent, const char* title) {
  char* name = nullptr;
  if (XFetchName(display, parent, &name) && name) {
    const bool match = std::strcmp(name, title) == 0;
    XFree(name);
    if (match) return parent;
  }
  Window root = 0;
  Window up = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    found = find_by_title(display, children[i], title);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s WINDOW-ID|TITLE [ATOM]\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "cannot open display\n");
    return 1;
  }
  char* end = nullptr;
  Window window = std::strtoul(argv[1], &end, 0);
  if (*argv[1] == '\0' || *end != '\0') {
    window = find_by_title(display, VNXRootWindow(display, VNXDefaultScreen(display)), argv[1]);
  }
  if (!window) {
    std::fprintf(stderr, "no window named %s\n", argv[1]);
    XCloseDisplay(display);
    return 1;
  }
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] =
      static_cast<long>(XInternAtom(display, argc > 2 ? argv[2] : "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return sent ? 0 : 1;
}
