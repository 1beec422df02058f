// The event side of the Xlib subset: the display's queue (enqueue), the Win32 message
// pump, the window procedure that turns the messages of our windows into XEvents
// (painting, sizing, the close request, keys, the pointer and its buttons, the wheel),
// and the Xlib calls that read the queue.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "x11_win32/internal.h"
#include "x11_win32/keysym_table.h"

namespace x11w {
unsigned long g_serial = 0;
}  // namespace x11w

namespace {

// One wheel notch; larger deltas give one button pair per whole notch.
constexpr int kWheelDelta = 120;

// The event mask each queued type is matched by in XCheckMaskEvent; 0 for no mask.
long type_mask(int type) {
  switch (type) {
    case KeyPress:
      return KeyPressMask;
    case KeyRelease:
      return KeyReleaseMask;
    case ButtonPress:
      return ButtonPressMask;
    case ButtonRelease:
      return ButtonReleaseMask;
    case MotionNotify:
      return PointerMotionMask;
    case Expose:
      return ExposureMask;
    case ConfigureNotify:
      return StructureNotifyMask;
    default:
      return 0;
  }
}

// The X state mask from the keyboard and button states of the current message.
unsigned state_mask() {
  auto down = [](int vk) { return (GetKeyState(vk) & 0x8000) != 0; };
  unsigned state = 0;
  if (down(VK_SHIFT)) state |= ShiftMask;
  if (GetKeyState(VK_CAPITAL) & 1) state |= LockMask;
  if (down(VK_CONTROL)) state |= ControlMask;
  if (down(VK_MENU)) state |= Mod1Mask;
  if (down(VK_LBUTTON)) state |= Button1Mask;
  if (down(VK_MBUTTON)) state |= Button2Mask;
  if (down(VK_RBUTTON)) state |= Button3Mask;
  return state;
}

// A close request: WM_PROTOCOLS carrying `atom` (the window's own delete atom, or 0
// for the interned "WM_DELETE_WINDOW") and `time`.
void queue_close_request(XID id, Atom atom, Time time) {
  XEvent ev = {};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = id;
  ev.xclient.message_type = XInternAtom(g_display, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = long(atom ? atom : XInternAtom(g_display, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = long(time);
  enqueue(ev);
}

// The members that key, button and motion events share, at handling time.
template <typename Event>
void pointer_common(Event& ev, int type, XID id, int x, int y) {
  ev.type = type;
  ev.window = id;
  ev.root = 1;
  ev.time = Time(GetTickCount());
  ev.x = x;
  ev.y = y;
  ev.state = state_mask();
  ev.same_screen = True;
}

// The signed client point of a pointer message and the same point on the screen.
POINT client_point(LPARAM lparam) {
  return POINT{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
}

void queue_motion(HWND window, XID id, LPARAM lparam) {
  POINT p = client_point(lparam), screen = p;
  ClientToScreen(window, &screen);
  XEvent ev = {};
  pointer_common(ev.xmotion, MotionNotify, id, p.x, p.y);
  ev.xmotion.x_root = screen.x;
  ev.xmotion.y_root = screen.y;
  enqueue(ev);
}

void queue_button(int type, unsigned button, XID id, POINT p, POINT root) {
  XEvent ev = {};
  pointer_common(ev.xbutton, type, id, p.x, p.y);
  ev.xbutton.x_root = root.x;
  ev.xbutton.y_root = root.y;
  ev.xbutton.button = button;
  enqueue(ev);
}

// A press takes the mouse capture so that drags outside the window keep reporting.
void queue_button_press(HWND window, XID id, unsigned button, LPARAM lparam) {
  SetCapture(window);
  POINT p = client_point(lparam), screen = p;
  ClientToScreen(window, &screen);
  queue_button(ButtonPress, button, id, p, screen);
}

// The release that leaves no button down gives the capture back.
void queue_button_release(HWND window, XID id, unsigned button, WPARAM wparam, LPARAM lparam) {
  if (!(wparam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) ReleaseCapture();
  POINT p = client_point(lparam), screen = p;
  ClientToScreen(window, &screen);
  queue_button(ButtonRelease, button, id, p, screen);
}

// Each whole notch (one for less than two) is a press and release of button 4 (away
// from the user) or 5. The message carries a screen point.
void queue_wheel(HWND window, XID id, WPARAM wparam, LPARAM lparam) {
  int delta = static_cast<short>(HIWORD(wparam));
  int d = std::abs(delta);
  int steps = d > 2 * kWheelDelta - 1 ? d / kWheelDelta : 1;
  unsigned button = delta > 0 ? Button4 : Button5;
  POINT p = client_point(lparam);
  ScreenToClient(window, &p);
  for (int i = 0; i < steps; i++) {
    queue_button(ButtonPress, button, id, p, POINT{0, 0});
    queue_button(ButtonRelease, button, id, p, POINT{0, 0});
  }
}

// A mapped key queues its event and records keysym and (for a press) text under the
// event's serial; false for keys the layer does not map.
bool queue_key(HWND window, XID id, bool press, WPARAM wparam, LPARAM lparam) {
  KeySym keysym = NoSymbol;
  std::string text;
  if (!key_translate(unsigned(wparam), uint32_t(lparam), &keysym, press ? &text : nullptr))
    return false;
  POINT p = {0, 0};
  GetCursorPos(&p);
  ScreenToClient(window, &p);
  XEvent ev = {};
  pointer_common(ev.xkey, press ? KeyPress : KeyRelease, id, p.x, p.y);
  ev.xkey.keycode = unsigned(wparam);
  enqueue(ev);
  key_text_record(uint32_t(g_serial), keysym, press ? &text : nullptr);
  return true;
}

// Repaints the client area from the store, then reports the painted rectangle.
void paint(HWND window, XID id, const DrawableImpl* d) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  if (d && d->dc) BitBlt(dc, 0, 0, d->width, d->height, d->dc, 0, 0, SRCCOPY);
  EndPaint(window, &ps);
  if (!d || !(d->event_mask & ExposureMask)) return;
  XEvent ev = {};
  ev.xexpose.type = Expose;
  ev.xexpose.window = id;
  ev.xexpose.x = ps.rcPaint.left;
  ev.xexpose.y = ps.rcPaint.top;
  ev.xexpose.width = std::max(0L, ps.rcPaint.right - ps.rcPaint.left);
  ev.xexpose.height = std::max(0L, ps.rcPaint.bottom - ps.rcPaint.top);
  enqueue(ev);
}

// Takes the oldest queued event that `match` accepts, after pumping; called with g_mu
// held. False when there is none (or no display).
template <typename Match>
bool take_event(XEvent* event_return, Match match) {
  pump_messages();
  if (!g_display) return false;
  auto& queue = g_display->queue;
  auto it = std::find_if(queue.begin(), queue.end(), match);
  if (it == queue.end()) return false;
  if (it->type == KeyPress || it->type == KeyRelease) key_text_handed(uint32_t(it->xany.serial));
  if (event_return) *event_return = *it;
  queue.erase(it);
  return true;
}

template <typename Match>
Bool check_event(XEvent* event_return, Match match) {
  XLock lock(g_mu);
  return take_event(event_return, match) ? True : False;
}

// Repeats take_event, sleeping in WaitMessage without the lock until a message comes.
template <typename Match>
void wait_event(XEvent* event_return, Match match) {
  for (;;) {
    {
      XLock lock(g_mu);
      if (take_event(event_return, match)) return;
    }
    WaitMessage();
  }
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
      queue_close_request(0, 0, 0);  // the thread was told to quit: window 0, no time
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

namespace {

// Handles the messages the layer turns into events (and its own kWindowOpsMessage);
// true when handled, which answers 0, false for DefWindowProcW. Called with g_mu held.
bool message_handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  XID id = 0;
  DrawableImpl* d = window_drawable(window, &id);
  switch (message) {
    case WM_DESTROY:
      return true;
    case WM_SIZE:
      if (d) window_store_follow(*d, id, LOWORD(lparam), HIWORD(lparam));
      return true;
    case WM_PAINT:
      paint(window, id, d);
      return true;
    case WM_CLOSE:
      queue_close_request(id, d ? d->delete_atom : 0, Time(GetTickCount()));
      return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return queue_key(window, id, message == WM_KEYDOWN || message == WM_SYSKEYDOWN, wparam,
                       lparam);
    case WM_MOUSEMOVE:
      queue_motion(window, id, lparam);
      return true;
    case WM_LBUTTONDOWN:
      queue_button_press(window, id, Button1, lparam);
      return true;
    case WM_MBUTTONDOWN:
      queue_button_press(window, id, Button2, lparam);
      return true;
    case WM_RBUTTONDOWN:
      queue_button_press(window, id, Button3, lparam);
      return true;
    case WM_LBUTTONUP:
      queue_button_release(window, id, Button1, wparam, lparam);
      return true;
    case WM_MBUTTONUP:
      queue_button_release(window, id, Button2, wparam, lparam);
      return true;
    case WM_RBUTTONUP:
      queue_button_release(window, id, Button3, wparam, lparam);
      return true;
    case WM_MOUSEWHEEL:
      queue_wheel(window, id, wparam, lparam);
      return true;
    case kWindowOpsMessage:
      window_ops_run();
      return true;
    default:  // double clicks included: the second press gives no event
      return false;
  }
}

}  // namespace

// NOTE: besides the layer's own calls, Windows runs the procedure from inside waits
// such as XNextEvent's WaitMessage (an outside resize, for one), when this thread does
// not hold g_mu. So it takes the lock for what it changes, and gives it up before
// DefWindowProcW. It never waits for another thread while holding it.
LRESULT CALLBACK wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  {
    XLock lock(g_mu);
    if (message_handle(window, message, wparam, lparam)) return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// ---- Xlib calls -------------------------------------------------------------------

// Waits in WaitMessage with the lock released, so other threads can use the display.
int XNextEvent(Display* /*display*/, XEvent* event_return) {
  wait_event(event_return, [](const XEvent&) { return true; });
  return 0;
}

// The oldest event of window w whose type is matched by event_mask, waiting as
// XNextEvent does; the other events keep their order.
int XWindowEvent(Display* /*display*/, Window w, long event_mask, XEvent* event_return) {
  wait_event(event_return, [w, event_mask](const XEvent& e) {
    return e.xany.window == w && (type_mask(e.type) & event_mask) != 0;
  });
  return 0;
}

int XPending(Display* /*display*/) {
  XLock lock(g_mu);
  pump_messages();
  return g_display ? int(g_display->queue.size()) : 0;
}

int XPeekEvent(Display* display, XEvent* event_return) {
  XEvent event;
  XNextEvent(display, &event);
  XLock lock(g_mu);
  if (g_display) g_display->queue.push_front(event);
  if (event_return) *event_return = event;
  return 0;
}

Bool XCheckTypedEvent(Display* /*display*/, int event_type, XEvent* event_return) {
  return check_event(event_return, [event_type](const XEvent& e) { return e.type == event_type; });
}

Bool XCheckMaskEvent(Display* /*display*/, long event_mask, XEvent* event_return) {
  return check_event(event_return, [event_mask](const XEvent& e) {
    return (type_mask(e.type) & event_mask) != 0;
  });
}
