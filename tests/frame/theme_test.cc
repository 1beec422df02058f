// The theme table, its lookup and list, and the design record that vn_apply_design
// derives from a theme under the VANTLE_ROUNDED switch.
#include "frame/theme.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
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

std::uint32_t rgb(VnColor c) {
  return (c.r << 16) | (c.g << 8) | c.b;
}

// One row per theme, in table order: a shifted or mistyped colour column shows here.
TEST(Theme, TableHoldsEveryThemeWithItsColours) {
  struct Row {
    const char* key;
    const char* title;
    std::uint32_t bg, panel, accent, muted, red, palette0, palette7;
  };
  const Row rows[] = {
      {"github-dark", "GitHub Dark", 0x0d1117, 0x161b22, 0x2f81f7, 0x8b949e, 0xf85149, 0x2f81f7,
       0xf778ba},
      {"one-dark", "One Dark", 0x282c34, 0x21252b, 0x61afef, 0x828997, 0xe06c75, 0x61afef,
       0xabb2bf},
      {"dracula", "Dracula", 0x282a36, 0x343746, 0xbd93f9, 0x6272a4, 0xff5555, 0xbd93f9, 0xf8f8f2},
      {"monokai", "Monokai", 0x272822, 0x3e3d31, 0x66d9ef, 0xa59f85, 0xf92672, 0x66d9ef, 0xf8f8f2},
      {"tokyo-night", "Tokyo Night", 0x1a1b26, 0x24283b, 0x7aa2f7, 0x9aa5ce, 0xf7768e, 0x7aa2f7,
       0x73daca},
      {"catppuccin-mocha", "Catppuccin Mocha", 0x1e1e2e, 0x313244, 0xcba6f7, 0xa6adc8, 0xf38ba8,
       0x89b4fa, 0xf5c2e7},
      {"nord", "Nord", 0x2e3440, 0x3b4252, 0x88c0d0, 0xd8dee9, 0xbf616a, 0x88c0d0, 0x81a1c1},
      {"solarized-dark", "Solarized Dark", 0x002b36, 0x073642, 0x268bd2, 0x839496, 0xdc322f,
       0x268bd2, 0xd33682},
      {"gruvbox-dark", "Gruvbox Dark", 0x282828, 0x3c3836, 0x83a598, 0xbdae93, 0xfb4934, 0x83a598,
       0xebdbb2},
      {"github-light", "GitHub Light", 0xffffff, 0xf6f8fa, 0x0969da, 0x59636e, 0xcf222e, 0x0969da,
       0xbf3989},
      {"catppuccin-latte", "Catppuccin Latte", 0xeff1f5, 0xe6e9ef, 0x8839ef, 0x5c5f77, 0xd20f39,
       0x1e66f5, 0xea76cb},
      {"solarized-light", "Solarized Light", 0xfdf6e3, 0xeee8d5, 0x268bd2, 0x657b83, 0xdc322f,
       0x268bd2, 0xd33682},
  };
  static_assert(sizeof rows / sizeof rows[0] == kVnThemeCount, "one row per theme");
  for (int i = 0; i < kVnThemeCount; ++i) {
    const Row& r = rows[i];
    const VnTheme& t = kVnThemes[i];
    SCOPED_TRACE(r.key);
    EXPECT_STREQ(t.key, r.key);
    EXPECT_STREQ(t.title, r.title);
    EXPECT_EQ(t.dark, i < 9);
    EXPECT_EQ(rgb(t.bg), r.bg);
    EXPECT_EQ(rgb(t.panel), r.panel);
    EXPECT_EQ(rgb(t.accent), r.accent);
    EXPECT_EQ(rgb(t.muted), r.muted);
    EXPECT_EQ(rgb(t.red), r.red);
    EXPECT_EQ(rgb(t.palette[0]), r.palette0);
    EXPECT_EQ(rgb(t.palette[7]), r.palette7);
    EXPECT_EQ(vn_theme_find(r.key), &t);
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
