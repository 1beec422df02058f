// Drawing helpers and styles that need no display: fit_text and widths without a font,
// the XColor of an sRGB value, the VANTLE_NO_CACHE switch, the style manager's lookup
// and its font-failure line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>

#include "render/draw.h"
#include "render/style.h"
#include "render/xcolor.h"

namespace {

// Checks text fitting, colour conversion, the caching switch and style lookup, largely through
// tables of inputs and expected results. Null fonts and displays keep the X server out of it, and
// style managers are filled directly through their styles vector. The width cache and the switch
// are process-wide, so tests that use them reset them first. put_env stores each assignment in a
// static deque, where push_back leaves earlier strings in place, so the pointers handed to putenv
// stay valid.
void put_env(const std::string& assignment) {
  static std::deque<std::string> kept;  // putenv keeps the pointer
  kept.push_back(assignment);
  putenv(&kept.back()[0]);
}

// Ten bytes need 80 pixels; in 50 the dots take 24, and the 26 left hold three letters. Below 24
// the dots are dropped and 20 / 8 gives two bytes. The last row has five bytes, and 15 / 8 keeps
// one, half of a two-byte character.
TEST(FitText, WithoutAFontEachByteIsEightPixels) {
  const SStyle style;  // no font
  const struct {
    const char* text;
    int max_width;
    const char* fitted;
  } kCases[] = {
      {"abcdefghij", 50, "abc..."},  // 48 pixels
      {"abcdefghij", 20, "ab"},      // "..." alone (24) does not fit
      {"abcdefghij", 0, ""},
      {"abc", -5, ""},
      {"ab...", 40, "ab..."},  // fits, returned unchanged
      {"abcdef", 24, "..."},   // only the dots fit
      {"abcdef", 23, "ab"},
      {"", 10, ""},
      {"\xc3\xa9t\xc3\xa9", 15, "\xc3"},  // bytes, not characters
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" in " << c.max_width);
    EXPECT_EQ(xf::fit_text(style, c.text, c.max_width), c.fitted);
  }
}

// Each byte v becomes v * 257: 0xff is full intensity (0xffff), never 0xff00.
TEST(XColorFromSrgb, ChannelsOnTheWholeSixteenBitScale) {
  const struct {
    int r, g, b;
    unsigned short red, green, blue;
  } kCases[] = {
      {0, 0, 0, 0x0000, 0x0000, 0x0000},          {255, 255, 255, 0xffff, 0xffff, 0xffff},
      {1, 2, 3, 0x0101, 0x0202, 0x0303},          {0x80, 0x7f, 0xfe, 0x8080, 0x7f7f, 0xfefe},
      {0x2e, 0x34, 0x40, 0x2e2e, 0x3434, 0x4040}, {256 + 1, -1, 511, 0x0101, 0xffff, 0xffff},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.r << ", " << c.g << ", " << c.b);
    // Only the low eight bits of a channel count: 257 becomes 1 and -1 becomes 255.
    const XColor colour = xf::xcolor_from_srgb(c.r, c.g, c.b);
    EXPECT_EQ(colour.red, c.red);
    EXPECT_EQ(colour.green, c.green);
    EXPECT_EQ(colour.blue, c.blue);
    EXPECT_EQ(colour.flags, DoRed | DoGreen | DoBlue);
    EXPECT_EQ(colour.pixel, 0u);
  }
}

TEST(TextWidth, NullFontIsEightPerByteAndNotCached) {
  // Earlier tests may have filled the shared cache, and the check for emptiness below must speak
  // for these two calls alone.
  xf::text_width_cache().clear();
  EXPECT_EQ(xf::text_width_cached(nullptr, "abc"), 24);
  EXPECT_EQ(xf::text_width_cached(nullptr, ""), 0);
  EXPECT_TRUE(xf::text_width_cache().empty());
}

