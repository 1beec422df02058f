// Private map of the Xlib subset's shared state. Every file of x11_win32/ includes this:
// the lock g_mu, the one display, the drawable table (live drawables by XID), graphics
// contexts, fonts, atoms and the event serial, plus the helpers the files share
// (backing stores in drawable.cc, GC application in gc.cc, the queue in event.cc).
#pragma once

#include "platform/win32.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// The display record. Its first seven members are the screen's one Visual, so a
// Display pointer doubles as the Visual pointer (VNXDefaultVisual).
struct _XDisplay {
  VisualID visualid = 0x21;
  int c_class = TrueColor;
  unsigned long red_mask = 0xff0000;
  unsigned long green_mask = 0xff00;
  unsigned long blue_mask = 0xff;
  int bits_per_rgb = 8;
  int map_entries = 256;
  GC default_gc = nullptr;
  unsigned long request = 0;  // request counter (XFlush, XNextRequest)
  std::deque<XEvent> queue;   // pending events, oldest first
};

// One drawable: the root, a window or a pixmap, with its 32-bit backing store.
// Pixels are 0x00RRGGBB, top row first, `width` pixels per row without padding.
struct DrawableImpl {
  bool is_window = false;
  bool is_root = false;
  HWND hwnd = nullptr;       // top-level window; null for root, pixmaps, destroyed
  HDC dc = nullptr;          // memory DC holding `bitmap`; null once freed
  HBITMAP bitmap = nullptr;  // the DIB section
  uint32_t* bits = nullptr;  // first pixel of the top row
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;
  uint32_t background = 0;  // window background pixel
  uint32_t event_mask = 0;  // from XSelectInput
  Atom delete_atom = 0;     // first atom of XSetWMProtocols
  bool mapped = false;
};

// A graphics context; GC is a pointer to one, owned by g_gcs.
struct _XGC {
  unsigned long foreground = 0;
  unsigned long background = 0xffffff;
  int line_width = 1;
  int line_style = LineSolid;
  int cap_style = CapButt;
  int join_style = JoinMiter;
  int function = GXcopy;
  int arc_mode = ArcPieSlice;
  Font font = 0;
  Pixmap clip_mask = None;
  int clip_x_origin = 0;
  int clip_y_origin = 0;
  std::vector<XRectangle> clip_rects;
  bool use_clip_rects = false;
};

// A loaded font: the Win32 font and the structure handed to the caller, both owned
// by g_fonts.
struct FontImpl {
  HFONT hfont = nullptr;
  XFontStruct* info = nullptr;
};

// The GDI state of one drawing call, built by apply_gc and undone by the destructor,
// so that no pen, brush or region outlives the call.
class Applied {
 public:
  Applied(DrawableImpl& drawable, const _XGC& gc, bool outline);
  ~Applied();
  Applied(const Applied&) = delete;
  Applied& operator=(const Applied&) = delete;

  HPEN pen = nullptr;
  HBRUSH brush = nullptr;  // created brush, or the stock null brush
  HRGN region = nullptr;
  HGDIOBJ old_pen = nullptr;
  HGDIOBJ old_brush = nullptr;
  HGDIOBJ old_font = nullptr;  // null when the GC's font was not selected
  int old_rop = 0;
  HDC dc = nullptr;

 private:
  bool own_brush_ = false;  // false for the stock null brush
  // The drawable when the mix mode sets or inverts all 32 bits of what it paints (GDI's
  // R2_WHITE and R2_NOT), whose top byte the destructor clears again; else null.
  DrawableImpl* pad_fix_ = nullptr;
};

// Builds the DC state of one call on `drawable` from `gc`; outline selects the null
// brush, otherwise the foreground brush. The state is undone when the result dies.
inline Applied apply_gc(DrawableImpl& drawable, const _XGC& gc, bool outline) {
  return Applied(drawable, gc, outline);
}

// The drawable and GC a drawing call works on, both resolved and usable.
struct DrawTarget {
  DrawableImpl* drawable = nullptr;
  _XGC* gc = nullptr;
};

using XLock = std::lock_guard<std::recursive_mutex>;

inline constexpr wchar_t kWindowClass[] = L"VantleXWin32";

// ---- Process-wide state (display.cc unless noted) --------------------------------
// In the layer's own namespace: the program links these files with code that has
// globals of the same names (the widgets' g_display).
namespace x11w {
extern std::recursive_mutex g_mu;
extern Display* g_display;
// Every live drawable by XID: the root is 1, and each new one takes the next number, which
// is not reused while the display is open. A freed pixmap leaves the table.
extern std::map<XID, std::unique_ptr<DrawableImpl>> g_drawables;
extern XID g_next_drawable;
extern std::vector<std::unique_ptr<_XGC>> g_gcs;  // gc.cc
extern std::map<Font, FontImpl> g_fonts;          // font.cc
extern Font g_next_font;                          // font.cc
extern std::map<std::string, Atom> g_atoms;       // atom.cc
extern std::map<Atom, std::string> g_atom_names;  // atom.cc
extern Atom g_next_atom;                          // atom.cc
extern unsigned long g_serial;                    // event.cc
}  // namespace x11w
using x11w::g_atom_names;
using x11w::g_atoms;
using x11w::g_display;
using x11w::g_drawables;
using x11w::g_fonts;
using x11w::g_gcs;
using x11w::g_mu;
using x11w::g_next_atom;
using x11w::g_next_drawable;
using x11w::g_next_font;
using x11w::g_serial;

