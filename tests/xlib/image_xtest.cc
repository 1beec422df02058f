// Client-side images: the members XCreateImage derives, single-pixel access, XGetImage
// from a drawable and XPutImage into one, with and without clipping. The same cases run
// against the X server and the Win32 layer; differences.h names where they part.
#include <cstdint>
#include <cstring>

#include "tests/xlib/xlib_fixture.h"

namespace xlib_test {
namespace {

// The two colours share no bits, so XORing them gives 0xff00ff, which cannot be mistaken for
// either.
constexpr unsigned long kRed = 0xff0000;
constexpr unsigned long kBlue = 0x0000ff;

// An image over a zeroed buffer that the test keeps (data is unhooked before
// XDestroyImage).
struct OwnImage {
  // Four bytes per pixel hold a 32-bit image, and a 1-bit image needs far less. The width is
  // widened to size_t first so that the product is not computed in int. A line length of 0 makes
  // XCreateImage work it out from width and pad.
  OwnImage(Display* display, int depth, int width, int height)
      : bytes(static_cast<size_t>(width) * height * 4 + 64) {
    image = XCreateImage(display, VNXDefaultVisual(display, VNXDefaultScreen(display)),
                         static_cast<unsigned>(depth), ZPixmap, 0, bytes.data(),
                         static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  }
  ~OwnImage() {
    if (!image) return;
    // XDestroyImage frees the data it finds, but this memory belongs to the vector, which releases
    // it itself.
    image->data = nullptr;
    XDestroyImage(image);
  }
  // A copy would destroy the same XImage a second time.
  OwnImage(const OwnImage&) = delete;
  OwnImage& operator=(const OwnImage&) = delete;
  // Every pixel `pixel`.
  void paint(unsigned long pixel) {
    // The image must exist: a failed XCreateImage leaves the pointer null, and this loop does not
    // check it.
    for (int y = 0; y < image->height; y++)
      for (int x = 0; x < image->width; x++) XPutPixel(image, x, y, pixel);
  }
  // The image points straight into this buffer, so it must not be resized while the image lives.
  std::vector<char> bytes;
  XImage* image = nullptr;
};

class ImageTest : public CanvasTest {
 protected:
  void fill(int x, int y, int w, int h, unsigned long pixel) {
    // A GC of its own keeps the background independent of whatever function or clip the test has
    // set on gc_, and leaves gc_ unchanged. Width and height must not be negative, since the casts
    // would turn them into huge values.
    GC plain = XCreateGC(display_, canvas_, 0, nullptr);
    XSetForeground(display_, plain, pixel);
    XFillRectangle(display_, canvas_, plain, x, y, static_cast<unsigned>(w),
                   static_cast<unsigned>(h));
    XFreeGC(display_, plain);
  }
};

TEST_F(XlibTest, CreateImageDerivesPadLineAndPixelSize) {
  const struct {
    int depth;
    unsigned width;
    // A line length of 0 asks for a derived one: 10 pixels of 32 bits take 40 bytes, and 10 pixels
    // of 1 bit are padded to 4 bytes or rounded up to 2. In the last row, 3 pixels need only 12
    // bytes, yet the given 20 must stay.
    int pad, bytes_per_line;
    int want_bpp, want_bpl;
  } rows[] = {
      {0, 10, 32, 0, 32, 40},  // depth 0 stands for the screen's: rows of width x 4
      {1, 10, 32, 0, 1, per_side(Difference::kBitmapRows, 4, 2)},
      {0, 3, 16, 20, 32, 20},  // a given line length is kept
  };
  char buffer[256];
  for (const auto& r : rows) {
    const int depth = r.depth ? r.depth : depth_;
    SCOPED_TRACE(testing::Message() << "depth " << depth << " width " << r.width);
    XImage* image =
        XCreateImage(display_, VNXDefaultVisual(display_, screen_), static_cast<unsigned>(depth),
                     ZPixmap, 3, buffer, r.width, 2, r.pad, r.bytes_per_line);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->bitmap_pad, r.pad);
    EXPECT_EQ(image->bits_per_pixel, r.want_bpp);
    EXPECT_EQ(image->bytes_per_line, r.want_bpl);
    EXPECT_EQ(image->depth, depth);
    EXPECT_EQ(image->width, static_cast<int>(r.width));
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->xoffset, 3);
    EXPECT_EQ(image->format, ZPixmap);
    EXPECT_EQ(image->data, buffer);  // wrapped, not copied
    EXPECT_EQ(image->byte_order, LSBFirst);
    EXPECT_EQ(image->bitmap_unit, 32);
    EXPECT_EQ(image->red_mask, 0xff0000u);
    EXPECT_EQ(image->green_mask, 0xff00u);
    EXPECT_EQ(image->blue_mask, 0xffu);
    // The buffer is on the stack, so XDestroyImage must not get to free it.
    image->data = nullptr;
    EXPECT_EQ(XDestroyImage(image), 1);
  }
  XImage* unpadded = XCreateImage(display_, VNXDefaultVisual(display_, screen_),
                                  static_cast<unsigned>(depth_), ZPixmap, 0, buffer, 10, 2, 0, 0);
  EXPECT_EQ(unpadded != nullptr, per_side(Difference::kBitmapRows, false, true));
  // Only one side makes this image, so the remaining checks depend on it.
  if (unpadded) {
    EXPECT_EQ(unpadded->bitmap_pad, 32);
    unpadded->data = nullptr;
    XDestroyImage(unpadded);
  }
}

TEST_F(XlibTest, PutPixelStoresTheFullWordAndGetPixelReadsTheColour) {
  OwnImage own(display_, depth_, 4, 3);
  ASSERT_EQ(XPutPixel(own.image, 1, 2, 0xff123456), 1);
  std::uint32_t word = 0;
  // Row 2, column 1 starts at byte 2 * 16 + 4 = 36 when a line is 16 bytes. Copying the bytes out
  // avoids reading a char buffer through an integer pointer.
  std::memcpy(&word, own.bytes.data() + 2 * own.image->bytes_per_line + 1 * 4, 4);
  EXPECT_EQ(word, 0xff123456u);
  // The top byte 0xff is stored but is not part of the colour that is read back.
  EXPECT_EQ(XGetPixel(own.image, 1, 2), 0x123456u);
  EXPECT_EQ(XGetPixel(own.image, 2, 2), 0u);
}

TEST_F(XlibTest, BitmapBitsAreLeastSignificantFirst) {
  OwnImage own(display_, 1, 10, 2);
  ASSERT_NE(own.image, nullptr);
  ASSERT_EQ(own.image->bitmap_bit_order, LSBFirst);
  // Pixel 9 is bit 1 of its row's second byte, so the byte becomes 0x02. Starting from
  // bytes_per_line finds that byte whether rows take 2 or 4 bytes.
  const int second_byte_of_row_1 = own.image->bytes_per_line + 1;
  ASSERT_EQ(XPutPixel(own.image, 9, 1, 7), 1);  // any non-zero value sets the bit
  EXPECT_EQ(static_cast<unsigned char>(own.bytes[second_byte_of_row_1]), 0x02);
  EXPECT_EQ(XGetPixel(own.image, 9, 1), 1u);
  EXPECT_EQ(XGetPixel(own.image, 8, 1), 0u);
  ASSERT_EQ(XPutPixel(own.image, 9, 1, 0), 1);
  EXPECT_EQ(own.bytes[second_byte_of_row_1], 0);
}

TEST_F(ImageTest, GetImageCopiesTheDrawablesPixels) {
  fill(0, 0, kSize, kSize, kRed);
  // The blue run covers the last three columns of row 1; the image starts at kSize - 10, so they
  // become its columns 7 to 9.
  fill(kSize - 3, 1, 3, 1, kBlue);
  XImage* image = XGetImage(display_, canvas_, kSize - 10, 0, 10, 2, AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 10);
  EXPECT_EQ(image->height, 2);
  EXPECT_EQ(image->bits_per_pixel, 32);
  EXPECT_EQ(image->bytes_per_line, 40);
  EXPECT_EQ(image->format, ZPixmap);
  for (int x = 0; x < 10; x++) {
    // The mask limits the comparison to the colour, whatever the top byte holds.
    EXPECT_EQ(XGetPixel(image, x, 0) & 0xffffff, kRed) << x;
    EXPECT_EQ(XGetPixel(image, x, 1) & 0xffffff, x >= 7 ? kBlue : kRed) << x;
  }
  XDestroyImage(image);
}

TEST_F(ImageTest, GetImageOfARectangleOutsideTheDrawable) {
  fill(0, 0, kSize, kSize, kRed);
  XImage* image = nullptr;
  const Answer a = answer(display_, [&] {
    image = XGetImage(display_, canvas_, kSize - 10, 0, 15, 2, AllPlanes, ZPixmap);
    return image != nullptr;
  });
  EXPECT_EQ(a.error, per_side(Difference::kGetImageOutside, BadMatch, 0));
  // The test stops on a mismatch, and the return after it ends the side where null is the expected
  // answer.
  ASSERT_EQ(image != nullptr, per_side(Difference::kGetImageOutside, false, true));
  if (!image) return;
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 15; x++)
      EXPECT_EQ(XGetPixel(image, x, y), x < 10 ? kRed : 0u) << x << "," << y;
  XDestroyImage(image);
}

