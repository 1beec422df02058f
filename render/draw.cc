// Drawing helpers used by the widgets, and the three caches that keep colour
// allocation, font loading and text measurement off the wire. Painting helpers draw
// a card when the rounded look applies and fall back to flat Xlib primitives.
#include "render/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "frame/theme.h"
#include "render/card.h"
#include "render/xcolor.h"
#include "xlib/vnx.h"

namespace {

constexpr std::size_t kTextWidthCacheMax = 8192;  // emptied on the miss after 8193 entries
// Upper limit on the height that sets a corner radius in card_radius: with a factor of 0.25, a
// font 60 pixels tall counts as 40 and gives radius 10, not 15.
constexpr int kMaxSizeBasis = 40;

using ColorKey = std::tuple<Display*, int, unsigned>;

// Pixel values by display, screen and packed colour. Entries are not erased, so the map grows by
// one for each distinct colour allocated.
std::map<ColorKey, unsigned long>& color_cache() {
  static std::map<ColorKey, unsigned long> cache;
  return cache;
}

// The match is exact and case-sensitive, and an unset variable counts as no match.
bool env_is(const char* name, const char* a, const char* b) {
  const char* v = std::getenv(name);
  return v && (std::strcmp(v, a) == 0 || std::strcmp(v, b) == 0);
}

// Moves each channel the fraction f of its distance to 255: 200 with f = 0.2 becomes 211. An f
// within 0..1 keeps a valid channel in range.
Srgb lighten(Srgb c, double f) {
  return Srgb{static_cast<int>(std::lround(c.r + (255 - c.r) * f)),
              static_cast<int>(std::lround(c.g + (255 - c.g) * f)),
              static_cast<int>(std::lround(c.b + (255 - c.b) * f))};
}

// Scales each channel towards 0: 200 with f = 0.2 becomes 160.
Srgb darken(Srgb c, double f) {
  return Srgb{static_cast<int>(std::lround(c.r - c.r * f)),
              static_cast<int>(std::lround(c.g - c.g * f)),
              static_cast<int>(std::lround(c.b - c.b * f))};
}

// A card for the style's background over the rectangle; true when it was drawn.
bool draw_style_card(Display* display, Drawable d, GC gc, const SStyle& style, int x1, int y1,
                     int x2, int y2, double factor, double shadow_scale) {
  // Both gradient ends derive from the one background colour, lighter on top and darker below. A
  // false from draw_card is passed on so that the callers can paint the flat look.
  const xf::Design& design = xf::design_ref();
  int radius = xf::card_radius(style, x2 - x1, y2 - y1, factor);
  return xf::draw_card(
      display, d, gc, x1, y1, x2, y2, radius, lighten(style.bg_rgb, design.top_lighten),
      darken(style.bg_rgb, design.bottom_darken), style.border_rgb, shadow_scale, nullptr);
}

}  // namespace

