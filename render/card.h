// Cards: the rounded look of a control, rasterised in software (gradient fill,
// anti-aliased edge, border ring, soft drop shadow), cached by parameters and blended
// over the drawable's pixels. Also the retained copy of the window that lets an
// exposure be repaired by copying pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <X11/Xlib.h>

#include "frame/srgb.h"

namespace xf {

struct CardSpec {
  int w = 0;
  int h = 0;
  int radius = 0;
  int border_width = 0;
  int shadow_offset = 0;  // downwards; negative moves the shadow up
  int shadow_blur = 0;
  double shadow_alpha = 0;  // 0: no shadow
  Srgb top;
  Srgb bottom;
  Srgb border;
  Srgb bg;  // painted under the opaque variant
};

// Key of the card cache: the same fields as CardSpec, equal when every field is.
struct CardKey {
  int w = 0;
  int h = 0;
  int radius = 0;
  int border_width = 0;
  int shadow_offset = 0;
  int shadow_blur = 0;
  double shadow_alpha = 0;
  Srgb top;
  Srgb bottom;
  Srgb border;
  Srgb bg;

  static CardKey from(const CardSpec& spec);
  bool operator==(const CardKey& o) const;
};

struct CardKeyHash {
  std::size_t operator()(const CardKey& key) const;
};

// A rendered card: row-major 0xAARRGGBB pixels of (w + 2 margin) x (h + 2 margin).
struct CachedCard {
  std::vector<std::uint32_t> pixels;
  int width = 0;
  int height = 0;
  int margin = 0;  // image edge to card edge, all four sides
};

// Cards by parameters; emptied by the insertion that follows 1025 entries.
std::unordered_map<CardKey, CachedCard, CardKeyHash>& card_cache();

// Distance from the image edge to the card edge for `spec`.
int card_margin(const CardSpec& spec);

// The cached card for `spec`, rendered and inserted on a miss.
const CachedCard& card_cached(const CardSpec& spec);

// The card with straight alpha in the top byte; `width`/`height` get the image size.
std::vector<std::uint32_t> render_card_rgba(const CardSpec& spec, int& width, int& height);
// The card painted over spec.bg, top byte 0.
std::vector<std::uint32_t> render_card(const CardSpec& spec, int& width, int& height);

// Blends a card for the rectangle (x1, y1)-(x2, y2) over what `d` shows. Shadow and
// border come from the design record, `shadow_scale` scales its shadow alpha; `bg`
// (null: the design's bg) is used when the drawable cannot be read back. False when
// nothing was drawn and the caller should use the flat look.
bool draw_card(Display* display, Drawable d, GC gc, int x1, int y1, int x2, int y2, int radius,
               Srgb top, Srgb bottom, Srgb border, double shadow_scale, const Srgb* bg);

// The retained copy of the window: every full repaint is drawn into its pixmap and then
// copied to the window; the dirty and retained modes repair exposures from it.
struct RetainedScene {
  Pixmap pixmap = 0;
  int width = 0;
  int height = 0;
  bool valid = false;      // the pixmap holds the last complete repaint at the window's size
  bool presented = false;  // retained_present has run at least once
  Window window = 0;
};
RetainedScene& retained_scene();

// Repairs the exposed rectangle from the copy; false when the caller must repaint.
bool retained_present(Display* display, Window window, int x, int y, int width, int height);

// Starts a full repaint of `window`: the drawable to paint it into, the scene's pixmap
// made the window's size (a new one after a size change), or the window itself when it
// cannot be examined.
Drawable retained_begin(Display* display, Window window);
// Ends the repaint begun on `canvas`: a pixmap is copied to the window and becomes the
// valid copy; the window is flushed.
void retained_end(Display* display, Window window, Drawable canvas);

// The picture of `window` from (0, 0), width x height: read from the copy when it is
// valid at that size, otherwise from the window, or null when that cannot be read (a
// window partly off screen). This is what screenshots of the window read.
XImage* retained_image(Display* display, Window window, int width, int height);

}  // namespace xf
