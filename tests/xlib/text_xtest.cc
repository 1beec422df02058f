// Fonts and text with the names every X server has (the "fixed" family): metrics,
// widths, and where XDrawString and XDrawImageString paint. The same cases run against
// the X server and the Win32 layer; differences.h names where they part.
#include "tests/xlib/xlib_fixture.h"

namespace xlib_test {
namespace {

// The cases load fonts through FontTest, which records each one and frees it before the canvas
// goes. Metrics and widths are checked on the font alone; the painting case also puts the font in
// the canvas GC, draws, reads the pixmap back and sorts its pixels by colour and place. No glyph
// shapes are compared, so different fonts can pass the same checks.
constexpr const char* kFixed13 = "-misc-fixed-medium-r-normal--13-*";
constexpr const char* kFixed20 = "-misc-fixed-medium-r-normal--20-*";

class FontTest : public CanvasTest {
 protected:
  // The fixture owns the result, so a caller must not free it. Null is returned unrecorded, and
  // callers assert before using the font.
  XFontStruct* load(const char* name) {
    XFontStruct* font = XLoadQueryFont(display_, name);
    if (font) fonts_.push_back(font);
    return font;
  }
  // The base call must stay, or the canvas and its GC would leak.
  void TearDown() override {
    for (XFontStruct* f : fonts_) XFreeFont(display_, f);
    CanvasTest::TearDown();
  }
  std::vector<XFontStruct*> fonts_;
};

TEST_F(FontTest, FixedFontsAreMonospacedWithTheirOwnIds) {
  XFontStruct* fixed = load("fixed");
  XFontStruct* again = load("fixed");
  XFontStruct* named = load(kFixed13);
  ASSERT_TRUE(fixed && again && named);
  // Two loads of one name need separate structs, because TearDown frees once per load.
  EXPECT_NE(fixed, again);
  EXPECT_NE(fixed->fid, again->fid);
  EXPECT_NE(fixed->fid, named->fid);
  for (XFontStruct* f : {fixed, named}) {
    EXPECT_GT(f->ascent, 0);
    EXPECT_GE(f->descent, 0);
    EXPECT_GT(f->min_bounds.width, 0);
    EXPECT_EQ(f->min_bounds.width, f->max_bounds.width);
    EXPECT_EQ(XTextWidth(f, "M", 1), f->max_bounds.width);
    EXPECT_EQ(f->ascent + f->descent, per_side(Difference::kFontHeight, 13, 15));
  }
  XFontStruct* big = load(kFixed20);
  ASSERT_NE(big, nullptr);
  EXPECT_GT(big->ascent + big->descent, fixed->ascent + fixed->descent);
  EXPECT_GT(big->max_bounds.width, fixed->max_bounds.width);
}

TEST_F(FontTest, UnknownFontName) {
  XFontStruct* font = load("-nosuchfoundry-nosuchfamily-medium-r-normal--13-*");
  EXPECT_EQ(font != nullptr, per_side(Difference::kFontNames, false, true));
}

TEST_F(FontTest, TextWidthCountsTheGivenBytes) {
  XFontStruct* fixed = load("fixed");
  ASSERT_NE(fixed, nullptr);
  // Widths are expected in multiples of this one, and the count decides, not the terminating zero:
  // "MMMM" with 2 gives 2 * m. The two bytes of e-acute are two characters to the X server and one
  // to the layer.
  const int m = XTextWidth(fixed, "M", 1);
  const struct {
    const char* text;
    int count;
    int width;
  } cases[] = {
      {"MMMM", 4, 4 * m},
      {"MMMM", 2, 2 * m},
      {"abc", 0, 0},
      {"i.W", 3, 3 * m},  // every character of a fixed font is as wide as the others
      {"\xc3\xa9", 2, per_side(Difference::kTextEncoding, 2 * m, m)},  // e-acute in UTF-8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " " << c.count);
    EXPECT_EQ(XTextWidth(fixed, c.text, c.count), c.width);
  }
}

TEST_F(FontTest, StringsPaintAboveTheirBaselineInTheirBox) {
  XFontStruct* font = load(kFixed20);
  ASSERT_NE(font, nullptr);
  XSetFont(display_, gc_, font->fid);
  // Red differs from both the white canvas and the black ink, so a filled box can be told from
  // either.
  constexpr unsigned long kRed = 0xff0000;
  XSetBackground(display_, gc_, kRed);
  const int x = 4, baseline = 30;
  const int width = XTextWidth(font, "HH", 2);
  const struct {
    const char* name;
    int (*draw)(Display*, Drawable, GC, int, int, const char*, int);
    bool box;  // the text's box is filled with the background first
  } cases[] = {
      {"XDrawString", XDrawString, false},
      {"XDrawImageString", XDrawImageString, per_side(Difference::kImageTextBox, true, false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // clear() fills through a GC of its own, so the font and red background set on gc_ last
    // through both cases.
    clear();
    XSetForeground(display_, gc_, kBlack);
    c.draw(display_, canvas_, gc_, x, baseline, "HH", 2);
    const Pixels p = read();
    int ink = 0, outside = 0, background = 0;
    for (int py = 0; py < kSize; py++)
      for (int px = 0; px < kSize; px++) {
        const unsigned long v = p.at(px, py);
        if (v == kWhite) continue;
        // With x = 4 the box spans columns 3 to 4 + width, a pixel of slack on each side.
        const bool in_box = px >= x - 1 && px <= x + width && py >= baseline - font->ascent &&
                            py <= baseline + font->descent;
        outside += !in_box;
        background += v == kRed;
        ink += v == kBlack && py < baseline && py >= baseline - font->ascent;
      }
    EXPECT_GT(ink, 10);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(background > 0, c.box) << background;
  }
}

}  // namespace
}  // namespace xlib_test
