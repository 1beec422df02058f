// Colour themes and the design record derived from the chosen one. The theme table is
// constant; the active theme and the design are written once while the command line is
// parsed and only read afterwards.
#pragma once

#include <cstdint>
#include <cstdio>

#include "frame/srgb.h"

// A theme colour: red, green, blue, 8 bits each.
struct VnColor {
  std::uint8_t r, g, b;
};

struct VnTheme {
  const char* key;  // --theme / VANTLE_THEME name
  const char* title;
  const char* description;  // shown in the theme list
  bool dark;                // "dark" or "light" in the list; picks the shadow strength
  VnColor bg;               // window background
  VnColor fg;               // text
  VnColor panel;            // entries, views, insensitive backgrounds
  VnColor accent;           // focus outline
  VnColor selection;        // entry selection
  VnColor border;           // pressed background of the themed default style
  VnColor muted;            // placeholder and insensitive text
  VnColor green;
  VnColor yellow;
  VnColor red;
  VnColor palette[8];
};

constexpr int kVnThemeCount = 12;
extern const VnTheme kVnThemes[kVnThemeCount];

// The first theme whose key equals `key` exactly, or null.
const VnTheme* vn_theme_find(const char* key);

// Writes the heading and one line per theme to `out`.
void vn_theme_list(std::FILE* out);

// The active theme pointer (null until a theme is chosen): the one record of the chosen
// theme, which is g_opts.theme (frame/options.h); every other name reads it.
const VnTheme*& vn_theme_active_ref();

// True when VANTLE_ROUNDED is "0" or "off" (exactly), which keeps the flat look. Read at
// every call: the one place the switch is parsed.
bool vn_rounded_switched_off();

// True when the rounded look is on: the design record is enabled and VANTLE_ROUNDED does
// not switch it off.
bool vn_rounded_on();

// Overwrites the design record from `theme`; null, or VANTLE_ROUNDED "0"/"off",
// leaves it alone.
void vn_apply_design(const VnTheme* theme);

namespace xf {

struct Design {
  bool enabled = false;              // rounded, shaded look
  double radius_factor_large = 1.1;  // controls with height >= 90 or width >= 300
  double radius_factor_small = 0.5;
  double pad_factor = 0.9;
  int base_size = 16;  // lower bound of the size basis
  int card_border_width = 1;
  int shadow_offset = 6;
  int shadow_blur = 16;
  double shadow_alpha = 0.45;
  double top_lighten = 0.07;
  double bottom_darken = 0.05;
  Srgb bg{13, 17, 23};  // painted under a card when the screen can't be read
};

Design& design_ref();

}  // namespace xf
