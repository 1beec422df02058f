// Client-side images where the Win32 layer promises more than Xlib (tests/xlib/ holds
// the cases that hold on both sides): images without a display or visual, pixel access
// that checks its bounds, XGetImage that pads with zeros on every side of the store, and
// XPutImage's answers for a null GC, dead drawables, bad images and height 0.
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/x11_win32/x11_fixture.h"

namespace {

constexpr uint32_t kRed = 0xff0000;

// An image over a zeroed caller buffer that the test keeps (data is unhooked before
// XDestroyImage).
struct OwnImage {
  OwnImage(unsigned depth, int width, int height) : bytes(size_t(width) * height * 4 + 8) {
    image = XCreateImage(nullptr, nullptr, depth, ZPixmap, 0, bytes.data(), unsigned(width),
                         unsigned(height), 0, 0);
  }
  ~OwnImage() {
    image->data = nullptr;
    XDestroyImage(image);
  }
  std::vector<char> bytes;
  XImage* image = nullptr;
};

// A width x height image in which every pixel is `pixel`.
struct SolidImage : OwnImage {
  SolidImage(int width, int height, uint32_t pixel) : OwnImage(32, width, height) {
    for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++) XPutPixel(image, x, y, pixel);
  }
};

// No display, no visual, bitmap_pad 0: the layer fills in what Xlib would refuse.
TEST(XCreateImage, NeedsNoDisplayVisualOrPad) {
  struct Row {
    unsigned depth;
    unsigned width;
    int pad, bytes_per_line;
    int want_pad, want_bpp, want_bpl;
  };
  const Row rows[] = {
      {32, 10, 0, 0, 32, 32, 40},  // pad 0 means 32
      {1, 10, 0, 0, 32, 1, 2},     // bitmap rows rounded up to bytes
      {0, 9, 8, 0, 8, 1, 2},       // depth 0 is a bitmap too; the pad is kept
  };
  char buffer[64];
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "depth " << r.depth << " width " << r.width);
    XImage* image = XCreateImage(nullptr, nullptr, r.depth, ZPixmap, 3, buffer, r.width, 2, r.pad,
                                 r.bytes_per_line);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->bitmap_pad, r.want_pad);
    EXPECT_EQ(image->bits_per_pixel, r.want_bpp);
    EXPECT_EQ(image->bytes_per_line, r.want_bpl);
    EXPECT_EQ(image->depth, int(r.depth));
    EXPECT_EQ(image->xoffset, 3);
    EXPECT_EQ(image->data, buffer);  // wrapped, not copied
    EXPECT_EQ(image->byte_order, LSBFirst);
    EXPECT_EQ(image->bitmap_unit, 32);
    EXPECT_EQ(image->red_mask, 0xff0000u);
    EXPECT_EQ(image->blue_mask, 0xffu);
    EXPECT_EQ(image->obdata, nullptr);
    EXPECT_EQ(image->f.get_pixel, nullptr);
    image->data = nullptr;
    EXPECT_EQ(XDestroyImage(image), 1);
  }
  EXPECT_EQ(XDestroyImage(nullptr), 0);
}

TEST(XPixel, OutsideTheImageReadsZeroAndWritesNothing) {
  OwnImage own(32, 4, 3);
  std::vector<char> before = own.bytes;
  const int points[][2] = {{4, 0}, {-1, 0}, {0, 3}, {0, -1}};
  for (const auto& p : points) {
    SCOPED_TRACE(testing::Message() << p[0] << "," << p[1]);
    EXPECT_EQ(XPutPixel(own.image, p[0], p[1], kRed), 0);
    EXPECT_EQ(XGetPixel(own.image, p[0], p[1]), 0u);
  }
  EXPECT_EQ(own.bytes, before);
  EXPECT_EQ(XGetPixel(nullptr, 0, 0), 0u);
  EXPECT_EQ(XPutPixel(nullptr, 0, 0, 1), 0);
}

class ImageTest : public CanvasTest {
 protected:
  void fill(int x, int y, int w, int h, uint32_t pixel) {
    XSetForeground(display_, gc_, pixel);
    XFillRectangle(display_, canvas_, gc_, x, y, unsigned(w), unsigned(h));
  }
};

TEST_F(ImageTest, GetImageZeroesWhatLiesOutsideTheStore) {
  fill(0, 0, kSize, kSize, kRed);
  struct Row {
    int x, y;
    int inside_from, inside_to;  // columns of the image that come from the store
    bool row1_inside;
  };
  const Row rows[] = {
      {kSize - 10, 0, 0, 10, true},   // 5 columns past the right edge
      {-2, kSize - 1, 2, 15, false},  // 2 columns before the left, row 1 below
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "at " << r.x << "," << r.y);
    XImage* image = XGetImage(display_, canvas_, r.x, r.y, 15, 2, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->bytes_per_line, 60);
    EXPECT_EQ(image->bits_per_pixel, 32);
    EXPECT_EQ(image->depth, 32);
    EXPECT_EQ(image->format, ZPixmap);
    for (int y = 0; y < 2; y++)
      for (int x = 0; x < 15; x++) {
        bool inside = x >= r.inside_from && x < r.inside_to && (y == 0 || r.row1_inside);
        EXPECT_EQ(XGetPixel(image, x, y), inside ? kRed : 0u) << x << "," << y;
      }
    XDestroyImage(image);
  }
}

TEST_F(ImageTest, PutImageAnswers) {
  SolidImage img(2, 2, kRed);
  EXPECT_EQ(XPutImage(display_, canvas_, nullptr, img.image, 0, 0, 0, 0, 1, 1), 1);
  EXPECT_EQ(at(0, 0), kRed);  // null GC: the display's default GC
  Pixmap freed = XCreatePixmap(display_, 1, 8, 8, 32);
  XFreePixmap(display_, freed);
  for (Drawable dead : {Drawable{0}, freed, Drawable{999}}) {
    SCOPED_TRACE(dead);
    EXPECT_EQ(XPutImage(display_, dead, gc_, img.image, 0, 0, 0, 0, 2, 2), 0);
  }
  clear();
  EXPECT_EQ(XPutImage(display_, canvas_, gc_, img.image, 0, 0, 0, 0, 2, 0), 1);
  EXPECT_EQ(XPutImage(display_, canvas_, gc_, nullptr, 0, 0, 0, 0, 2, 2), 0);
  XRectangle clip = {0, 0, 4, 4};
  XSetClipRectangles(display_, gc_, 0, 0, &clip, 1, 0);
  EXPECT_EQ(XPutImage(display_, canvas_, gc_, img.image, 0, 0, 0, 0, 2, 0), 0);
  char* data = img.image->data;
  img.image->data = nullptr;
  EXPECT_EQ(XPutImage(display_, canvas_, gc_, img.image, 0, 0, 0, 0, 2, 2), 0);
  img.image->data = data;
  EXPECT_EQ(count(kRed), 0);
}

}  // namespace
