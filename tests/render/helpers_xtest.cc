// Drawing helpers on a real X server: fitting and measuring in a loaded font, the
// width cache bound, the caching switch, the flat fill's corner rule, the outline left
// out after a card, and style registration with font fallback.
#include <gtest/gtest.h>

#include <string>

#include "render/draw.h"
#include "render/style.h"
#include "xdisplay.h"

namespace {

// Runs the drawing, caching and style calls on a live display and judges them by pixels read back
// from a pixmap and by widths from XTextWidth. The base SetUp saves the design and connects; this
// one then turns caching on and loads the font that style() puts into its records. Tests change
// shared state such as the design, the caches and the record of the last fill, so the order of
// calls within a test matters. TearDown makes the caching switch undecided again and lets the base
// restore the design.
class HelpersX : public RenderX {
 protected:
  void SetUp() override {
    RenderX::SetUp();
    // A skip in the base SetUp returns only from that function, so this one has to stop by itself
    // when there is no display.
    if (!display_) return;
    // Caching is on whatever VANTLE_NO_CACHE says, because a decided state is not read again.
    xf::no_cache_state() = 0;
    putenv(const_cast<char*>("VANTLE_ROUNDED=on"));  // the design alone decides the look
    font_ = xf::load_font_cached(display_, "fixed");
    ASSERT_NE(font_, nullptr);
  }
  void TearDown() override {
    xf::no_cache_state() = -1;
    RenderX::TearDown();
  }

  // A style with pixels and RGB that agree (24-bit TrueColor: pixel = 0xRRGGBB).
  SStyle style(unsigned long bg, unsigned long border, int radius, int border_width) {
    SStyle s;
    s.bg = bg;
    s.border = border;
    // For 0xff8040 this gives 255, 128 and 64. Red is not masked, so the pixel must not exceed
    // 0xffffff.
    s.bg_rgb = Srgb{int(bg >> 16), int(bg >> 8 & 255), int(bg & 255)};
    s.border_rgb = Srgb{int(border >> 16), int(border >> 8 & 255), int(border & 255)};
    s.has_rgb = true;
    s.radius = radius;
    s.border_width = border_width;
    s.font = font_;
    return s;
  }

  // Held by the font cache, so TearDown does not free it.
  XFontStruct* font_ = nullptr;
};

TEST_F(HelpersX, FitTextInALoadedFont) {
  SStyle s;
  s.font = font_;
  // Limits are multiples of the measured cell, so the table does not depend on the font's size. In
  // 8 * cw + 2 the dots take three cells and five letters fit.
  const int cw = XTextWidth(font_, "a", 1);  // "fixed" is monospaced
  ASSERT_GT(cw, 0);
  const struct {
    const char* text;
    int max_width;
    const char* fitted;
  } kCases[] = {
      {"abcdefghij", 10 * cw, "abcdefghij"},
      {"abcdefghij", 8 * cw + 2, "abcde..."},
      {"abcdefghij", 2 * cw, "ab"},
      {"abcdefghij", 3 * cw, "..."},
      {"abcdefghij", 0, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.max_width);
    EXPECT_EQ(xf::fit_text(s, c.text, c.max_width), c.fitted);
  }
}

TEST_F(HelpersX, WidthCacheKeeps8193EntriesAndTheNextMissEmptiesIt) {
  auto& cache = xf::text_width_cache();
  cache.clear();
  // Distinct strings make each call a miss. The bound is tested before storing, so the cache
  // reaches 8193 entries, and the next miss clears them and leaves only its own.
  for (int i = 0; i < 8193; ++i) xf::text_width_cached(font_, "w" + std::to_string(i));
  ASSERT_EQ(cache.size(), 8193u);
  EXPECT_EQ(xf::text_width_cached(font_, "w8192"), XTextWidth(font_, "w8192", 5));
  EXPECT_EQ(cache.size(), 8193u) << "a hit does not empty it";
  EXPECT_EQ(xf::text_width_cached(font_, "fresh"), XTextWidth(font_, "fresh", 5));
  EXPECT_EQ(cache.size(), 1u);
  cache.clear();
}

TEST_F(HelpersX, CachingOffSendsEveryRequestToXlib) {
  xf::no_cache_state() = 1;
  // SetUp has already cached "fixed", so the count is compared with this value and not with zero.
  const size_t fonts = xf::font_cache().size();
  xf::text_width_cache().clear();
  XFontStruct* uncached = xf::load_font_cached(display_, "6x13");
  ASSERT_NE(uncached, nullptr);
  XFreeFont(display_, uncached);  // nothing else holds it
  EXPECT_EQ(xf::text_width_cached(font_, "abc"), XTextWidth(font_, "abc", 3));
  EXPECT_EQ(xf::alloc_color_cached(display_, screen_, 1, 2, 3), 0x010203ul);
  EXPECT_EQ(xf::font_cache().size(), fonts);
  EXPECT_TRUE(xf::text_width_cache().empty());

  xf::no_cache_state() = 0;
  EXPECT_EQ(xf::load_font_cached(display_, ""), nullptr);
  // NOTE: the Win32 font layer accepts any name; only a real failure can be checked.
  if (!xf::load_font_cached(display_, "-no-such-font-*")) {
    EXPECT_EQ(xf::font_cache().count({display_, "-no-such-font-*"}), 0u) << "failures not kept";
  }
  // With caching on both calls share one pointer, which the cache keeps, so it is not freed here.
  XFontStruct* f = xf::load_font_cached(display_, "6x13");
  EXPECT_EQ(xf::load_font_cached(display_, "6x13"), f);
  EXPECT_EQ(xf::alloc_color_cached(display_, screen_, 256 + 1, 2, 3), 0x010203ul) << "masked";
}

TEST_F(HelpersX, FlatFillRoundsOnlyWhenTwiceTheRadiusFits) {
  const Pixmap pm = make_pixmap(80, 60, 0xffffff);
  const SStyle s = style(0xff0000, 0x00ff00, 6, 1);  // design off: flat
  const struct {
    int x1, w;
    // Radius 6 needs a width above 12: at 12 the corner is square and red, at 13 it is cut and the
    // white background stays. The two rectangles do not overlap, so neither fill touches the
    // other's corner.
    unsigned long corner;  // pixel at (x1, 10)
  } kCases[] = {{10, 12, 0xff0000}, {40, 13, 0xffffff}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.w);
    xf::fill_rounded_rect(display_, pm, gc_, s, c.x1, 10, c.x1 + c.w, 50);
    EXPECT_EQ(pixel(pm, c.x1, 10), c.corner);
    EXPECT_EQ(pixel(pm, c.x1 + c.w / 2, 30), 0xff0000ul);
    const xf::RoundedFill& r = xf::rounded_fill_rect();
    EXPECT_FALSE(r.card_drawn);
    EXPECT_EQ(r.x2, c.x1 + c.w);
  }
}

