// The event side of the Xlib subset: the display's queue (enqueue), the Win32 message
// pump, and the window procedure that turns the messages of our windows into XEvents.
// Only painting, sizing and the close request are translated so far.
#include <algorithm>

#include "x11_win32/internal.h"

unsigned long g_serial = 0;

namespace {

// The drawable whose XID is in the window's user data, or null (for messages sent
// during CreateWindowExW, before the XID is stored).
DrawableImpl* window_drawable(HWND window, XID* id) {
  *id = static_cast<XID>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return drawable_find(*id);
}

void queue_close_request(XID id, DrawableImpl* d) {
  XEvent ev = {};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = id;
  ev.xclient.message_type = XInternAtom(g_display, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = long(
      d && d->delete_atom ? d->delete_atom : XInternAtom(g_display, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = long(GetTickCount());
  enqueue(ev);
}

}  // namespace

void enqueue(XEvent event) {
  event.xany.serial = ++g_serial;
  event.xany.send_event = False;
  event.xany.display = g_display;
  if (g_display) g_display->queue.push_back(event);
}

void pump_messages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      XEvent ev = {};
      ev.xclient.type = ClientMessage;
      ev.xclient.window = 0;
      ev.xclient.message_type = XInternAtom(g_display, "WM_PROTOCOLS", False);
      ev.xclient.format = 32;
      ev.xclient.data.l[0] = long(XInternAtom(g_display, "WM_DELETE_WINDOW", False));
      enqueue(ev);
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

LRESULT CALLBACK wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  XID id = 0;
  DrawableImpl* d = window_drawable(window, &id);
  switch (message) {
    case WM_DESTROY:
      return 0;
    case WM_SIZE: {
      int width = LOWORD(lparam);
      int height = HIWORD(lparam);
      if (!d || width == 0 || height == 0) return 0;
      if (width == d->width && height == d->height) return 0;
      resize_dib(*d, width, height);
      if (d->event_mask & StructureNotifyMask) {
        XEvent ev = {};
        ev.xconfigure.type = ConfigureNotify;
        ev.xconfigure.event = id;
        ev.xconfigure.window = id;
        ev.xconfigure.width = width;
        ev.xconfigure.height = height;
        enqueue(ev);
      }
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC paint = BeginPaint(window, &ps);
      if (d && d->dc) BitBlt(paint, 0, 0, d->width, d->height, d->dc, 0, 0, SRCCOPY);
      EndPaint(window, &ps);
      if (d && (d->event_mask & ExposureMask)) {
        XEvent ev = {};
        ev.xexpose.type = Expose;
        ev.xexpose.window = id;
        ev.xexpose.x = ps.rcPaint.left;
        ev.xexpose.y = ps.rcPaint.top;
        ev.xexpose.width = std::max(0L, ps.rcPaint.right - ps.rcPaint.left);
        ev.xexpose.height = std::max(0L, ps.rcPaint.bottom - ps.rcPaint.top);
        enqueue(ev);
      }
      return 0;
    }
    case WM_CLOSE:
      queue_close_request(id, d);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}
