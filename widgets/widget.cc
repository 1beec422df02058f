// The rules all widgets share: the process-wide display, window and GC, the design test,
// the rounded hit test, the paddings, and small helpers that measure text and put a
// colour into a copy of a style.
#include "widgets/widget.h"

#include <algorithm>
#include <cmath>

#include "render/draw.h"
#include "xlib/vnx.h"

// Holds the process-wide X handles and turns the design, the active theme and a style's font into
// the numbers widgets need for hit tests, padding, text and colour. Radius and padding both start
// from one clamped base size. The colour setters get a pixel from the cache and write it into the
// style passed in, so vn_draw_field recolours copies and leaves its caller's style as it was.
Display* g_display = nullptr;
Window g_window = 0;
GC g_gc = nullptr;

namespace {

// The size basis of the design, clamped to 0..40.
int design_basis(int at_least) {
  // The cap is applied last, so it beats `at_least`: a font height of 50 still gives 40.
  return std::min(40, std::max(xf::design_ref().base_size, at_least));
}

}  // namespace

int vn_widget_screen() {
  return g_display ? VNXDefaultScreen(g_display) : 0;
}

bool vn_design_on() {
  return vn_rounded_on();
}

int vn_hit_radius(int w, int h) {
  const xf::Design& d = xf::design_ref();
  // Either dimension alone selects the large factor, so a wide but low control gets it too.
  double f = (h >= 90 || w >= 300) ? d.radius_factor_large : d.radius_factor_small;
  int r = static_cast<int>(std::lround(design_basis(0) * f));
  // Half the shorter side is the limit, so opposite corners never overlap; the final max turns a
  // negative size into radius 0.
  r = std::min(r, std::min(w, h) / 2);
  return std::max(r, 0);
}

bool vn_control_hit(int x1, int y1, int x2, int y2, int x, int y) {
  if (x < x1 || x > x2 || y < y1 || y > y2) return false;
  int r = vn_hit_radius(x2 - x1, y2 - y1);
  if (!vn_design_on() || r <= 0) return true;
  // Clamp by hand: std::clamp is undefined when the bounds cross (a very thin control).
  int cx = x < x1 + r ? x1 + r : std::min(x, x2 - r);
  // (cx, cy) is the point of the inner rectangle nearest the press; away from the corners at least
  // one offset is 0.
  int cy = y < y1 + r ? y1 + r : std::min(y, y2 - r);
  long dx = x - cx;
  long dy = y - cy;
  // With r = 8 in a 100 x 30 control at the origin, (1, 1) misses, as 49 + 49 > 64, while (3, 3)
  // hits with 50.
  return dx * dx + dy * dy <= static_cast<long>(r) * r;
}

int vn_control_padding(const SStyle& style) {
  if (!vn_design_on()) return 2;
  int font_h = vn_font_ascent(style) + vn_font_descent(style);
  int p = static_cast<int>(std::lround(design_basis(font_h) * xf::design_ref().pad_factor));
  return std::max(2, p);
}

int vn_design_pad() {
  return static_cast<int>(std::lround(design_basis(0) * xf::design_ref().pad_factor));
}

SStyle vn_widget_style(SStyle_Manager* mgr, const std::string& name) {
  return mgr ? mgr->resolve(name) : SStyle();
}

int vn_text_width(const SStyle& style, const std::string& s) {
  if (!style.font) return 8 * static_cast<int>(s.size());
  return xf::text_width_cached(style.font, s);
}

int vn_nearest_prefix(const SStyle& style, const std::string& s, int rel) {
  int best = 0;
  // The empty prefix has width 0, so its distance is |rel|.
  int best_d = std::abs(rel);
  for (size_t i = 1; i <= s.size(); ++i) {
    int d = std::abs(vn_text_width(style, s.substr(0, i)) - rel);
    // Strict, so a tie keeps the shorter prefix: without a font, "abc" at 12 is 4 away from both 8
    // and 16 and gives 1.
    if (d < best_d) {
      best = static_cast<int>(i);
      best_d = d;
    }
  }
  return best;
}

void vn_draw_field(Display* display, int screen, Window window, GC gc, const SStyle& style, int x1,
                   int y1, int x2, int y2, bool sensitive, bool focused, Srgb bg,
                   Srgb insensitive_bg, Srgb focus) {
  SStyle fill = style;
  vn_style_set_bg(fill, display, screen, sensitive ? bg : insensitive_bg);
  xf::fill_rounded_rect(display, window, gc, fill, x1, y1, x2, y2);
  if (!focused) {
    xf::draw_rounded_outline(display, window, gc, style, x1, y1, x2, y2);
    return;
  }
  SStyle ring = style;
  vn_style_set_border(ring, display, screen, focus);
  ring.border_width = 2;
  xf::draw_rounded_outline(display, window, gc, ring, x1, y1, x2, y2);
}

int vn_font_ascent(const SStyle& style) {
  return style.font ? style.font->ascent : 0;
}

int vn_font_descent(const SStyle& style) {
  return style.font ? style.font->descent : 0;
}

Srgb vn_theme_color(VnColor VnTheme::*field, Srgb fallback) {
  const VnTheme* theme = vn_theme_active_ref();
  if (!theme) return fallback;
  const VnColor& c = theme->*field;
  return Srgb{c.r, c.g, c.b};
}

unsigned long vn_pixel(Display* display, int screen, Srgb c) {
  return xf::alloc_color_cached(display, screen, c.r, c.g, c.b);
}

void vn_style_set_fg(SStyle& style, Display* display, int screen, Srgb c) {
  style.fg = vn_pixel(display, screen, c);
  style.fg_rgb = c;
  // One flag covers all three RGB fields, so setting one colour marks the other two valid as well.
  style.has_rgb = true;
}

void vn_style_set_bg(SStyle& style, Display* display, int screen, Srgb c) {
  style.bg = vn_pixel(display, screen, c);
  style.bg_rgb = c;
  style.has_rgb = true;
}

void vn_style_set_border(SStyle& style, Display* display, int screen, Srgb c) {
  style.border = vn_pixel(display, screen, c);
  style.border_rgb = c;
  style.has_rgb = true;
}
