// The display of the Xlib subset: XOpenDisplay builds the one display record, the root
// drawable, the window class and the default GC; XCloseDisplay releases them. Also the
// lock, flushing (backing stores to the screen) and the ten VNX screen functions.
#include <cstddef>
#include <cstdlib>
#include <type_traits>

#include "x11_win32/internal.h"
#include "xlib/vnx.h"

// A Display pointer is handed out as the screen's Visual: the prefixes must agree.
static_assert(std::is_standard_layout<_XDisplay>::value, "display record layout");
static_assert(offsetof(_XDisplay, c_class) == offsetof(Visual, c_class), "visual prefix");
static_assert(offsetof(_XDisplay, map_entries) == offsetof(Visual, map_entries), "visual prefix");

namespace x11w {
std::recursive_mutex g_mu;
Display* g_display = nullptr;
std::map<XID, std::unique_ptr<DrawableImpl>> g_drawables;
XID g_next_drawable = 1;
}  // namespace x11w

namespace {

// Registers "VantleXWin32"; a failure (the class exists already) is ignored.
void window_class_register() {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = wnd_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = nullptr;  // the backing store covers the client area
  wc.lpszClassName = kWindowClass;
  RegisterClassExW(&wc);
}

}  // namespace

// ---- Display ---------------------------------------------------------------------

// Returns the one display, creating it (record, root XID 1, class, default GC) first.
Display* XOpenDisplay(const char* /*display_name*/) {
  XLock lock(g_mu);
  if (g_display) return g_display;
  g_display = new _XDisplay();
  auto root = std::make_unique<DrawableImpl>();
  root->is_root = true;
  root->depth = 32;
  make_dib(*root, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  drawable_add(std::move(root));
  window_class_register();
  g_display->default_gc = XCreateGC(g_display, 1, 0, nullptr);
  return g_display;
}

// Releases drawables (windows destroyed by their owner threads), fonts, GCs and the display with
// its queue. Atoms, font numbering, the event serial and the key text survive.
int XCloseDisplay(Display* /*display*/) {
  XLock lock(g_mu);
  for (auto& entry : g_drawables) {
    window_destroy(*entry.second);
    dib_free(*entry.second);
  }
  g_drawables.clear();
  g_next_drawable = 1;
  fonts_release();
  gcs_release();
  delete g_display;
  g_display = nullptr;
  return 0;
}

Status XInitThreads(void) {
  return 1;
}

int XLockDisplay(Display* /*display*/) {
  g_mu.lock();
  return 0;
}

int XUnlockDisplay(Display* /*display*/) {
  g_mu.unlock();
  return 0;
}

// Copies every mapped window's whole backing store to its client area.
int XFlush(Display* /*display*/) {
  XLock lock(g_mu);
  if (g_display) g_display->request++;
  for (auto& entry : g_drawables) {
    if (entry.second->is_window && entry.second->mapped) window_show_store(*entry.second);
  }
  GdiFlush();
  return 0;
}

// Handles this thread's pending messages, optionally drops the queue, then flushes.
int XSync(Display* display, Bool discard) {
  {
    XLock lock(g_mu);
    pump_messages();
    if (discard && g_display) g_display->queue.clear();
  }
  return XFlush(display);
}

unsigned long XNextRequest(Display* display) {
  if (!display) return 0;
  return ++display->request;
}

Bool XQueryExtension(Display* /*display*/, const char* /*name*/, int* major_opcode,
                     int* first_event, int* first_error) {
  if (major_opcode) *major_opcode = 0;
  if (first_event) *first_event = 0;
  if (first_error) *first_error = 0;
  return False;
}

int XFree(void* data) {
  std::free(data);
  return 1;
}

// ---- Screen functions ------------------------------------------------------------

int VNXDefaultScreen(Display* /*display*/) {
  return 0;
}

Window VNXRootWindow(Display* /*display*/, int /*screen*/) {
  return 1;
}

unsigned long VNXBlackPixel(Display* /*display*/, int /*screen*/) {
  return 0;
}

unsigned long VNXWhitePixel(Display* /*display*/, int /*screen*/) {
  return 0xffffff;
}

int VNXDefaultDepth(Display* /*display*/, int /*screen*/) {
  return 32;
}

Visual* VNXDefaultVisual(Display* display, int /*screen*/) {
  return reinterpret_cast<Visual*>(display);
}

GC VNXDefaultGC(Display* display, int /*screen*/) {
  return display ? display->default_gc : nullptr;
}

Colormap VNXDefaultColormap(Display* /*display*/, int /*screen*/) {
  return 1;
}

int VNXDisplayWidth(Display* /*display*/, int /*screen*/) {
  return GetSystemMetrics(SM_CXSCREEN);
}

int VNXDisplayHeight(Display* /*display*/, int /*screen*/) {
  return GetSystemMetrics(SM_CYSCREEN);
}
