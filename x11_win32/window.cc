// Windows of the Xlib subset: every window is a hidden top-level overlapped window of
// class "VantleXWin32" with a backing store of its client size. Mapping shows it and
// copies the store; the store follows the client area. Destroyed windows keep entry and
// pixels. Work on a window that another thread owns is handed to that thread.
#include <memory>
#include <utility>
#include <vector>

#include "x11_win32/internal.h"

namespace {

// Work another thread left for a window's owner; run and dropped by window_ops_run.
struct WindowOp {
  HWND hwnd;
  DWORD thread;  // the owner of hwnd
  std::function<void(HWND)> run;
};

std::vector<WindowOp> g_window_ops;  // guarded by g_mu, oldest first

// Outer size of a window whose client area is width x height.
SIZE outer_size(int width, int height) {
  RECT rect = {0, 0, width, height};
  AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// The store of the entry of `hwnd` follows the window's real client area.
void store_follow_client(HWND hwnd) {
  XID id = 0;
  DrawableImpl* d = window_drawable(hwnd, &id);
  RECT rc;
  if (d && GetClientRect(hwnd, &rc))
    window_store_follow(*d, id, int(rc.right - rc.left), int(rc.bottom - rc.top));
}

}  // namespace

// ---- Shared with the other files -----------------------------------------------

DrawableImpl* window_drawable(HWND hwnd, XID* id) {
  *id = static_cast<XID>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  DrawableImpl* d = drawable_find(*id);
  return d && d->hwnd == hwnd ? d : nullptr;
}

void window_run(HWND hwnd, std::function<void(HWND)> op) {
  const DWORD owner = GetWindowThreadProcessId(hwnd, nullptr);
  if (!owner) return;  // no such window any more
  if (owner == GetCurrentThreadId()) {
    op(hwnd);
    return;
  }
  g_window_ops.push_back(WindowOp{hwnd, owner, std::move(op)});
  // NOTE: posting never waits for the owner, so it is safe under g_mu. If the window is
  // gone before the owner sees the message, window_ops_run drops the work later.
  PostMessageW(hwnd, kWindowOpsMessage, 0, 0);
}

void window_ops_run() {
  const DWORD self = GetCurrentThreadId();
  std::vector<WindowOp> mine;
  std::vector<WindowOp> rest;
  for (WindowOp& op : g_window_ops) {
    if (!IsWindow(op.hwnd)) continue;  // destroyed meanwhile: nothing left to do
    (op.thread == self ? mine : rest).push_back(std::move(op));
  }
  g_window_ops = std::move(rest);
  for (WindowOp& op : mine) {
    if (IsWindow(op.hwnd)) op.run(op.hwnd);  // an earlier op may have destroyed it
  }
}

void window_destroy(DrawableImpl& drawable) {
  drawable.mapped = false;
  if (!drawable.hwnd) return;
  HWND hwnd = drawable.hwnd;
  drawable.hwnd = nullptr;  // from here on its messages reach no entry
  window_run(hwnd, [](HWND h) { DestroyWindow(h); });
}

void window_show_store(const DrawableImpl& drawable) {
  if (!drawable.hwnd || !drawable.dc) return;
  HDC screen = GetDC(drawable.hwnd);
  if (!screen) return;
  BitBlt(screen, 0, 0, drawable.width, drawable.height, drawable.dc, 0, 0, SRCCOPY);
  ReleaseDC(drawable.hwnd, screen);
}

void window_store_follow(DrawableImpl& drawable, XID id, int width, int height) {
  if (width <= 0 || height <= 0) return;
  if (width == drawable.width && height == drawable.height) return;
  resize_dib(drawable, width, height);  // on failure the old store stays
  if (!(drawable.event_mask & StructureNotifyMask)) return;
  XEvent ev = {};
  ev.xconfigure.type = ConfigureNotify;
  ev.xconfigure.event = id;
  ev.xconfigure.window = id;
  ev.xconfigure.width = width;
  ev.xconfigure.height = height;
  enqueue(ev);
}

// ---- Xlib calls ------------------------------------------------------------------

// A new hidden window with its store filled with `background`; 0 when the store or the
// Win32 window cannot be created. parent, border_width and border are ignored.
Window XCreateSimpleWindow(Display* display, Window /*parent*/, int x, int y, unsigned int width,
                           unsigned int height, unsigned int /*border_width*/,
                           unsigned long /*border*/, unsigned long background) {
  XLock lock(g_mu);
  if (!display) XOpenDisplay(nullptr);
  auto d = std::make_unique<DrawableImpl>();
  d->is_window = true;
  d->depth = 32;
  d->background = uint32_t(background);
  if (!make_dib(*d, int(width), int(height))) return 0;
  dib_fill(*d, 0, 0, d->width, d->height, d->background);
  SIZE outer = outer_size(d->width, d->height);
  HWND hwnd = CreateWindowExW(0, kWindowClass, L"Vantle", WS_OVERLAPPEDWINDOW, x, y, outer.cx,
                              outer.cy, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!hwnd) {
    dib_free(*d);
    return 0;
  }
  d->hwnd = hwnd;
  XID id = drawable_add(std::move(d));
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(id));
  // NOTE: a WM_SIZE sent from inside CreateWindowExW found no XID to resize yet. When
  // the system clamped the client area at creation, let the store follow it now.
  store_follow_client(hwnd);
  return id;
}

