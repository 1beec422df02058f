// Named styles: the colours, radius, outline width and font a widget paints with.
// Widgets keep only a style name and ask the one SStyle_Manager of the window for the
// record at every draw; an empty or unknown name gives the current style.
#pragma once

#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "frame/srgb.h"

struct SStyle {
  unsigned long bg = 0;          // fill of a control
  unsigned long bg_pressed = 0;  // fill while pressed
  unsigned long border = 0;      // outline, focus and default rings
  unsigned long fg = 0;          // text
  Srgb bg_rgb;
  Srgb bg_pressed_rgb;
  Srgb border_rgb;
  Srgb fg_rgb;
  bool has_rgb = false;  // the four Srgb fields describe the four pixels
  int radius = 0;
  int border_width = 1;
  XFontStruct* font = nullptr;  // not owned: belongs to xf::font_cache()
  std::string name;
};

// The styles of one window, in registration order. Pixels and fonts belong to the
// caches of render/draw.h and are never freed here.
class SStyle_Manager {
 public:
  SStyle_Manager(Display* display, Window window, int screen, GC gc);
  ~SStyle_Manager();

  // Registers a style. The font falls back to "fixed", then "helvetica"; when none
  // loads, prints "Failed to load any font (tried: ...)" on stdout and adds nothing.
  void add_style_ex(const std::string& name, Srgb bg, Srgb bg_pressed, Srgb border, Srgb fg,
                    int radius, int border_width, const std::string& font_name);

  // The first style called `name`; otherwise the current one (an out-of-range
  // `current` is reset to 0); with no styles, a default-constructed SStyle.
  SStyle resolve(const std::string& name);

  // Makes the first style called `name` current; unknown names change nothing.
  void set_current(const std::string& name);

  std::vector<SStyle> styles;
  Display* display = nullptr;
  Window window = 0;
  int screen = 0;
  GC gc = nullptr;
  int current = 0;
};

// The line add_style_ex prints when no font could be loaded; `font_name` is the name
// that was asked for (left out when empty), the fallbacks follow.
std::string vn_font_failure_message(const std::string& font_name);

// The manager of the GUI window; set by the GUI shell, stored by every widget at
// construction. Defined in render/style.cc.
extern SStyle_Manager* g_styles;
