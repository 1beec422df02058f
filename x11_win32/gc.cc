// Graphics contexts: the _XGC records in g_gcs, their setters, and apply_gc, which turns
// one GC into the pen, brush, font, clip region and mix mode of a single drawing call
// (the Applied guard undoes all of it when the call ends).
#include <algorithm>

#include "x11_win32/internal.h"

namespace x11w {
// Each GC handle is the raw address of a record owned here. The unique_ptr keeps that address
// stable while the vector grows, so handles last until XFreeGC or gcs_release. Setters only store
// values under g_mu and touch no device context. A drawing call resolves its drawable and GC
// through draw_target. Applied then builds and selects the GDI objects from the stored values, and
// its destructor restores the DC.
std::vector<std::unique_ptr<_XGC>> g_gcs;
}  // namespace x11w

namespace {

// Both dash styles give the same pen; any other value, known or not, draws solid.
DWORD pen_style(const _XGC& gc) {
  return gc.line_style == LineOnOffDash || gc.line_style == LineDoubleDash ? PS_DASH : PS_SOLID;
}

DWORD pen_cap(const _XGC& gc) {
  if (gc.cap_style == CapRound) return PS_ENDCAP_ROUND;
  if (gc.cap_style == CapProjecting) return PS_ENDCAP_SQUARE;
  return PS_ENDCAP_FLAT;  // CapButt, CapNotLast
}

DWORD pen_join(const _XGC& gc) {
  if (gc.join_style == JoinRound) return PS_JOIN_ROUND;
  if (gc.join_style == JoinBevel) return PS_JOIN_BEVEL;
  return PS_JOIN_MITER;
}

HPEN pen_create(const _XGC& gc) {
  DWORD style = pen_style(gc), cap = pen_cap(gc), join = pen_join(gc);
  // Width 0, X's thin line, and negative values become 1 pixel.
  int width = gc.line_width <= 1 ? 1 : gc.line_width;
  COLORREF colour = pixel_colorref(gc.foreground);
  // CreatePen takes no cap or join, so it serves only the plain case, such as line_width 0 with
  // CapButt and JoinMiter.
  if (join == PS_JOIN_MITER && cap == PS_ENDCAP_FLAT && style == PS_SOLID && width == 1)
    return CreatePen(PS_SOLID, 1, colour);
  LOGBRUSH brush = {BS_SOLID, colour, 0};
  // Caps and joins need a geometric pen. If it cannot be made, the fallback keeps width and colour
  // but drops dashes, cap and join.
  HPEN pen = ExtCreatePen(PS_GEOMETRIC | style | cap | join, DWORD(width), &brush, 0, nullptr);
  return pen ? pen : CreatePen(PS_SOLID, width, colour);
}

// x1 and y1 are exclusive. CombineRgn copies the rectangle into the existing region, so the
// temporary part is deleted at once.
void region_add(HRGN* region, int x0, int y0, int x1, int y1) {
  HRGN part = CreateRectRgn(x0, y0, x1, y1);
  CombineRgn(*region, *region, part, RGN_OR);
  DeleteObject(part);
}

// The clip region of a GC, or null for no clipping. A mask becomes one rectangle per
// run of non-zero pixels in each row; an empty rectangle list hides everything.
HRGN clip_region(const _XGC& gc) {
  int ox = gc.clip_x_origin, oy = gc.clip_y_origin;
  if (gc.clip_mask != None) {
    DrawableImpl* mask = drawable_find(gc.clip_mask);
    // A mask id without pixel memory counts as no mask.
    if (!mask || !mask->bits) return nullptr;
    // GDI batches its drawing; the mask's pixels are read directly below, so pending writes must
    // land first.
    GdiFlush();
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    for (int y = 0; y < mask->height; y++) {
      const uint32_t* row = mask->bits + size_t(y) * mask->width;
      for (int x = 0; x < mask->width;) {
        if (!row[x]) {
          x++;
          continue;
        }
        int x0 = x;
        while (x < mask->width && row[x]) x++;
        // With row pixels 0 0 1 1 1 0, y = 2, ox = 10 and oy = 0, x0 is 2 and x stops at 5, which
        // adds (12, 2)-(15, 3).
        region_add(&region, x0 + ox, y + oy, x + ox, y + oy + 1);
      }
    }
    // An all-zero mask returns an empty region, not null, so nothing is drawn.
    return region;
  }
  // The flag, not the list's size, tells "no clipping" from "an empty list".
  if (!gc.use_clip_rects) return nullptr;
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  for (const XRectangle& r : gc.clip_rects)
    region_add(&region, r.x + ox, r.y + oy, r.x + ox + r.width, r.y + oy + r.height);
  return region;
}

// Functions not listed here draw as a plain copy.
int rop_for(int function) {
  switch (function) {
    case GXxor:
      return R2_XORPEN;
    case GXinvert:
      return R2_NOT;
    case GXclear:
      return R2_BLACK;
    case GXset:
      return R2_WHITE;
    case GXnoop:
      return R2_NOP;
    default:
      return R2_COPYPEN;
  }
}

// NOTE: GDI's R2_NOT and R2_WHITE act on all 32 bits of a pixel of the DIB, so they
// leave 0xff in the top byte, which X pixels (0x00RRGGBB) never have.
bool mix_sets_top_byte(int function) {
  return function == GXinvert || function == GXset;
}

// Clears the top byte of the store pixels inside `bounds` (clipped to the store).
void top_byte_clear(DrawableImpl& drawable, const RECT& bounds) {
  // Bounds may reach past the store: -5 to 120 on a width of 100 gives 0 to 100. A range wholly
  // outside leaves the loops empty.
  int x0 = std::max(0, int(bounds.left)), x1 = std::min(int(drawable.width), int(bounds.right));
  int y0 = std::max(0, int(bounds.top)), y1 = std::min(int(drawable.height), int(bounds.bottom));
  // A GDI write still pending here could put 0xff back after the clearing.
  GdiFlush();
  for (int y = y0; y < y1; y++) {
    uint32_t* row = drawable.bits + size_t(y) * drawable.width;
    for (int x = x0; x < x1; x++) row[x] &= 0xffffffu;
  }
}

}  // namespace

