// Compositing a cached card onto a drawable: read the visible part back, blend the
// card's straight alpha over it, write the result. When the read fails the opaque card
// (painted over its background colour) is written where the card reaches instead.
#include <algorithm>
#include <cstring>

#include <X11/Xutil.h>

#include "frame/theme.h"
#include "render/card.h"
#include "xlib/image_read.h"
#include "xlib/vnx.h"

namespace {

std::uint32_t blend_pixel(std::uint32_t card, std::uint32_t dst) {
  const std::uint32_t a = card >> 24;
  if (a == 255) return card & 0xffffffu;
  if (a == 0) return dst & 0xffffffu;
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const std::uint32_t c = (card >> shift) & 255;
    const std::uint32_t t = (dst >> shift) & 255;
    out |= ((c * a + t * (255 - a)) / 255) << shift;
  }
  return out;
}

// Reads a 32-bit LSBFirst pixel at `p` in an image's data.
std::uint32_t read_lsb32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Blends one row of card pixels over row `row` of `dst` into `res`. An opaque card
// pixel needs nothing from the destination, so it is not read.
void blend_row(const std::uint32_t* src, XImage* dst, int row, int count, bool direct,
               std::uint32_t* res) {
  const unsigned char* line = reinterpret_cast<const unsigned char*>(dst->data) +
                              static_cast<std::size_t>(row) * dst->bytes_per_line;
  for (int col = 0; col < count; ++col) {
    const std::uint32_t p = src[col];
    if (p >> 24 == 255) {
      res[col] = p & 0xffffffu;
      continue;
    }
    const std::uint32_t under = direct ? read_lsb32(line + 4 * static_cast<std::size_t>(col))
                                       : static_cast<std::uint32_t>(XGetPixel(dst, col, row));
    res[col] = blend_pixel(p, under);
  }
}

// An image over a width x height buffer of 0x00RRGGBB pixels, for XPutImage. The buffer
// stays ours: release_image clears the data pointer before the image is destroyed.
// NOTE: the buffer is in host order, which is LSBFirst on every target we build for.
XImage* image_over(Display* display, std::vector<std::uint32_t>& buffer, int width, int height) {
  const int screen = VNXDefaultScreen(display);
  XImage* image = XCreateImage(display, VNXDefaultVisual(display, screen),
                               static_cast<unsigned>(VNXDefaultDepth(display, screen)), ZPixmap, 0,
                               reinterpret_cast<char*>(buffer.data()), static_cast<unsigned>(width),
                               static_cast<unsigned>(height), 32, 0);
  if (image) image->byte_order = LSBFirst;
  return image;
}

void release_image(XImage* image) {
  image->data = nullptr;
  XDestroyImage(image);
}

// Puts a width x height buffer of 0x00RRGGBB pixels at (x, y).
bool put_buffer(Display* display, Drawable d, GC gc, std::vector<std::uint32_t>& buffer, int x,
                int y, int width, int height) {
  XImage* image = image_over(display, buffer, width, height);
  if (!image) return false;
  XPutImage(display, d, gc, image, 0, 0, x, y, static_cast<unsigned>(width),
            static_cast<unsigned>(height));
  release_image(image);
  return true;
}

// The opaque card over what the image covers of the visible part (vx0, vy0) .. (vx1, vy1)
// of the drawable, for when the pixels under it cannot be read. Only the pixels that
// the card changes (alpha above 0) are painted, row by row in runs; its transparent
// margins leave the neighbours alone.
bool put_opaque_card(Display* display, Drawable d, GC gc, const xf::CardSpec& spec,
                     const xf::CachedCard& card, int ox, int oy, int vx0, int vy0, int vx1,
                     int vy1) {
  int ow = 0, oh = 0;
  std::vector<std::uint32_t> opaque = xf::render_card(spec, ow, oh);
  XImage* image = image_over(display, opaque, ow, oh);
  if (!image) return false;
  for (int y = vy0; y < vy1; ++y) {
    const std::uint32_t* row = &card.pixels[static_cast<std::size_t>(y - oy) * card.width];
    for (int x = vx0; x < vx1;) {
      if (row[x - ox] >> 24 == 0) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < vx1 && row[x - ox] >> 24 != 0) ++x;
      XPutImage(display, d, gc, image, start - ox, y - oy, start, y,
                static_cast<unsigned>(x - start), 1);
    }
  }
  release_image(image);
  return true;
}

bool visual_suits_cards(Display* display) {
  const int screen = VNXDefaultScreen(display);
  const Visual* visual = VNXDefaultVisual(display, screen);
  return visual && visual->c_class == TrueColor && VNXDefaultDepth(display, screen) >= 24;
}

}  // namespace

namespace xf {

bool draw_card(Display* display, Drawable d, GC gc, int x1, int y1, int x2, int y2, int radius,
               Srgb top, Srgb bottom, Srgb border, double shadow_scale, const Srgb* bg) {
  const int w = x2 - x1;
  const int h = y2 - y1;
  if (w <= 2 || h <= 2) return false;
  if (!visual_suits_cards(display)) return false;

  const Design& design = design_ref();
  CardSpec spec;
  spec.w = w;
  spec.h = h;
  // NOTE: a negative radius would grow the card past its image; treat it as square.
  spec.radius = std::clamp(radius, 0, std::min(w, h) / 2);
  spec.border_width = design.card_border_width;
  spec.shadow_offset = design.shadow_offset;
  spec.shadow_blur = design.shadow_blur;
  spec.shadow_alpha = shadow_scale * design.shadow_alpha;
  spec.top = top;
  spec.bottom = bottom;
  spec.border = border;
  spec.bg = bg ? *bg : design.bg;
  const CachedCard& card = card_cached(spec);

  const int ox = x1 - card.margin;
  const int oy = y1 - card.margin;
  Window root = 0;
  int gx = 0, gy = 0;
  unsigned gw = 0, gh = 0, gborder = 0, gdepth = 0;
  if (!XGetGeometry(display, d, &root, &gx, &gy, &gw, &gh, &gborder, &gdepth)) return false;

  const int vx0 = std::max(ox, 0);
  const int vy0 = std::max(oy, 0);
  const int vx1 = std::min(static_cast<int>(gw), ox + card.width);
  const int vy1 = std::min(static_cast<int>(gh), oy + card.height);
  if (vx1 <= vx0 || vy1 <= vy0) return true;
  const int vw = vx1 - vx0;
  const int vh = vy1 - vy0;

  XImage* dst =
      VNXTryGetImage(display, d, vx0, vy0, static_cast<unsigned>(vw), static_cast<unsigned>(vh));
  if (!dst) return put_opaque_card(display, d, gc, spec, card, ox, oy, vx0, vy0, vx1, vy1);

  std::vector<std::uint32_t> out(static_cast<std::size_t>(vw) * vh);
  const bool direct = dst->bits_per_pixel == 32 && dst->byte_order == LSBFirst;
  for (int row = 0; row < vh; ++row) {
    const std::uint32_t* src =
        &card.pixels[static_cast<std::size_t>(vy0 - oy + row) * card.width + (vx0 - ox)];
    blend_row(src, dst, row, vw, direct, &out[static_cast<std::size_t>(row) * vw]);
  }
  XDestroyImage(dst);
  return put_buffer(display, d, gc, out, vx0, vy0, vw, vh);
}

}  // namespace xf
