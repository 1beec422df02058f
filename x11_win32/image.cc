// Client-side images of the Xlib subset: XCreateImage wraps a caller's buffer,
// XGetImage copies a rectangle of a backing store, XPutImage writes one back (directly,
// or through a temporary store and BitBlt when the GC clips), and single-pixel access.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "x11_win32/internal.h"

namespace {

// Larger sides are refused: width x height x 4 bytes must fit in memory and an int.
constexpr unsigned kMaxSide = 1u << 15;

// A record with the fields every image of this layer shares; the rest is the caller's.
XImage* image_new(int width, int height, int format, char* data) {
  XImage* image = static_cast<XImage*>(std::calloc(1, sizeof(XImage)));
  if (!image) return nullptr;
  image->width = width;
  image->height = height;
  image->format = format;
  image->data = data;
  image->byte_order = LSBFirst;
  image->bitmap_unit = 32;
  image->bitmap_bit_order = LSBFirst;
  image->bitmap_pad = 32;
  image->depth = 32;
  image->bytes_per_line = width * 4;
  image->bits_per_pixel = 32;
  image->red_mask = 0xff0000;
  image->green_mask = 0xff00;
  image->blue_mask = 0xff;
  return image;
}

// True when (x, y) addresses a pixel of an image that has pixel memory.
bool image_holds(const XImage* image, int x, int y) {
  return image && image->data && x >= 0 && y >= 0 && x < image->width && y < image->height;
}

// The drawable when it is valid and still has pixel memory, else null.
DrawableImpl* drawable_pixels(Drawable d) {
  DrawableImpl* impl = drawable_find(d);
  return impl && impl->bits ? impl : nullptr;
}

// True when the GC limits where drawing lands (a clip mask or a clip rectangle list).
bool clipping_in_force(const _XGC* gc) {
  return gc && (gc->clip_mask != None || gc->use_clip_rects);
}

// Source pixel (i, j) of an XPutImage call, read as XGetPixel reads it.
uint32_t source_pixel(XImage* image, int src_x, int src_y, long long i, long long j) {
  long long x = src_x + i, y = src_y + j;
  if (x < 0 || y < 0 || x >= image->width || y >= image->height) return 0;
  return uint32_t(XGetPixel(image, int(x), int(y)));
}

// Clipped path: the pixels go into a temporary store, which BitBlt copies through the
// GC's clip region. False when the temporary store cannot be made (also for a zero size).
bool put_clipped(DrawableImpl& target, const _XGC& gc, XImage* image, int src_x, int src_y,
                 int dest_x, int dest_y, int width, int height) {
  DrawableImpl temp;
  if (!make_dib(temp, width, height)) return false;
  for (int j = 0; j < height; j++)
    for (int i = 0; i < width; i++)
      temp.bits[size_t(j) * width + i] = source_pixel(image, src_x, src_y, i, j);
  {
    Applied applied = apply_gc(target, gc, false);
    BitBlt(applied.dc, dest_x, dest_y, width, height, temp.dc, 0, 0, SRCCOPY);
  }
  dib_free(temp);
  return true;
}

}  // namespace

XImage* XCreateImage(Display* /*display*/, Visual* /*visual*/, unsigned int depth, int format,
                     int offset, char* data, unsigned int width, unsigned int height,
                     int bitmap_pad, int bytes_per_line) {
  XImage* image = image_new(int(width), int(height), format, data);
  if (!image) return nullptr;  // NOTE: only when the process is out of memory
  bool one_bit = depth <= 1;
  image->xoffset = offset;
  image->depth = int(depth);
  image->bitmap_pad = bitmap_pad ? bitmap_pad : 32;
  image->bits_per_pixel = one_bit ? 1 : 32;
  if (bytes_per_line)
    image->bytes_per_line = bytes_per_line;
  else
    image->bytes_per_line = one_bit ? int((width + 7) / 8) : int(width * 4);
  return image;
}