// ---- Applied ---------------------------------------------------------------------

Applied::Applied(DrawableImpl& drawable, const _XGC& gc, bool outline) : dc(drawable.dc) {
  // The members not yet set must default to null, as the destructor tests them to decide what to
  // undo.
  if (!dc) return;
  COLORREF colour = pixel_colorref(gc.foreground);
  pen = pen_create(gc);
  if (outline) {
    // A stock object is not ours to delete, so own_brush_ is set only for the solid brush.
    brush = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  } else {
    brush = CreateSolidBrush(colour);
    own_brush_ = true;
  }
  old_pen = SelectObject(dc, pen);
  old_brush = SelectObject(dc, brush);
  SetTextColor(dc, colour);
  SetBkColor(dc, pixel_colorref(gc.background));
  SetBkMode(dc, TRANSPARENT);
  // For font 0 or an id not in g_fonts the DC keeps its current font, and old_font stays unset.
  auto font = g_fonts.find(gc.font);
  if (gc.font && font != g_fonts.end() && font->second.hfont)
    old_font = SelectObject(dc, font->second.hfont);
  region = clip_region(gc);
  // GDI clips with its own copy of the region, so ours is still to be deleted; null removes
  // clipping.
  SelectClipRgn(dc, region);
  // The mix mode governs pens and brushes, not BitBlt, so put_clipped copies its pixels whatever
  // the function.
  old_rop = SetROP2(dc, rop_for(gc.function));
  if (mix_sets_top_byte(gc.function) && drawable.bits) {
    // The drawable is kept by address and must outlive this guard.
    pad_fix_ = &drawable;
    SetBoundsRect(dc, nullptr, DCB_RESET | DCB_ENABLE);  // collects what the call paints
  }
}

Applied::~Applied() {
  if (pad_fix_) {
    RECT painted = {};
    UINT state = GetBoundsRect(dc, &painted, DCB_RESET);
    SetBoundsRect(dc, nullptr, DCB_DISABLE);
    // If GDI cannot report the bounds, the whole store is cleared; if it reports that nothing was
    // painted, the clearing is skipped.
    if (state == 0) painted = RECT{0, 0, pad_fix_->width, pad_fix_->height};  // not known
    if (state == 0 || (state & DCB_ACCUMULATE)) top_byte_clear(*pad_fix_, painted);
  }
  // Deselecting comes before the deletes below, because GDI does not delete a pen or brush that is
  // still selected in a DC.
  if (dc) {
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    if (old_font) SelectObject(dc, old_font);
    SelectClipRgn(dc, nullptr);
    SetROP2(dc, old_rop);
  }
  if (pen) DeleteObject(pen);
  if (brush && own_brush_) DeleteObject(brush);
  if (region) DeleteObject(region);
}

// ---- Shared helpers --------------------------------------------------------------