TEST_F(HelpersX, OutlineAfterACardIsLeftOutForAOnePixelBorder) {
  xf::design_ref().enabled = true;
  const unsigned long kRing = 0x00ff00;
  for (int bw : {1, 2}) {
    SCOPED_TRACE(bw);
    const Pixmap pm = make_pixmap(200, 120, 0x101010);
    const SStyle s = style(0x808080, kRing, 6, bw);
    xf::fill_rounded_rect(display_, pm, gc_, s, 40, 30, 160, 70);
    ASSERT_TRUE(xf::rounded_fill_rect().card_drawn);
    xf::draw_rounded_outline(display_, pm, gc_, s, 40, 30, 160, 70);
    // The outline call clears the flag whether or not it draws the ring.
    EXPECT_FALSE(xf::rounded_fill_rect().card_drawn);
    bool ring_drawn = false;
    // Scans five rows around the top edge at y = 30, since a wider line may lie on either side of
    // it.
    for (int y = 28; y <= 32; ++y) ring_drawn = ring_drawn || pixel(pm, 100, y) == kRing;
    EXPECT_EQ(ring_drawn, bw >= 2);
    XFreePixmap(display_, pm);
    // make_pixmap remembers only the latest pixmap, so each is freed in its own round; zero keeps
    // TearDown from freeing it twice.
    pixmap_ = 0;
  }
  // Another rectangle than the one filled is always outlined.
  const Pixmap pm = make_pixmap(200, 120, 0x101010);
  const SStyle s = style(0x808080, kRing, 0, 1);
  xf::fill_rounded_rect(display_, pm, gc_, s, 40, 30, 160, 70);
  // x2 is 150 where the fill had 160, so the record does not match and even a one-pixel border is
  // drawn.
  xf::draw_rounded_outline(display_, pm, gc_, s, 40, 30, 150, 70);
  EXPECT_EQ(pixel(pm, 150, 50), kRing);
}

TEST_F(HelpersX, PolishedControlIsOneCardOrFillPlusOutline) {
  const Pixmap pm = make_pixmap(200, 80, 0x101010);
  SStyle s = style(0x808080, 0x00ff00, 0, 1);
  xf::draw_polished_control(display_, pm, gc_, s, 20, 20, 170, 54);  // flat
  EXPECT_EQ(pixel(pm, 20, 20), 0x00ff00ul);
  EXPECT_EQ(pixel(pm, 95, 37), 0x808080ul);
  xf::design_ref().enabled = true;
  // Wipes the flat control, whose green corner would otherwise still be there for the next check.
  fill(pm, 0, 0, 200, 80, 0x101010);
  xf::draw_polished_control(display_, pm, gc_, s, 20, 20, 170, 54);
  EXPECT_EQ(pixel(pm, 20, 20), 0x101010ul) << "rounded corner shows the shadowed background";
  EXPECT_NE(pixel(pm, 95, 62), 0x101010ul) << "drop shadow below";
}

TEST_F(HelpersX, AddStyleFallsBackToFixed) {
  SStyle_Manager mgr(display_, 0, screen_, gc_);
  // Captured because a fallback that succeeds must not print the failure line.
  testing::internal::CaptureStdout();
  mgr.add_style_ex("default", {225, 225, 225}, {120, 120, 120}, {60, 60, 60}, {20, 20, 20}, 6, 1,
                   "-no-such-font-*");
  mgr.add_style_ex("dark", {45, 45, 48}, {20, 20, 22}, {200, 200, 200}, {240, 240, 240}, 6, 1, "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_EQ(mgr.styles.size(), 2u);
  // The empty name gives the current style, here the first one added.
  const SStyle s = mgr.resolve("");
  XFontStruct* asked = xf::load_font_cached(display_, "-no-such-font-*");
  // Pointers can be compared because the cache returns the same font for the same name.
  EXPECT_EQ(s.font, asked ? asked : xf::load_font_cached(display_, "fixed"));
  EXPECT_EQ(mgr.resolve("dark").font, xf::load_font_cached(display_, "fixed"));
  EXPECT_EQ(s.bg, 0xe1e1e1ul);
  EXPECT_EQ(s.fg_rgb.r, 20);
  EXPECT_TRUE(s.has_rgb);
  // The third colour argument is the border: 200 is 0xc8 in each channel.
  EXPECT_EQ(mgr.resolve("dark").border, 0xc8c8c8ul);
}

}  // namespace