int XDestroyWindow(Display* /*display*/, Window w) {
  XLock lock(g_mu);
  DrawableImpl* d = drawable_find(w);
  if (!d) return 0;
  window_destroy(*d);
  return 1;
}

int XMapWindow(Display* /*display*/, Window w) {
  XLock lock(g_mu);
  DrawableImpl* d = drawable_find_window(w);
  if (!d) return 0;
  d->mapped = true;
  window_run(d->hwnd, [](HWND hwnd) {
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    XID id = 0;
    if (DrawableImpl* shown = window_drawable(hwnd, &id)) window_show_store(*shown);
  });
  return 1;
}

int XUnmapWindow(Display* /*display*/, Window w) {
  XLock lock(g_mu);
  DrawableImpl* d = drawable_find_window(w);
  if (!d) return 0;
  d->mapped = false;
  window_run(d->hwnd, [](HWND hwnd) { ShowWindow(hwnd, SW_HIDE); });
  return 1;
}

int XStoreName(Display* /*display*/, Window w, const char* window_name) {
  XLock lock(g_mu);
  if (DrawableImpl* d = drawable_find_window(w)) {
    window_run(d->hwnd,
               [title = widen(window_name)](HWND hwnd) { SetWindowTextW(hwnd, title.c_str()); });
  }
  return 1;
}

int XSelectInput(Display* /*display*/, Window w, long event_mask) {
  XLock lock(g_mu);
  if (DrawableImpl* d = drawable_find(w)) d->event_mask = uint32_t(event_mask);
  return 1;
}

Status XSetWMProtocols(Display* /*display*/, Window w, Atom* protocols, int count) {
  XLock lock(g_mu);
  DrawableImpl* d = drawable_find(w);
  if (d && protocols && count > 0) d->delete_atom = protocols[0];
  return 1;
}

Status XGetWindowAttributes(Display* /*display*/, Window w, XWindowAttributes* attributes) {
  XLock lock(g_mu);
  DrawableImpl* d = drawable_find(w);
  if (!d || !attributes) return 0;
  *attributes = XWindowAttributes();
  RECT rect;
  if (d->hwnd && GetWindowRect(d->hwnd, &rect)) {
    attributes->x = rect.left;
    attributes->y = rect.top;
  }
  attributes->width = d->width;
  attributes->height = d->height;
  attributes->depth = d->depth;
  attributes->visual = reinterpret_cast<Visual*>(g_display);
  attributes->root = 1;
  attributes->colormap = 1;
  attributes->map_state = d->mapped ? IsViewable : IsUnmapped;
  attributes->all_event_masks = long(d->event_mask);
  attributes->your_event_mask = long(d->event_mask);
  return 1;
}

Status XGetGeometry(Display* /*display*/, Drawable d, Window* root, int* x, int* y,
                    unsigned int* width, unsigned int* height, unsigned int* border_width,
                    unsigned int* depth) {
  XLock lock(g_mu);
  DrawableImpl* impl = drawable_find(d);
  if (!impl) return 0;
  if (root) *root = 1;
  if (x) *x = 0;
  if (y) *y = 0;
  if (width) *width = unsigned(impl->width);
  if (height) *height = unsigned(impl->height);
  if (border_width) *border_width = 0;
  if (depth) *depth = unsigned(impl->depth);
  return 1;
}

// Resizes the outer window for a width x height client area; the backing store then
// follows the client area the system gave, which is wider than asked for below the
// least width of a captioned window.
int XResizeWindow(Display* /*display*/, Window w, unsigned int width, unsigned int height) {
  XLock lock(g_mu);
  DrawableImpl* d = drawable_find_window(w);
  if (!d) return 0;
  SIZE outer = outer_size(int(width), int(height));
  window_run(d->hwnd, [outer](HWND hwnd) {
    SetWindowPos(hwnd, nullptr, 0, 0, outer.cx, outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    store_follow_client(hwnd);
  });
  return 1;
}

int XMoveWindow(Display* /*display*/, Window w, int x, int y) {
  XLock lock(g_mu);
  if (DrawableImpl* d = drawable_find_window(w)) {
    window_run(d->hwnd, [x, y](HWND hwnd) {
      SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    });
  }
  return 1;
}

int XMoveResizeWindow(Display* display, Window w, int x, int y, unsigned int width,
                      unsigned int height) {
  XLock lock(g_mu);
  XMoveWindow(display, w, x, y);
  return XResizeWindow(display, w, width, height);
}

int XRaiseWindow(Display* /*display*/, Window w) {
  XLock lock(g_mu);
  if (DrawableImpl* d = drawable_find_window(w)) {
    window_run(d->hwnd, [](HWND hwnd) {
      SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      SetForegroundWindow(hwnd);
    });
  }
  return 1;
}

int XSetWindowBackground(Display* /*display*/, Window w, unsigned long background_pixel) {
  XLock lock(g_mu);
  if (DrawableImpl* d = drawable_find(w)) d->background = uint32_t(background_pixel);
  return 1;
}