TEST_F(ImageTest, GetImageOfADeadDrawableIsNull) {
  Pixmap freed = XCreatePixmap(display_, root_, 8, 8, static_cast<unsigned>(depth_));
  XFreePixmap(display_, freed);
  // One identifier was never valid and the other no longer is; both must be turned down alike.
  for (Drawable d : {Drawable{0}, freed}) {
    SCOPED_TRACE(d);
    const Answer a = answer(display_, [&] {
      XImage* image = XGetImage(display_, d, 0, 0, 4, 4, AllPlanes, ZPixmap);
      // An image made against expectation is still released before the result is reported.
      if (image) XDestroyImage(image);
      return image != nullptr;
    });
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.error, per_side(Difference::kRefusals, BadDrawable, 0));
  }
}

TEST_F(ImageTest, PutImageWritesPlainPixelsCroppedToTheDrawable) {
  fill(0, 0, kSize, kSize, kBlue);
  OwnImage img(display_, depth_, 4, 4);
  img.paint(kRed);
  // XOR over a blue background tells whether the put obeys the GC's function: 0xff00ff if it does,
  // plain red if not.
  XSetFunction(display_, gc_, GXxor);
  XPutImage(display_, canvas_, gc_, img.image, 0, 0, 10, 10, 4, 4);
  EXPECT_EQ(at(10, 10), per_side(Difference::kMixFunction, kRed ^ kBlue, kRed));
  EXPECT_EQ(at(13, 13), per_side(Difference::kMixFunction, kRed ^ kBlue, kRed));
  // The 4x4 image ends at x = 13, so the next column keeps the background.
  EXPECT_EQ(at(14, 10), kBlue);
  // The checks below expect plain red, which XOR would not give on the server.
  XSetFunction(display_, gc_, GXcopy);
  // Partly outside the drawable, and asking for more than the image holds.
  XPutImage(display_, canvas_, gc_, img.image, 0, 0, -2, kSize - 2, 6, 6);
  EXPECT_EQ(at(0, kSize - 1), kRed);
  EXPECT_EQ(at(1, kSize - 2), kRed);
  EXPECT_EQ(at(2, kSize - 1), per_side(Difference::kPutImageBeyondImage, kBlue, 0ul));
}

TEST_F(ImageTest, ClippedPutChangesOnlyPixelsInsideTheRectangles) {
  XRectangle clip = {12, 12, 2, 2};
  XSetClipRectangles(display_, gc_, 0, 0, &clip, 1, Unsorted);
  OwnImage img(display_, depth_, 6, 6);
  img.paint(kRed);
  XPutImage(display_, canvas_, gc_, img.image, 0, 0, 10, 10, 6, 6);
  // The image covers 10 to 15 both ways, but the clip leaves only the 2x2 block at (12, 12).
  EXPECT_EQ(count(kRed), 4);
  EXPECT_EQ(at(12, 12), kRed);
  EXPECT_EQ(at(13, 13), kRed);
  // This pixel is inside the image and one column left of the clip, so it must keep the canvas's
  // white.
  EXPECT_EQ(at(11, 12), kWhite);
}

}  // namespace
}  // namespace xlib_test