COLORREF pixel_colorref(unsigned long pixel) {
  // COLORREF holds red in the low byte, so pixel 0x112233 becomes 0x332211.
  return RGB((pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff);
}

// A null GC stands for the display's default. On false, `out` is untouched. The stored pointers
// are borrowed, so the caller should hold g_mu while using them.
bool draw_target(Drawable d, GC gc, DrawTarget* out) {
  DrawableImpl* impl = drawable_find(d);
  if (!impl || !impl->dc) return false;
  if (!gc) gc = g_display ? g_display->default_gc : nullptr;
  if (!gc) return false;
  out->drawable = impl;
  out->gc = gc;
  return true;
}

void gcs_release() {
  g_gcs.clear();
  // Cleared so that it cannot point at a record just destroyed.
  if (g_display) g_display->default_gc = nullptr;
}

// ---- GC functions ----------------------------------------------------------------

GC XCreateGC(Display* display, Drawable /*d*/, unsigned long valuemask, XGCValues* values) {
  XLock lock(g_mu);
  g_gcs.push_back(std::make_unique<_XGC>());
  GC gc = g_gcs.back().get();
  // XChangeGC locks g_mu again while it is held here, so the lock must allow nesting within one
  // thread.
  if (values && valuemask) XChangeGC(display, gc, valuemask, values);
  return gc;
}

// Copies the members named by the honoured mask bits; all other bits are ignored.
int XChangeGC(Display* /*display*/, GC gc, unsigned long valuemask, XGCValues* values) {
  XLock lock(g_mu);
  if (!gc || !values) return 0;
  if (valuemask & GCFunction) gc->function = values->function;
  if (valuemask & GCForeground) gc->foreground = values->foreground;
  if (valuemask & GCBackground) gc->background = values->background;
  if (valuemask & GCLineWidth) gc->line_width = values->line_width;
  if (valuemask & GCLineStyle) gc->line_style = values->line_style;
  if (valuemask & GCCapStyle) gc->cap_style = values->cap_style;
  if (valuemask & GCJoinStyle) gc->join_style = values->join_style;
  if (valuemask & GCFont) gc->font = values->font;
  if (valuemask & GCClipXOrigin) gc->clip_x_origin = values->clip_x_origin;
  if (valuemask & GCClipYOrigin) gc->clip_y_origin = values->clip_y_origin;
  // The last clip setting wins: a mask, even None, switches the rectangle list off.
  if (valuemask & GCClipMask) {
    gc->clip_mask = values->clip_mask;
    gc->use_clip_rects = false;
  }
  if (valuemask & GCArcMode) gc->arc_mode = values->arc_mode;
  return 1;
}

int XFreeGC(Display* /*display*/, GC gc) {
  XLock lock(g_mu);
  // The handle is only compared, not dereferenced, so one already freed, or null, returns 0.
  auto it = std::find_if(g_gcs.begin(), g_gcs.end(),
                         [gc](const std::unique_ptr<_XGC>& p) { return p.get() == gc; });
  if (!gc || it == g_gcs.end()) return 0;
  if (g_display && g_display->default_gc == gc) g_display->default_gc = nullptr;
  g_gcs.erase(it);
  return 1;
}

int XSetForeground(Display* /*display*/, GC gc, unsigned long foreground) {
  XLock lock(g_mu);
  if (gc) gc->foreground = foreground;
  return 1;
}

int XSetBackground(Display* /*display*/, GC gc, unsigned long background) {
  XLock lock(g_mu);
  if (gc) gc->background = background;
  return 1;
}

int XSetFont(Display* /*display*/, GC gc, Font font) {
  XLock lock(g_mu);
  if (gc) gc->font = font;
  return 1;
}

int XSetFunction(Display* /*display*/, GC gc, int function) {
  XLock lock(g_mu);
  if (gc) gc->function = function;
  return 1;
}

int XSetLineAttributes(Display* /*display*/, GC gc, unsigned int line_width, int line_style,
                       int cap_style, int join_style) {
  XLock lock(g_mu);
  if (!gc) return 1;
  gc->line_width = int(line_width);
  gc->line_style = line_style;
  gc->cap_style = cap_style;
  gc->join_style = join_style;
  return 1;
}

int XSetClipMask(Display* /*display*/, GC gc, Pixmap pixmap) {
  XLock lock(g_mu);
  if (!gc) return 1;
  gc->clip_mask = pixmap;
  gc->use_clip_rects = false;
  return 1;
}

int XSetClipOrigin(Display* /*display*/, GC gc, int clip_x_origin, int clip_y_origin) {
  XLock lock(g_mu);
  if (!gc) return 1;
  gc->clip_x_origin = clip_x_origin;
  gc->clip_y_origin = clip_y_origin;
  return 1;
}

int XSetClipRectangles(Display* /*display*/, GC gc, int clip_x_origin, int clip_y_origin,
                       XRectangle* rectangles, int n, int /*ordering*/) {
  XLock lock(g_mu);
  if (!gc) return 1;
  // clip_region looks at the mask first, so a mask left set would hide the new rectangles.
  gc->clip_mask = None;
  gc->clip_x_origin = clip_x_origin;
  gc->clip_y_origin = clip_y_origin;
  gc->clip_rects.clear();
  // The rectangles are copied, so the caller keeps its array. Null or n <= 0 leaves an empty list,
  // which hides all drawing.
  if (rectangles && n > 0) gc->clip_rects.assign(rectangles, rectangles + n);
  gc->use_clip_rects = true;
  return 1;
}
