// The theme table, its lookup and list, and the design record that vn_apply_design
// derives from a theme under the VANTLE_ROUNDED switch.
#include "frame/theme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <set>
#include <string>

#include "support/temp_dir.h"

namespace {

// Sets an environment variable for the rest of the process. An empty value stands for
// "unset": every switch read here treats both alike (and Windows removes the variable).
void set_env(const char* name, const char* value) {
  static std::deque<std::string> kept;  // putenv keeps the pointer
  kept.push_back(std::string(name) + "=" + value);
  putenv(&kept.back()[0]);
}

std::string theme_list_text() {
  testsupport::TempDir dir;
  std::FILE* f = std::fopen(dir.sub("list.txt").c_str(), "w+b");
  EXPECT_NE(f, nullptr);
  if (!f) return "";
  vn_theme_list(f);
  std::rewind(f);
  std::string text;
  char buf[512];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  std::fclose(f);
  return text;
}

TEST(Theme, ListIsHeadingAndOneLinePerThemeInTableOrder) {
  const char* want =
      "Available themes (--theme <name> or VANTLE_THEME=<name>):\n"
      "  github-dark          GitHub Primer dark; most-installed VS Code color theme family. "
      "(dark)\n"
      "  one-dark             Atom One Dark blue-grey dark theme. (dark)\n"
      "  dracula              Dark purple-grey with candy-bright pink, purple, green and cyan. "
      "(dark)\n"
      "  monokai              Sublime-era olive-black with hot pink, lime and orange. (dark)\n"
      "  tokyo-night          Deep blue-black city-night palette with neon blue and violet. "
      "(dark)\n"
      "  catppuccin-mocha     Soothing pastel dark flavour of Catppuccin. (dark)\n"
      "  nord                 Arctic north-bluish polar-night and frost palette. (dark)\n"
      "  solarized-dark       CIELAB-designed low-contrast teal-on-navy classic. (dark)\n"
      "  gruvbox-dark         Warm retro-groove browns, cream, mustard and orange. (dark)\n"
      "  github-light         GitHub Primer light; familiar white and blue-grey. (light)\n"
      "  catppuccin-latte     Pastel light flavour of Catppuccin. (light)\n"
      "  solarized-light      Ink-on-cream Solarized counterpart sharing the accent set. "
      "(light)\n";
  EXPECT_EQ(theme_list_text(), want);
}

// Relative luminance of a theme colour (sRGB, 0 for black to 1 for white).
double luminance(VnColor c) {
  const auto linear = [](std::uint8_t v) {
    const double x = v / 255.0;
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// Contrast ratio of two colours, 1 (the same) to 21 (black on white).
double contrast(VnColor a, VnColor b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool same(VnColor a, VnColor b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Keys are what --theme and VANTLE_THEME take: distinct, lower-case words joined by "-",
// short enough for the list's 20 columns, each found by the lookup; titles are distinct.
TEST(Theme, KeysAndTitlesAreDistinctAndFoundByTheLookup) {
  std::set<std::string> keys, titles;
  for (const VnTheme& t : kVnThemes) {
    SCOPED_TRACE(t.key);
    const std::string key = t.key;
    EXPECT_TRUE(keys.insert(key).second) << "key twice";
    EXPECT_TRUE(titles.insert(t.title).second) << "title twice";
    EXPECT_FALSE(std::string(t.title).empty());
    EXPECT_FALSE(std::string(t.description).empty());
    EXPECT_LE(key.size(), 20u);
    EXPECT_FALSE(key.empty() || key.front() == '-' || key.back() == '-');
    EXPECT_EQ(key.find("--"), std::string::npos);
    EXPECT_EQ(key.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"), std::string::npos);
    EXPECT_EQ(vn_theme_find(t.key), &t);
  }
}

// What a wrong row breaks on screen, checked for every theme: a dark theme has a dark
// background under light text and a light one the reverse (the flag also picks the
// shadow strength), and every text stays readable on what it is drawn over. The floors
// are contrast ratios; a shifted or swapped column puts two near colours together.
TEST(Theme, ColoursKeepTheDarkLightRuleAndTheirContrast) {
  struct Pair {
    const char* what;
    VnColor VnTheme::*text;
    VnColor VnTheme::*under;
    double floor;
  };
  const Pair pairs[] = {
      {"text on the window", &VnTheme::fg, &VnTheme::bg, 4.5},
      {"text on entries and views", &VnTheme::fg, &VnTheme::panel, 4.0},
      {"text on a selection", &VnTheme::fg, &VnTheme::selection, 3.0},
      {"text on a pressed button", &VnTheme::fg, &VnTheme::border, 2.0},
      {"muted text on the window", &VnTheme::muted, &VnTheme::bg, 2.5},
      {"muted text on entries", &VnTheme::muted, &VnTheme::panel, 2.5},
      {"focus outline on the window", &VnTheme::accent, &VnTheme::bg, 3.0},
  };
  for (const VnTheme& t : kVnThemes) {
    SCOPED_TRACE(t.key);
    if (t.dark) {
      EXPECT_LT(luminance(t.bg), 0.1) << "a dark theme's background";
      EXPECT_LT(luminance(t.bg), luminance(t.fg));
    } else {
      EXPECT_GT(luminance(t.bg), 0.5) << "a light theme's background";
      EXPECT_GT(luminance(t.bg), luminance(t.fg));
    }
    for (const Pair& p : pairs) EXPECT_GE(contrast(t.*p.text, t.*p.under), p.floor) << p.what;
  }
}

// The status colours are what they are named, and the palette's green, yellow and red
// (entries 2 to 4) are the same colours: a mistyped or swapped one shows in either copy.
TEST(Theme, StatusColoursMatchTheirNamesAndThePalette) {
  for (const VnTheme& t : kVnThemes) {
    SCOPED_TRACE(t.key);
    EXPECT_TRUE(t.red.r > t.red.g && t.red.r > t.red.b) << "red";
    EXPECT_TRUE(t.green.g > t.green.r && t.green.g > t.green.b) << "green";
    EXPECT_TRUE(t.yellow.r > t.yellow.b && t.yellow.g > t.yellow.b) << "yellow";
    EXPECT_TRUE(same(t.palette[1], t.green));
    EXPECT_TRUE(same(t.palette[2], t.yellow));
    EXPECT_TRUE(same(t.palette[3], t.red));
    for (int i = 0; i < 8; i++)
      for (int j = i + 1; j < 8; j++)
        EXPECT_FALSE(same(t.palette[i], t.palette[j])) << "palette " << i << " and " << j;
  }
}

TEST(Theme, LookupIsExactAndCaseSensitive) {
  for (const char* key : {"Nord", "nord ", " nord", "nor", "", "bogus"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(vn_theme_find(key), nullptr);
  }
  EXPECT_EQ(vn_theme_find(nullptr), nullptr);
}

// The design record every test starts from is the one of a fresh process.
class DesignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xf::design_ref() = xf::Design{};
    set_env("VANTLE_ROUNDED", "");
  }
  void TearDown() override { set_env("VANTLE_ROUNDED", ""); }
};

// The record as written out in full, so that a wrong default shows too.
xf::Design design_of(bool enabled, double shadow_alpha, Srgb bg) {
  xf::Design d;
  d.enabled = enabled;
  d.radius_factor_large = 1.1;
  d.radius_factor_small = 0.5;
  d.pad_factor = 0.9;
  d.base_size = 16;
  d.card_border_width = 1;
  d.shadow_offset = 6;
  d.shadow_blur = 16;
  d.shadow_alpha = shadow_alpha;
  d.top_lighten = 0.07;
  d.bottom_darken = 0.05;
  d.bg = bg;
  return d;
}

void expect_design(const xf::Design& got, const xf::Design& want) {
  EXPECT_EQ(got.enabled, want.enabled);
  EXPECT_EQ(got.radius_factor_large, want.radius_factor_large);
  EXPECT_EQ(got.radius_factor_small, want.radius_factor_small);
  EXPECT_EQ(got.pad_factor, want.pad_factor);
  EXPECT_EQ(got.base_size, want.base_size);
  EXPECT_EQ(got.card_border_width, want.card_border_width);
  EXPECT_EQ(got.shadow_offset, want.shadow_offset);
  EXPECT_EQ(got.shadow_blur, want.shadow_blur);
  EXPECT_EQ(got.shadow_alpha, want.shadow_alpha);
  EXPECT_EQ(got.top_lighten, want.top_lighten);
  EXPECT_EQ(got.bottom_darken, want.bottom_darken);
  EXPECT_EQ(got.bg.r, want.bg.r);
  EXPECT_EQ(got.bg.g, want.bg.g);
  EXPECT_EQ(got.bg.b, want.bg.b);
}

TEST_F(DesignTest, ApplyFollowsThemeAndRoundedSwitch) {
  const xf::Design defaults = design_of(false, 0.45, {13, 17, 23});
  const xf::Design nord = design_of(true, 0.45, {46, 52, 64});
  const xf::Design solarized_light = design_of(true, 0.18, {253, 246, 227});
  struct Row {
    const char* theme;    // null: no theme
    const char* rounded;  // VANTLE_ROUNDED; "" for unset
    const xf::Design& want;
  };
  const Row rows[] = {
      {nullptr, "", defaults}, {"nord", "", nord},        {"solarized-light", "", solarized_light},
      {"nord", "0", defaults}, {"nord", "off", defaults}, {"solarized-light", "off", defaults},
      {"nord", "00", nord},    {"nord", "OFF", nord},     {"nord", "1", nord},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.theme ? r.theme : "(none)") + " VANTLE_ROUNDED=" + r.rounded);
    xf::design_ref() = xf::Design{};
    set_env("VANTLE_ROUNDED", r.rounded);
    const VnTheme* theme = r.theme ? vn_theme_find(r.theme) : nullptr;
    ASSERT_EQ(theme == nullptr, r.theme == nullptr);
    vn_apply_design(theme);
    expect_design(xf::design_ref(), r.want);
  }
}

TEST_F(DesignTest, ApplyOverwritesTheWholeRecord) {
  xf::Design& d = xf::design_ref();
  d.radius_factor_large = 9;
  d.base_size = 99;
  d.shadow_blur = 0;
  d.bg = {1, 2, 3};
  vn_apply_design(vn_theme_find("github-light"));
  expect_design(d, design_of(true, 0.18, {255, 255, 255}));
}

}  // namespace