TEST(NoCache, OnlyExactOneOrOnTurnsCachingOff) {
  const struct {
    const char* value;  // null: empty (unset on Windows)
    bool off;
  } kCases[] = {
      {nullptr, false}, {"1", true},   {"on", true}, {"true", false},
      {"yes", false},   {"ON", false}, {"0", false}, {"1 ", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value ? c.value : "(empty)");
    put_env(std::string("VANTLE_NO_CACHE=") + (c.value ? c.value : ""));
    // -1 means undecided, so the next no_cache() reads the variable, which must be set by then.
    xf::no_cache_state() = -1;
    EXPECT_EQ(xf::no_cache(), c.off);
    // Decided once: a later change of the variable is not seen.
    put_env(c.off ? "VANTLE_NO_CACHE=0" : "VANTLE_NO_CACHE=1");
    EXPECT_EQ(xf::no_cache(), c.off);
  }
  // Later tests start undecided again, with an empty value that leaves caching on.
  put_env("VANTLE_NO_CACHE=");
  xf::no_cache_state() = -1;
}

// The radius tells apart records that share a name; has_rgb differs from the blank record an empty
// manager returns.
SStyle named(const char* name, int radius) {
  SStyle s;
  s.name = name;
  s.radius = radius;
  s.has_rgb = true;
  return s;
}

// A name match returns its record and leaves current alone. An empty or unknown name gives the
// current record; if current is out of range, as 5 or -1 is for three styles, it is first set to
// 0.
TEST(StyleManager, ResolveFallsBackToTheCurrentStyle) {
  const struct {
    int current;
    const char* name;
    int radius;  // identifies the record returned
    int current_after;
  } kCases[] = {
      {0, "", 1, 0},      {0, "Button", 1, 0},  {0, "dark", 2, 0},
      {1, "", 2, 1},      {1, "default", 1, 1}, {5, "", 1, 0},
      {-1, "nope", 1, 0}, {0, "Default", 1, 0}, {0, "dar", 1, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "current " << c.current << " name '" << c.name << "'");
    SStyle_Manager mgr(nullptr, 0, 0, nullptr);
    // The second "default" has radius 3, which no row expects: the first match wins.
    mgr.styles = {named("default", 1), named("dark", 2), named("default", 3)};
    mgr.current = c.current;
    EXPECT_EQ(mgr.resolve(c.name).radius, c.radius);
    EXPECT_EQ(mgr.current, c.current_after);
  }
}

TEST(StyleManager, EmptyManagerGivesTheDefaultRecord) {
  SStyle_Manager mgr(nullptr, 0, 0, nullptr);
  // Out of range on purpose: with no styles there is no index to fall back to.
  mgr.current = 3;
  for (const char* name : {"", "default"}) {
    SCOPED_TRACE(name);
    const SStyle s = mgr.resolve(name);
    EXPECT_EQ(s.bg | s.bg_pressed | s.border | s.fg, 0ul);
    EXPECT_FALSE(s.has_rgb);
    EXPECT_EQ(s.radius, 0);
    EXPECT_EQ(s.border_width, 1);
    EXPECT_EQ(s.font, nullptr);
    EXPECT_TRUE(s.name.empty());
  }
}

TEST(StyleManager, SetCurrentTakesTheFirstMatchOnly) {
  SStyle_Manager mgr(nullptr, 0, 0, nullptr);
  mgr.styles = {named("default", 1), named("dark", 2), named("dark", 3)};
  mgr.set_current("dark");
  // Index 1, not 2, and the unknown and empty names below leave it there.
  EXPECT_EQ(mgr.current, 1);
  mgr.set_current("light");
  EXPECT_EQ(mgr.current, 1);
  mgr.set_current("");
  EXPECT_EQ(mgr.current, 1);
}

TEST(StyleManager, FontFailureLineNamesWhatWasTried) {
  // An empty request adds no entry, so the list does not begin with a stray comma.
  EXPECT_EQ(vn_font_failure_message(""), "Failed to load any font (tried: fixed, helvetica)\n");
  EXPECT_EQ(vn_font_failure_message("-misc-fixed-medium-r-normal--13-*"),
            "Failed to load any font (tried: -misc-fixed-medium-r-normal--13-*, fixed, "
            "helvetica)\n");
}

}  // namespace
