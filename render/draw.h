// Drawing and measuring helpers for widgets: rounded fills and outlines, the polished
// control body, text fitted to a width, and the colour, font and text-width caches.
// Each painting helper has a flat look (plain Xlib primitives) and, when the theme's
// design is on, a rounded look drawn as a card (render/card.h).
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include <X11/Xlib.h>

#include "render/style.h"

namespace xf {

// Caching switch of the colour, font and width caches: decided from VANTLE_NO_CACHE
// ("1" or "on" disables caching) on first use, never read again. True = caching off.
bool no_cache();
// The switch itself: -1 undecided, 0 caching on, 1 caching off. Tests reset it to -1.
int& no_cache_state();

// The pixel of (r, g, b) on `screen`, allocated once per (display, screen, rgb).
// A failed allocation gives the screen's black pixel and is not cached.
unsigned long alloc_color_cached(Display* display, int screen, int r, int g, int b);

using FontCacheKey = std::pair<Display*, std::string>;
std::map<FontCacheKey, XFontStruct*>& font_cache();

// The font called `name` (null for an empty name or a failed load; failures are not
// cached). Fonts stay loaded until the process ends.
XFontStruct* load_font_cached(Display* display, const std::string& name);

// Width of `text` in `font`; a null font gives 8 pixels per byte. Cached by font id
// and text; the cache is emptied on the miss after it holds 8193 entries.
int text_width_cached(XFontStruct* font, const std::string& text);
std::unordered_map<std::string, int>& text_width_cache();

// `text` shortened by bytes from the end (with "..." when that fits) to at most
// `max_width` pixels in the style's font (8 pixels per byte without a font).
std::string fit_text(const SStyle& style, const std::string& text, int max_width);

// What the last fill_rounded_rect did, so that an outline of the same rectangle can be
// left out when a card already drew its one-pixel ring.
struct RoundedFill {
  bool card_drawn = false;
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;
};
RoundedFill& rounded_fill_rect();

// True when the rounded look applies to `style`: the design is on, VANTLE_ROUNDED is
// not "0"/"off" (read at every call) and the style has RGB values.
bool rounded_look(const SStyle& style);

// Corner radius of a card for a w x h control in the style's font, with `factor`
// one of the design's radius factors.
int card_radius(const SStyle& style, int w, int h, double factor);

// Rectangles are given by their edges; width x2 - x1, height y2 - y1.
void fill_rounded_rect(Display* display, Drawable d, GC gc, const SStyle& style, int x1, int y1,
                       int x2, int y2);
void draw_rounded_outline(Display* display, Drawable d, GC gc, const SStyle& style, int x1, int y1,
                          int x2, int y2);
// The body of a button: a card with full shadow, or a flat fill plus outline.
void draw_polished_control(Display* display, Drawable d, GC gc, const SStyle& style, int x1, int y1,
                           int x2, int y2);

}  // namespace xf