int XDestroyImage(XImage* ximage) {
  if (!ximage) return 0;
  std::free(ximage->data);
  std::free(ximage);
  return 1;
}

unsigned long XGetPixel(XImage* ximage, int x, int y) {
  if (!image_holds(ximage, x, y)) return 0;
  const unsigned char* row =
      reinterpret_cast<const unsigned char*>(ximage->data) + size_t(y) * ximage->bytes_per_line;
  if (ximage->bits_per_pixel == 1) return (row[x / 8] >> (x % 8)) & 1u;
  uint32_t word;
  std::memcpy(&word, row + size_t(x) * 4, 4);
  return word & 0xffffff;
}

int XPutPixel(XImage* ximage, int x, int y, unsigned long pixel) {
  if (!image_holds(ximage, x, y)) return 0;
  unsigned char* row =
      reinterpret_cast<unsigned char*>(ximage->data) + size_t(y) * ximage->bytes_per_line;
  if (ximage->bits_per_pixel == 1) {
    unsigned char bit = static_cast<unsigned char>(1u << (x % 8));
    row[x / 8] = static_cast<unsigned char>(pixel ? row[x / 8] | bit : row[x / 8] & ~bit);
    return 1;
  }
  uint32_t word = uint32_t(pixel);
  std::memcpy(row + size_t(x) * 4, &word, 4);
  return 1;
}

// A copy of the rectangle; pixels outside the store are 0. The data is always 32 bits
// per pixel whatever `format` says; plane_mask is ignored.
XImage* XGetImage(Display* /*display*/, Drawable d, int x, int y, unsigned int width,
                  unsigned int height, unsigned long /*plane_mask*/, int format) {
  XLock lock(g_mu);
  DrawableImpl* impl = drawable_pixels(d);
  if (!impl || width > kMaxSide || height > kMaxSide) return nullptr;
  size_t bytes = size_t(width) * height * 4;
  char* data = static_cast<char*>(std::malloc(bytes ? bytes : 1));
  if (!data) return nullptr;
  XImage* image = image_new(int(width), int(height), format, data);
  if (!image) {
    std::free(data);
    return nullptr;
  }
  GdiFlush();  // NOTE: GDI may still be writing into the DIB section.
  uint32_t* out = reinterpret_cast<uint32_t*>(data);
  for (long long j = 0; j < height; j++) {
    long long sy = y + j;
    for (long long i = 0; i < width; i++) {
      long long sx = x + i;
      bool inside = sx >= 0 && sy >= 0 && sx < impl->width && sy < impl->height;
      *out++ = inside ? impl->bits[size_t(sy) * impl->width + size_t(sx)] : 0u;
    }
  }
  return image;
}

// Without clipping the pixels are written straight into the store (the GC's function
// is not applied); with clipping they go through the clip region.
int XPutImage(Display* /*display*/, Drawable d, GC gc, XImage* image, int src_x, int src_y,
              int dest_x, int dest_y, unsigned int width, unsigned int height) {
  XLock lock(g_mu);
  DrawableImpl* impl = drawable_pixels(d);
  if (!impl || !image || !image->data) return 0;
  if (!gc) gc = g_display ? g_display->default_gc : nullptr;
  if (clipping_in_force(gc))
    return put_clipped(*impl, *gc, image, src_x, src_y, dest_x, dest_y, int(width), int(height))
               ? 1
               : 0;
  // Only the rows and columns that land inside the store are visited.
  long long j0 = std::max(0LL, -(long long)dest_y);
  long long j1 = std::min<long long>(height, (long long)impl->height - dest_y);
  long long i0 = std::max(0LL, -(long long)dest_x);
  long long i1 = std::min<long long>(width, (long long)impl->width - dest_x);
  GdiFlush();
  for (long long j = j0; j < j1; j++) {
    uint32_t* row = impl->bits + size_t(dest_y + j) * impl->width;
    for (long long i = i0; i < i1; i++) row[dest_x + i] = source_pixel(image, src_x, src_y, i, j);
  }
  return 1;
}
