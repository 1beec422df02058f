// Fonts of the Win32 layer (tests/xlib/ holds the text cases that hold on both sides):
// what XLoadQueryFont reads out of any name (face, pixel height, weight, slant, as the
// created Win32 font records them), the metrics of both faces, font ids, and
// XTextWidth's answers for null arguments and structures it did not make.
#include <gtest/gtest.h>

#include <string>

#include "tests/x11_win32/x11_fixture.h"

namespace {

// The creation parameters of a loaded font's Win32 font.
LOGFONTW logfont_of(const XFontStruct* font) {
  // Zeroed first, so an id missing from g_fonts yields an empty face and height 0, which fail the
  // comparisons instead of leaving stray values.
  LOGFONTW lf = {};
  auto it = g_fonts.find(font->fid);
  if (it != g_fonts.end()) GetObjectW(it->second.hfont, sizeof(lf), &lf);
  return lf;
}

}  // namespace

TEST_F(DisplayTest, FontNamesChooseFaceHeightWeightAndSlant) {
  struct {
    const char* name;
    const wchar_t* face;
    // Negative because Win32 then takes the value as character height rather than cell height. The
    // number is the field after the seventh dash: "a-b-c-d-e-f-g-20" gives -20. A star, a zero, an
    // empty field or a name with too few dashes gives -13.
    int height;
    int weight;
    bool italic;
  } cases[] = {
      {nullptr, L"Consolas", -13, FW_NORMAL, false},
      {"fixed", L"Consolas", -13, FW_NORMAL, false},
      {"-misc-fixed-medium-r-normal--13-*", L"Consolas", -13, FW_NORMAL, false},
      {"Mono", L"Consolas", -13, FW_NORMAL, false},
      {"COURIER", L"Consolas", -13, FW_NORMAL, false},
      {"DejaVu Sans", L"Tahoma", -13, FW_NORMAL, false},
      {"helvetica", L"Tahoma", -13, FW_NORMAL, false},
      {"a-b-c-d-e-f-g-20", L"Tahoma", -20, FW_NORMAL, false},
      {"-x-y-z-r-normal--*-*", L"Tahoma", -13, FW_NORMAL, false},
      {"-x-y-z-r-normal--0-*", L"Tahoma", -13, FW_NORMAL, false},
      {"-x-y-z-r-normal---*", L"Tahoma", -13, FW_NORMAL, false},
      {"-adobe-courier-bold-o-normal--18-180-75-75-m-110-iso8859-1", L"Consolas", -18, FW_BOLD,
       false},
      {"-x-sans-medium-i-normal--11-*", L"Tahoma", -11, FW_NORMAL, true},
      {"Sans Italic", L"Tahoma", -13, FW_NORMAL, true},
      {"sans oblique bold", L"Tahoma", -13, FW_BOLD, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    XFontStruct* font = XLoadQueryFont(display_, c.name);
    ASSERT_NE(font, nullptr);
    LOGFONTW lf = logfont_of(font);
    EXPECT_STREQ(lf.lfFaceName, c.face);
    EXPECT_EQ(lf.lfHeight, c.height);
    EXPECT_EQ(lf.lfWeight, c.weight);
    EXPECT_EQ(lf.lfItalic != 0, c.italic);
    // The wstring makes this a comparison of characters; == on two bare pointers would compare
    // addresses.
    EXPECT_EQ(lf.lfPitchAndFamily, std::wstring(c.face) == L"Consolas" ? 0x31 : 0x22);
  }
}

TEST_F(DisplayTest, FontMetricsAndIds) {
  XFontStruct* fixed = XLoadQueryFont(display_, "fixed");
  XFontStruct* again = XLoadQueryFont(display_, "fixed");
  XFontStruct* sans = XLoadQueryFont(display_, "helvetica");
  ASSERT_TRUE(fixed && again && sans);
  // Loading a name twice gives two structures with separate ids, so one can be freed on its own.
  // The ids are consecutive only because nothing else is loaded in between.
  EXPECT_NE(fixed, again);
  EXPECT_EQ(again->fid, fixed->fid + 1);
  EXPECT_EQ(sans->fid, fixed->fid + 2);

  EXPECT_GT(fixed->min_bounds.width, 0);
  EXPECT_EQ(fixed->min_bounds.width, fixed->max_bounds.width);
  EXPECT_EQ(fixed->max_bounds.width, XTextWidth(fixed, "M", 1));
  EXPECT_GT(sans->min_bounds.width, 0);
  EXPECT_LE(sans->min_bounds.width, sans->max_bounds.width);
  for (XFontStruct* f : {fixed, sans}) {
    EXPECT_GT(f->ascent, 0);
    EXPECT_GE(f->descent, 0);
    EXPECT_EQ(f->max_bounds.ascent, f->ascent);
    EXPECT_EQ(f->min_bounds.descent, f->descent);
    EXPECT_EQ(f->min_char_or_byte2, 32u);
    EXPECT_EQ(f->max_char_or_byte2, 255u);
    // Null for the proportional face too, so the width of a single character has to come from
    // XTextWidth, not from this structure.
    EXPECT_EQ(f->per_char, nullptr);
  }
  XFontStruct* big = XLoadQueryFont(display_, "-misc-fixed-medium-r-normal--26-*");
  EXPECT_GT(big->ascent + big->descent, fixed->ascent + fixed->descent);

  EXPECT_EQ(XFreeFont(display_, nullptr), 0);
  // The id is copied first because the structure must not be read once XFreeFont has taken it.
  Font id = again->fid;
  EXPECT_EQ(XFreeFont(display_, again), 1);
  EXPECT_EQ(g_fonts.count(id), 0u);
}

TEST_F(DisplayTest, TextWidthRules) {
  XFontStruct* fixed = XLoadQueryFont(display_, "fixed");
  XFontStruct* sans = XLoadQueryFont(display_, "helvetica");
  // No font stands behind this structure, so its width is the byte count times max_bounds.width: 4
  // * 7 = 28. The two bytes of one UTF-8 character count separately and give 14, while a loaded
  // font measures them as one character.
  XFontStruct custom = {};
  custom.max_bounds.width = 7;
  struct {
    const char* name;
    XFontStruct* font;
    const char* text;
    int count;
    int width;  // -1: only the relations below
  } cases[] = {
      {"count 0", fixed, "abc", 0, 0},
      {"negative count", fixed, "abc", -2, 0},
      {"null string", fixed, nullptr, 3, 0},
      {"null font", nullptr, "abc", 3, 0},
      {"caller-built structure", &custom, "abcd", 4, 28},
      {"caller-built, bytes counted", &custom, "\xc3\xa9", 2, 14},
  };
  // A null string is refused even with a count of 1, and the null GC does not matter to the
  // answer.
  EXPECT_EQ(XDrawString(display_, 1, nullptr, 0, 10, nullptr, 1), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(XTextWidth(c.font, c.text, c.count), c.width);
  }
  int m = XTextWidth(fixed, "M", 1);
  EXPECT_EQ(XTextWidth(fixed, "MMMM", 4), 4 * m);
  // The count limits the text even when the string goes on: two of the four letters are measured.
  EXPECT_EQ(XTextWidth(fixed, "MMMM", 2), 2 * m);
  EXPECT_EQ(XTextWidth(fixed, "M\0MM", 4), m);     // a NUL byte ends the text
  EXPECT_EQ(XTextWidth(fixed, "\xc3\xa9", 2), m);  // UTF-8: one character
  // Only a proportional face can satisfy this; in a fixed-pitch one both strings would be equally
  // wide.
  EXPECT_GT(XTextWidth(sans, "WWW", 3), XTextWidth(sans, "iii", 3));
}
