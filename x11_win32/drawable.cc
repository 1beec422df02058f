// Drawables and their backing stores: the table of XIDs, the 32-bit top-down DIB
// sections that every drawable draws into (make_dib, resize_dib), pixmaps and clearing.
#include <algorithm>
#include <cstring>

#include "x11_win32/internal.h"

namespace {

// The drawable when it still has pixel memory, else null.
DrawableImpl* drawable_with_pixels(XID id) {
  DrawableImpl* d = drawable_find(id);
  return d && d->bits ? d : nullptr;
}

}  // namespace

// ---- Table -----------------------------------------------------------------------

DrawableImpl* drawable_find(XID id) {
  auto it = g_drawables.find(id);
  return it == g_drawables.end() ? nullptr : it->second.get();
}

DrawableImpl* drawable_find_window(XID id) {
  DrawableImpl* d = drawable_find(id);
  return d && d->hwnd ? d : nullptr;
}

XID drawable_add(std::unique_ptr<DrawableImpl> drawable) {
  // NOTE: 2^32 drawables made while one display is open would wrap the counter; an id
  // still in use is skipped then, and 0 (None) is never handed out.
  while (g_next_drawable == 0 || g_drawables.count(g_next_drawable)) g_next_drawable++;
  XID id = g_next_drawable++;
  g_drawables[id] = std::move(drawable);
  return id;
}

// ---- Backing stores --------------------------------------------------------------

bool make_dib(DrawableImpl& drawable, int width, int height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!bitmap) return false;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) {
    DeleteObject(bitmap);
    return false;
  }
  SelectObject(dc, bitmap);
  drawable.bitmap = bitmap;
  drawable.bits = static_cast<uint32_t*>(bits);
  drawable.dc = dc;
  drawable.width = width;
  drawable.height = height;
  return true;
}

void resize_dib(DrawableImpl& drawable, int width, int height) {
  if (width <= 0 || height <= 0) return;
  if (width == drawable.width && height == drawable.height) return;
  DrawableImpl scratch;
  if (!make_dib(scratch, width, height)) return;
  dib_fill(scratch, 0, 0, width, height, drawable.background);
  if (drawable.bits) {
    int w = std::min(width, int(drawable.width));
    int h = std::min(height, int(drawable.height));
    for (int y = 0; y < h; y++)
      std::memcpy(scratch.bits + size_t(y) * width, drawable.bits + size_t(y) * drawable.width,
                  size_t(w) * 4);
  }
  dib_free(drawable);
  drawable.dc = scratch.dc;
  drawable.bitmap = scratch.bitmap;
  drawable.bits = scratch.bits;
  drawable.width = scratch.width;
  drawable.height = scratch.height;
}

void dib_free(DrawableImpl& drawable) {
  if (drawable.dc) DeleteDC(drawable.dc);
  if (drawable.bitmap) DeleteObject(drawable.bitmap);
  drawable.dc = nullptr;
  drawable.bitmap = nullptr;
  drawable.bits = nullptr;
  drawable.width = 0;
  drawable.height = 0;
}

void dib_fill(DrawableImpl& drawable, int x0, int y0, int x1, int y1, uint32_t pixel) {
  if (!drawable.bits) return;
  GdiFlush();  // NOTE: GDI may still be writing into the DIB section.
  for (int y = y0; y < y1; y++) {
    uint32_t* row = drawable.bits + size_t(y) * drawable.width;
    std::fill(row + x0, row + x1, pixel);
  }
}

uint32_t x11_test_pixel(Drawable d, int x, int y) {
  XLock lock(g_mu);
  DrawableImpl* impl = drawable_with_pixels(d);
  if (!impl || x < 0 || y < 0 || x >= impl->width || y >= impl->height) return 0xffffffff;
  GdiFlush();
  return impl->bits[size_t(y) * impl->width + x];
}

// ---- Pixmaps ---------------------------------------------------------------------

Pixmap XCreatePixmap(Display* /*display*/, Drawable /*d*/, unsigned int width, unsigned int height,
                     unsigned int depth) {
  XLock lock(g_mu);
  if (width == 0 || height == 0) return 0;
  auto pixmap = std::make_unique<DrawableImpl>();
  pixmap->depth = int32_t(depth);
  if (!make_dib(*pixmap, int(width), int(height))) return 0;
  return drawable_add(std::move(pixmap));
}

// A depth-1 pixmap whose pixels are the bits of `data`, rows padded to whole bytes,
// least significant bit first.
Pixmap XCreateBitmapFromData(Display* display, Drawable d, const char* data, unsigned int width,
                             unsigned int height) {
  XLock lock(g_mu);
  Pixmap pixmap = XCreatePixmap(display, d, width, height, 1);
  if (!pixmap || !data) return pixmap;
  DrawableImpl* impl = drawable_find(pixmap);
  size_t stride = (width + 7) / 8;
  for (unsigned y = 0; y < height; y++)
    for (unsigned x = 0; x < width; x++) {
      unsigned char byte = static_cast<unsigned char>(data[y * stride + x / 8]);
      impl->bits[size_t(y) * width + x] = (byte >> (x % 8)) & 1u;
    }
  return pixmap;
}

// Frees the store and takes the entry out of the table; its XID is not handed out again
// while the display is open.
int XFreePixmap(Display* /*display*/, Pixmap pixmap) {
  XLock lock(g_mu);
  DrawableImpl* d = drawable_find(pixmap);
  if (!d || d->is_window || d->is_root) return 0;
  dib_free(*d);
  g_drawables.erase(pixmap);
  return 1;
}

// ---- Clearing --------------------------------------------------------------------

int XClearWindow(Display* /*display*/, Window w) {
  XLock lock(g_mu);
  DrawableImpl* d = drawable_with_pixels(w);
  if (!d) return 0;
  dib_fill(*d, 0, 0, d->width, d->height, d->background);
  return 1;
}

// Clears the rectangle clipped to the store; with exposures, queues an Expose carrying
// the rectangle exactly as passed, whatever the window's event mask.
int XClearArea(Display* /*display*/, Window w, int x, int y, unsigned int width,
               unsigned int height, Bool exposures) {
  XLock lock(g_mu);
  DrawableImpl* d = drawable_with_pixels(w);
  if (!d) return 0;
  long long x1 = std::min<long long>(x + (long long)width, d->width);
  long long y1 = std::min<long long>(y + (long long)height, d->height);
  int x0 = std::max(x, 0);
  int y0 = std::max(y, 0);
  if (x0 < x1 && y0 < y1) dib_fill(*d, x0, y0, int(x1), int(y1), d->background);
  if (exposures) {
    XEvent ev = {};
    ev.xexpose.type = Expose;
    ev.xexpose.window = w;
    ev.xexpose.x = x;
    ev.xexpose.y = y;
    ev.xexpose.width = int(width);
    ev.xexpose.height = int(height);
    ev.xexpose.count = 0;
    enqueue(ev);
  }
  return 1;
}