namespace xf {

// ---------------------------------------------------------------------------
// Caches

int& no_cache_state() {
  // -1 means the environment has not been consulted yet; 0 and 1 are settled answers. Because a
  // reference is returned, a caller can force either answer or write -1 to have it read again.
  static int state = -1;
  return state;
}

bool no_cache() {
  int& state = no_cache_state();
  // The variable is read once, so a later change to the environment has no effect while the state
  // is 0 or 1.
  if (state < 0) state = env_is("VANTLE_NO_CACHE", "1", "on") ? 1 : 0;
  return state == 1;
}

unsigned long alloc_color_cached(Display* display, int screen, int r, int g, int b) {
  const unsigned rgb = static_cast<unsigned>(r & 255) << 16 | static_cast<unsigned>(g & 255) << 8 |
                       static_cast<unsigned>(b & 255);
  const ColorKey key{display, screen, rgb};
  const bool caching = !no_cache();
  if (caching) {
    auto it = color_cache().find(key);
    if (it != color_cache().end()) return it->second;
  }
  XColor color = xcolor_from_srgb(r, g, b);
  // A failed allocation yields black but is not stored, so the next request for the colour tries
  // the server again.
  if (!XAllocColor(display, VNXDefaultColormap(display, screen), &color)) {
    return VNXBlackPixel(display, screen);
  }
  if (caching) color_cache()[key] = color.pixel;
  return color.pixel;
}

std::map<FontCacheKey, XFontStruct*>& font_cache() {
  // Never destroyed: the fonts stay loaded until the process ends, and the map must
  // outlive every static that might still draw text during exit.
  static auto* cache = new std::map<FontCacheKey, XFontStruct*>;
  return *cache;
}

XFontStruct* load_font_cached(Display* display, const std::string& name) {
  if (name.empty()) return nullptr;
  const bool caching = !no_cache();
  FontCacheKey key{display, name};
  if (caching) {
    auto it = font_cache().find(key);
    if (it != font_cache().end()) return it->second;
  }
  XFontStruct* font = XLoadQueryFont(display, name.c_str());
  // Only successful loads are stored, so a name that fails is asked for again on each call. A
  // stored font is shared by every caller with that key; freeing it would leave a dangling pointer
  // in the map.
  if (font && caching) font_cache()[key] = font;
  return font;
}

std::unordered_map<std::string, int>& text_width_cache() {
  static std::unordered_map<std::string, int> cache;
  return cache;
}

int text_width_cached(XFontStruct* font, const std::string& text) {
  // Without a font the width is estimated at 8 pixels per byte, so "abc" measures 24.
  if (!font) return 8 * static_cast<int>(text.size());
  if (no_cache()) return XTextWidth(font, text.data(), static_cast<int>(text.size()));
  // The NUL keeps font 1 with "23" apart from font 12 with "3".
  std::string key = std::to_string(font->fid);
  key.push_back('\0');
  key += text;
  auto& cache = text_width_cache();
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  int width = XTextWidth(font, text.data(), static_cast<int>(text.size()));
  // The whole map is dropped at once. Callers hold plain ints, so nothing they keep goes stale.
  if (cache.size() > kTextWidthCacheMax) cache.clear();
  cache.emplace(std::move(key), width);
  return width;
}

// ---------------------------------------------------------------------------
// Text

std::string fit_text(const SStyle& style, const std::string& text, int max_width) {
  if (max_width <= 0) return std::string();
  if (text_width_cached(style.font, text) <= max_width) return text;
  std::string prefix = text;
  // When even the dots are too wide, the text is cut without them, possibly down to nothing.
  if (text_width_cached(style.font, "...") > max_width) {
    while (!prefix.empty() && text_width_cached(style.font, prefix) > max_width) prefix.pop_back();
    return prefix;
  }
  // Drops one byte at a time until prefix and dots fit. With no font and max_width 48, "abcdefgh"
  // (64) shrinks to "abc..." (48). If the prefix runs out, the dots alone remain, which the test
  // above has shown to fit.
  while (!prefix.empty() && text_width_cached(style.font, prefix + "...") > max_width) {
    prefix.pop_back();
  }
  return prefix + "...";
}

// ---------------------------------------------------------------------------
// Painting

RoundedFill& rounded_fill_rect() {
  // Shared between fill_rounded_rect, which writes it, and draw_rounded_outline, which reads it to
  // learn whether a card already covers the same rectangle.
  static RoundedFill record;
  return record;
}

bool rounded_look(const SStyle& style) {
  // The style must carry RGB components because a card's gradient is computed from them, not from
  // an allocated pixel value.
  return vn_rounded_on() && style.has_rgb;
}

int card_radius(const SStyle& style, int w, int h, double factor) {
  const int font_height = style.font ? style.font->ascent + style.font->descent : 0;
  const int basis = std::min(std::max(design_ref().base_size, font_height), kMaxSizeBasis);
  int radius = static_cast<int>(std::lround(basis * factor));
  // Half the shorter side is the most a corner can take: a 100 x 20 box gets at most 10. A
  // negative side makes this negative, which the last line turns into 0.
  radius = std::min(radius, std::min(w, h) / 2);
  return std::max(radius, 0);
}

void fill_rounded_rect(Display* display, Drawable d, GC gc, const SStyle& style, int x1, int y1,
                       int x2, int y2) {
  const int w = x2 - x1;
  const int h = y2 - y1;
  RoundedFill& record = rounded_fill_rect();
  if (rounded_look(style)) {
    const Design& design = design_ref();
    const double factor =
        (h >= 90 || w >= 300) ? design.radius_factor_large : design.radius_factor_small;
    if (draw_style_card(display, d, gc, style, x1, y1, x2, y2, factor, 0.5)) {
      record = RoundedFill{true, x1, y1, x2, y2};
      return;
    }
  }
  // Clears any earlier card record, so the outline for this flat fill is stroked even if a card
  // was once drawn at the same coordinates.
  record = RoundedFill{false, x1, y1, x2, y2};
  const int r = style.radius;
  XSetForeground(display, gc, style.bg);
  // The corners need a straight part between them: radius 10 requires both sides to be at least
  // 21, otherwise the plain rectangle below is used.
  if (r > 0 && 2 * r < std::min(w, h)) {
    const unsigned dia = static_cast<unsigned>(2 * r);
    // Two overlapping bars form a cross that leaves four r x r corners open for the quarter discs.
    // Arc angles are in 1/64 degree, counter-clockwise from three o'clock, so 90 * 64 starts the
    // top-left quarter.
    XFillRectangle(display, d, gc, x1 + r, y1, static_cast<unsigned>(w - 2 * r),
                   static_cast<unsigned>(h));
    XFillRectangle(display, d, gc, x1, y1 + r, static_cast<unsigned>(w),
                   static_cast<unsigned>(h - 2 * r));
    XFillArc(display, d, gc, x1, y1, dia, dia, 90 * 64, 90 * 64);
    XFillArc(display, d, gc, x2 - 2 * r, y1, dia, dia, 0, 90 * 64);
    XFillArc(display, d, gc, x2 - 2 * r, y2 - 2 * r, dia, dia, 270 * 64, 90 * 64);
    XFillArc(display, d, gc, x1, y2 - 2 * r, dia, dia, 180 * 64, 90 * 64);
    return;
  }
  // NOTE: a negative side is drawn as nothing rather than wrapped to a huge size.
  XFillRectangle(display, d, gc, x1, y1, static_cast<unsigned>(std::max(w, 0)),
                 static_cast<unsigned>(std::max(h, 0)));
}

void draw_rounded_outline(Display* display, Drawable d, GC gc, const SStyle& style, int x1, int y1,
                          int x2, int y2) {
  RoundedFill& record = rounded_fill_rect();
  const bool same =
      record.card_drawn && record.x1 == x1 && record.y1 == y1 && record.x2 == x2 && record.y2 == y2;
  // The record serves one outline only; a second call for the same rectangle strokes it. The fill
  // must therefore come directly before its outline, with identical coordinates.
  record.card_drawn = false;
  // The card's one-pixel ring already is the outline.
  if (same && style.border_width < 2) return;

  XSetForeground(display, gc, style.border);
  XGCValues values;
  std::memset(&values, 0, sizeof values);
  // Only the line width is taken from values, as the mask says. The graphics context keeps this
  // width and the foreground after the call.
  values.line_width = style.border_width;
  XChangeGC(display, gc, GCLineWidth, &values);

  const int r = style.radius;
  if (r <= 0) {
    XDrawRectangle(display, d, gc, x1, y1, static_cast<unsigned>(std::max(x2 - x1, 0)),
                   static_cast<unsigned>(std::max(y2 - y1, 0)));
    return;
  }
  const unsigned dia = static_cast<unsigned>(2 * r);
  // The sides stop r short of each corner and the arcs close the gaps: from x1 = 0 to x2 = 100
  // with r = 6, the top line runs from 6 to 94.
  XDrawLine(display, d, gc, x1 + r, y1, x2 - r, y1);
  XDrawLine(display, d, gc, x2, y1 + r, x2, y2 - r);
  XDrawLine(display, d, gc, x1, y1 + r, x1, y2 - r);
  XDrawLine(display, d, gc, x1 + r, y2, x2 - r, y2);
  XDrawArc(display, d, gc, x1, y1, dia, dia, 90 * 64, 90 * 64);
  XDrawArc(display, d, gc, x2 - 2 * r, y1, dia, dia, 0, 90 * 64);
  XDrawArc(display, d, gc, x2 - 2 * r, y2 - 2 * r, dia, dia, 270 * 64, 90 * 64);
  XDrawArc(display, d, gc, x1, y2 - 2 * r, dia, dia, 180 * 64, 90 * 64);
}

void draw_polished_control(Display* display, Drawable d, GC gc, const SStyle& style, int x1, int y1,
                           int x2, int y2) {
  // A card drawn here has the full shadow and its own border ring, so no outline follows and the
  // fill record is left as it was.
  if (rounded_look(style) && draw_style_card(display, d, gc, style, x1, y1, x2, y2,
                                             design_ref().radius_factor_small, 1.0)) {
    return;
  }
  // The fill goes first: it would paint over the outline, and the outline reads the record it
  // leaves.
  fill_rounded_rect(display, d, gc, style, x1, y1, x2, y2);
  draw_rounded_outline(display, d, gc, style, x1, y1, x2, y2);
}

}  // namespace xf