// ---- Drawables (drawable.cc) -----------------------------------------------------
// The entry named by `id`, or null for 0, freed pixmaps and ids never handed out.
DrawableImpl* drawable_find(XID id);
// The entry when it has a window handle, else null.
DrawableImpl* drawable_find_window(XID id);
// Adds an entry under the next unused XID and returns that XID.
XID drawable_add(std::unique_ptr<DrawableImpl> drawable);
// Gives `drawable` a new zeroed backing store; false (and nothing kept) on failure.
bool make_dib(DrawableImpl& drawable, int width, int height);
// Replaces the store by one of the new size, keeping the overlap; new area background.
void resize_dib(DrawableImpl& drawable, int width, int height);
// Deletes the DC and bitmap and zeroes the store members; safe on a half-built entry.
void dib_free(DrawableImpl& drawable);
// Sets every pixel of the rectangle, already clipped to the store, to `pixel`.
void dib_fill(DrawableImpl& drawable, int x0, int y0, int x1, int y1, uint32_t pixel);
// Text up to its first NUL, UTF-8 to UTF-16 through platform's win32_widen (invalid
// bytes become U+FFFD); empty for null text or when memory runs out.
inline std::wstring widen(const char* text) {
  std::wstring out;
  if (text && !win32_widen(text, std::strlen(text), out)) out.clear();
  return out;
}

// ---- Windows (window.cc) ---------------------------------------------------------
// A Win32 window belongs to the thread that created it: only that thread may destroy
// it, and a call that sends it a message from another thread waits for that thread. The
// layer never waits so while it holds g_mu: window_run hands such work to the owner.

// The entry whose window `hwnd` is, with its XID, or null: for messages that arrive
// before the XID is stored, and for a window that no entry holds any more (destroyed,
// or left over from a closed display whose XID a new window took).
DrawableImpl* window_drawable(HWND hwnd, XID* id);
// Runs op(hwnd) on the thread that owns `hwnd`: at once when that is the calling thread,
// otherwise from the owner's next message pump (the call returns without waiting).
// Called with g_mu held; the op runs with g_mu held too.
void window_run(HWND hwnd, std::function<void(HWND)> op);
// Runs what other threads handed to the calling thread's windows (the window procedure,
// on kWindowOpsMessage). Called with g_mu held.
void window_ops_run();
// Takes the entry's Win32 window away from it and destroys that window on its owner
// thread; the entry keeps its store. Does nothing for an entry without a window.
void window_destroy(DrawableImpl& drawable);
// Copies the whole backing store of a window entry to its client area.
void window_show_store(const DrawableImpl& drawable);
// Lets the store follow a client area of width x height (ignored when either is 0, as
// for a minimised window); with StructureNotifyMask a change queues ConfigureNotify.
void window_store_follow(DrawableImpl& drawable, XID id, int width, int height);

// Posted to a window of the layer when another thread left work for its owner.
inline constexpr UINT kWindowOpsMessage = WM_APP + 0x5a;

// ---- Graphics contexts (gc.cc) ---------------------------------------------------
// Resolves the drawable (valid, with a DC) and the GC (null means the default GC).
bool draw_target(Drawable d, GC gc, DrawTarget* out);
// One drawing call: under the lock, resolves drawable and GC, applies the GC (outline
// or filled) and runs paint(dc, gc); 0 when nothing can be drawn, else 1.
template <typename Paint>
int draw_with(Drawable d, GC gc, bool outline, Paint paint) {
  XLock lock(g_mu);
  DrawTarget t;
  if (!draw_target(d, gc, &t)) return 0;
  Applied applied = apply_gc(*t.drawable, *t.gc, outline);
  paint(applied.dc, *t.gc);
  return 1;
}
// A pixel 0x00RRGGBB as a GDI colour reference 0x00BBGGRR.
COLORREF pixel_colorref(unsigned long pixel);
// Releases every GC (XCloseDisplay).
void gcs_release();

// ---- Drawing (draw.cc) ----------------------------------------------------------
// Start and end points of an X arc for GDI's counter-clockwise arc functions.
void arc_points(int x, int y, int width, int height, int angle1, int angle2, POINT* start,
                POINT* end);

// ---- Fonts (font.cc) -------------------------------------------------------------
// Deletes every Win32 font and XFontStruct and empties g_fonts (XCloseDisplay).
void fonts_release();

// ---- Events (event.cc) -----------------------------------------------------------
// Stamps serial, send_event and display, then appends to the display's queue.
// Called with g_mu held; dropped (serial still used) when no display is open.
void enqueue(XEvent event);
// Drains the calling thread's Win32 message queue; called with g_mu held.
void pump_messages();
LRESULT CALLBACK wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// ---- Test access -----------------------------------------------------------------
// The backing-store pixel at (x, y) of drawable `d`, or 0xffffffff when there is none.
uint32_t x11_test_pixel(Drawable d, int x, int y);
