// Windows of the Xlib subset: every window is a hidden top-level overlapped window of
// class "VantleXWin32" with a backing store of its client size. Mapping shows it and
// copies the store; resizing resizes both. Destroyed windows keep entry and pixels.
#include <algorithm>

#include "x11_win32/internal.h"

namespace {

// Outer size of a window whose client area is width x height.
SIZE outer_size(int width, int height) {
  RECT rect = {0, 0, width, height};
  AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

void store_copy_to_screen(DrawableImpl& d) {
  if (!d.dc) return;
  HDC screen = GetDC(d.hwnd);
  if (!screen) return;
  BitBlt(screen, 0, 0, d.width, d.height, d.dc, 0, 0, SRCCOPY);
  ReleaseDC(d.hwnd, screen);
}

}  // namespace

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
  RECT rc;
  DrawableImpl* made = drawable_find(id);
  if (made && GetClientRect(hwnd, &rc)) {
    const int cw = int(rc.right - rc.left), ch = int(rc.bottom - rc.top);
    if (cw > 0 && ch > 0 && (cw != made->width || ch != made->height)) resize_dib(*made, cw, ch);
  }
  return id;
}

int XDestroyWindow(Display* /*display*/, Window w) {
  XLock lock(g_mu);
  DrawableImpl* d = drawable_find(w);
  if (!d) return 0;
  d->mapped = false;
  if (d->hwnd) {
    HWND hwnd = d->hwnd;
    d->hwnd = nullptr;
    DestroyWindow(hwnd);
  }
  return 1;
}

int XMapWindow(Display* /*display*/, Window w) {
  XLock lock(g_mu);
  DrawableImpl* d = drawable_find_window(w);
  if (!d) return 0;
  d->mapped = true;
  ShowWindow(d->hwnd, SW_SHOW);
  UpdateWindow(d->hwnd);
  store_copy_to_screen(*d);
  return 1;
}

int XUnmapWindow(Display* /*display*/, Window w) {
  XLock lock(g_mu);
  DrawableImpl* d = drawable_find_window(w);
  if (!d) return 0;
  d->mapped = false;
  ShowWindow(d->hwnd, SW_HIDE);
  return 1;
}

int XStoreName(Display* /*display*/, Window w, const char* window_name) {
  XLock lock(g_mu);
  if (DrawableImpl* d = drawable_find_window(w))
    SetWindowTextW(d->hwnd, widen(window_name).c_str());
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

void XSetWMNormalHints(Display* /*display*/, Window /*w*/, XSizeHints* /*hints*/) {}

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

// Resizes the outer window for a width x height client area, then the backing store.
int XResizeWindow(Display* /*display*/, Window w, unsigned int width, unsigned int height) {
  XLock lock(g_mu);
  DrawableImpl* d = drawable_find_window(w);
  if (!d) return 0;
  SIZE outer = outer_size(int(width), int(height));
  SetWindowPos(d->hwnd, nullptr, 0, 0, outer.cx, outer.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  resize_dib(*d, int(width), int(height));
  return 1;
}

int XMoveWindow(Display* /*display*/, Window w, int x, int y) {
  XLock lock(g_mu);
  if (DrawableImpl* d = drawable_find_window(w))
    SetWindowPos(d->hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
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
    SetWindowPos(d->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(d->hwnd);
  }
  return 1;
}

int XSetWindowBackground(Display* /*display*/, Window w, unsigned long background_pixel) {
  XLock lock(g_mu);
  if (DrawableImpl* d = drawable_find(w)) d->background = uint32_t(background_pixel);
  return 1;
}
