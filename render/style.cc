// The style registry of one window: registration with font fallback, lookup by name
// with the current style as the answer for empty or unknown names.
#include "render/style.h"

#include <cstdio>

#include "render/draw.h"

// Builds SStyle records from colours and a font name, keeps them in one vector and finds them
// again by a scan from the front. Registration takes pixels and fonts from the caches of
// render/draw.h, so a record only borrows its handles and the destructor frees just the vector.
// set_current moves the index `current`, and resolve falls back on it when a name finds no match.
SStyle_Manager* g_styles = nullptr;

namespace {

const char* const kFallbackFonts[] = {"fixed", "helvetica"};

}  // namespace

std::string vn_font_failure_message(const std::string& font_name) {
  std::string msg = "Failed to load any font (tried: ";
  if (!font_name.empty()) msg += font_name + ", ";
  msg += "fixed, helvetica)\n";
  return msg;
}

SStyle_Manager::SStyle_Manager(Display* display_in, Window window_in, int screen_in, GC gc_in)
    : display(display_in), window(window_in), screen(screen_in), gc(gc_in), current(0) {}

SStyle_Manager::~SStyle_Manager() {
  styles.clear();
  styles.shrink_to_fit();
}

void SStyle_Manager::add_style_ex(const std::string& name, Srgb bg, Srgb bg_pressed, Srgb border,
                                  Srgb fg, int radius, int border_width,
                                  const std::string& font_name) {
  SStyle s;
  s.bg = xf::alloc_color_cached(display, screen, bg.r, bg.g, bg.b);
  s.bg_pressed = xf::alloc_color_cached(display, screen, bg_pressed.r, bg_pressed.g, bg_pressed.b);
  s.border = xf::alloc_color_cached(display, screen, border.r, border.g, border.b);
  s.fg = xf::alloc_color_cached(display, screen, fg.r, fg.g, fg.b);
  s.bg_rgb = bg;
  s.bg_pressed_rgb = bg_pressed;
  s.border_rgb = border;
  s.fg_rgb = fg;
  s.has_rgb = true;
  s.radius = radius;
  s.border_width = border_width;
  s.name = name;

  if (!font_name.empty()) s.font = xf::load_font_cached(display, font_name);
  // An empty name arrives here with a null font and goes on to "fixed"; a font that did load ends
  // the loop at once.
  for (const char* fallback : kFallbackFonts) {
    if (s.font) break;
    s.font = xf::load_font_cached(display, fallback);
  }
  // Returning before push_back keeps a style without a font out of the list.
  if (!s.font) {
    std::fputs(vn_font_failure_message(font_name).c_str(), stdout);
    return;
  }
  styles.push_back(s);
}

SStyle SStyle_Manager::resolve(const std::string& name) {
  if (!name.empty()) {
    for (const SStyle& s : styles) {
      if (s.name == name) return s;
    }
  }
  if (styles.empty()) return SStyle();
  // `current` is a public field, so it is checked before it indexes: with two styles, 2 or -1
  // becomes 0, which exists because an empty list was answered above.
  if (current < 0 || current >= static_cast<int>(styles.size())) current = 0;
  return styles[current];
}

void SStyle_Manager::set_current(const std::string& name) {
  for (size_t i = 0; i < styles.size(); ++i) {
    if (styles[i].name == name) {
      current = static_cast<int>(i);
      return;
    }
  }
}
