// The drawing helper's colours at the display's depth, read back from a pixmap. ctest
// runs this program on an Xvfb of depth 30 on Linux (10 bits a channel), where a colour
// scaled short of 0xffff shows: white must be all ones and every 8-bit value v must give
// the top bits of v * 257. The Win32 layer keeps 8 bits a channel: there v stays v.
#include <gtest/gtest.h>

#include <cmath>

#include "render/draw.h"
#include "tests/render/xdisplay.h"

namespace {

#ifdef _WIN32
constexpr int kChannelBits = 8;
#else
constexpr int kChannelBits = 10;  // the server tests/CMakeLists.txt asks for
#endif

int bits_of(unsigned long mask) {
  int n = 0;
  for (; mask; mask >>= 1) n += static_cast<int>(mask & 1);
  return n;
}

int shift_of(unsigned long mask) {
  int n = 0;
  for (; mask && !(mask & 1); mask >>= 1) ++n;
  return n;
}

class ColourDepth : public RenderX {
 protected:
  void SetUp() override {
    RenderX::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Visual* visual = VNXDefaultVisual(display_, screen_);
    ASSERT_NE(visual, nullptr);
    masks_[0] = visual->red_mask;
    masks_[1] = visual->green_mask;
    masks_[2] = visual->blue_mask;
    for (unsigned long mask : masks_) ASSERT_EQ(bits_of(mask), kChannelBits) << std::hex << mask;
    make_pixmap(1, 1, 0);
  }

  // The pixel alloc_color_cached gives for (r, g, b), drawn into the pixmap and read back.
  unsigned long drawn(int r, int g, int b) {
    const unsigned long p = xf::alloc_color_cached(display_, screen_, r, g, b);
    fill(pixmap_, 0, 0, 1, 1, p);
    XSync(display_, False);
    XImage* image = XGetImage(display_, pixmap_, 0, 0, 1, 1, AllPlanes, ZPixmap);
    if (!image) return ~0ul;
    const unsigned long back = XGetPixel(image, 0, 0) & (masks_[0] | masks_[1] | masks_[2]);
    XDestroyImage(image);
    EXPECT_EQ(back, p) << "what was drawn is what was allocated";
    return back;
  }

  unsigned long masks_[3] = {};
};

TEST_F(ColourDepth, WhiteIsAllOnesAndBlackAllZeros) {
  EXPECT_EQ(drawn(255, 255, 255), masks_[0] | masks_[1] | masks_[2]);
  EXPECT_EQ(drawn(0, 0, 0), 0ul);
}

// Each channel on its own, every value: the server keeps the top bits of v * 257 (it
// truncates: 43 gives 172, where 43 * 1023 / 255 is 172.5), less than one step from v
// scaled to the channel's range.
TEST_F(ColourDepth, EveryChannelValueOnTheFullScale) {
  const int top = (1 << kChannelBits) - 1;
  for (int channel = 0; channel < 3; ++channel) {
    const int shift = shift_of(masks_[channel]);
    for (int v = 0; v < 256; ++v) {
      SCOPED_TRACE(testing::Message() << "channel " << channel << ", value " << v);
      const int rgb[3] = {channel == 0 ? v : 0, channel == 1 ? v : 0, channel == 2 ? v : 0};
      const unsigned long got = (drawn(rgb[0], rgb[1], rgb[2]) & masks_[channel]) >> shift;
      EXPECT_EQ(got, static_cast<unsigned long>(v * 257) >> (16 - kChannelBits));
      EXPECT_LT(std::fabs(static_cast<double>(got) - v * top / 255.0), 1.0) << "full scale";
    }
  }
}

}  // namespace
