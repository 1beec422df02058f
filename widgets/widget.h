// What the four widget classes share: the header of fields every class begins with, the
// process-wide display, window, GC and style manager they copy at construction, the
// design test, the hit test with rounded corners and the control padding. Start with
// VN_WIDGET_HEADER, then the helpers below it.
#pragma once

#include <string>

#include <X11/Xlib.h>

#include "frame/srgb.h"
#include "frame/theme.h"
#include "render/style.h"

// Set by the window before it creates any widget; every widget copies them, and the
// style manager g_styles (render/style.h), when built.
extern Display* g_display;
extern Window g_window;
extern GC g_gc;

// The default screen of g_display, 0 without a display.
int vn_widget_screen();

// The header fields, in order, with their construction values. Each widget class opens
// with it (the classes have no common base); `kind` is the class's own name and
// `initial` its text until a factory assigns one.
#define VN_WIDGET_HEADER(kind, initial)                            \
  Display* display = g_display;                                    \
  int screen = vn_widget_screen();                                 \
  Window window = g_window;                                        \
  GC gc = g_gc;                                                    \
  SStyle_Manager* style_mgr = g_styles;                            \
  int x1 = 0; /* left edge */                                      \
  int y1 = 0; /* top edge */                                       \
  int x2 = 0; /* right edge: width is x2 - x1 */                   \
  int y2 = 0; /* bottom edge: height is y2 - y1 */                 \
  std::string class_name = kind;                                   \
  std::string text = initial;                                      \
  std::string style_name; /* empty: the manager's current style */ \
  bool visible = true;                                             \
  bool sensitive = true;                                           \
  bool focused = false;

// True when the rounded look is on: the design is enabled and VANTLE_ROUNDED is neither
// "0" nor "off" (read at every call).
bool vn_design_on();

// Radius of the cut-off corners of a w x h control.
int vn_hit_radius(int w, int h);

// Hit test of a control: inside the edges (inclusive) and, with the design on, not in one
// of the four corners cut off by quarter circles.
bool vn_control_hit(int x1, int y1, int x2, int y2, int x, int y);

// Padding between a button's or label's edge and its text, for the style's font.
int vn_control_padding(const SStyle& style);

// Inner padding of entries and text views from the design alone (no font, no lower
// bound); only meaningful with the design on.
int vn_design_pad();

// The style `name` of `mgr`, or the empty default style when there is no manager.
SStyle vn_widget_style(SStyle_Manager* mgr, const std::string& name);

// Width of `s` in the style's font, 8 pixels per byte without a font.
int vn_text_width(const SStyle& style, const std::string& s);

// The prefix length 0..size of `s` whose width is nearest to `rel` (lowest on a tie).
int vn_nearest_prefix(const SStyle& style, const std::string& s, int rel);

// Body of an entry or text view: a rounded fill in `bg` (or `insensitive_bg`) and the
// outline, two pixels wide in `focus` while focused, the style's own otherwise.
void vn_draw_field(Display* display, int screen, Window window, GC gc, const SStyle& style, int x1,
                   int y1, int x2, int y2, bool sensitive, bool focused, Srgb bg,
                   Srgb insensitive_bg, Srgb focus);

// Ascent and descent of the style's font, both 0 without one.
int vn_font_ascent(const SStyle& style);
int vn_font_descent(const SStyle& style);

// A colour of the active theme, or `fallback` when no theme is active.
Srgb vn_theme_color(VnColor VnTheme::*field, Srgb fallback);

// The pixel of `c` through the colour cache.
unsigned long vn_pixel(Display* display, int screen, Srgb c);

// Overwrite one colour of a style copy, pixel and RGB, and mark the RGB values valid.
void vn_style_set_fg(SStyle& style, Display* display, int screen, Srgb c);
void vn_style_set_bg(SStyle& style, Display* display, int screen, Srgb c);
void vn_style_set_border(SStyle& style, Display* display, int screen, Srgb c);

// Keysyms the widgets act on.
constexpr KeySym kVnKeyBackSpace = 0xff08;
constexpr KeySym kVnKeyTab = 0xff09;
constexpr KeySym kVnKeyReturn = 0xff0d;
constexpr KeySym kVnKeyHome = 0xff50;
constexpr KeySym kVnKeyLeft = 0xff51;
constexpr KeySym kVnKeyUp = 0xff52;
constexpr KeySym kVnKeyRight = 0xff53;
constexpr KeySym kVnKeyDown = 0xff54;
constexpr KeySym kVnKeyPageUp = 0xff55;
constexpr KeySym kVnKeyPageDown = 0xff56;
constexpr KeySym kVnKeyEnd = 0xff57;
constexpr KeySym kVnKeyKpEnter = 0xff8d;
constexpr KeySym kVnKeyDelete = 0xffff;
constexpr KeySym kVnKeySpace = 0x20;

// True for the bytes that can be typed: 0x20..0x7e.
inline bool vn_printable(unsigned char c) {
  return c >= 0x20 && c <= 0x7e;
}
