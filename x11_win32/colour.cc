// Colours of the Xlib subset. There is one TrueColor visual and no colormap: a pixel is
// the colour itself, 0x00RRGGBB, so allocation is arithmetic on the high bytes of the
// 16-bit channels, and twelve names are known. None of this touches shared state.
#include <cstring>

#include "x11_win32/internal.h"

namespace {

struct NamedColour {
  const char* name;
  unsigned long pixel;
};

const NamedColour kNamedColours[] = {
    {"black", 0x000000}, {"white", 0xffffff},  {"red", 0xff0000},    {"green", 0x00ff00},
    {"blue", 0x0000ff},  {"yellow", 0xffff00}, {"cyan", 0x00ffff},   {"magenta", 0xff00ff},
    {"gray", 0x808080},  {"grey", 0x808080},   {"orange", 0xffa500}, {"purple", 0x800080},
};

// Fills pixel and the three 16-bit channels from a pixel; flags stays as it was.
void colour_set(XColor* colour, unsigned long pixel) {
  colour->pixel = pixel;
  colour->red = static_cast<unsigned short>(((pixel >> 16) & 0xff) * 257);
  colour->green = static_cast<unsigned short>(((pixel >> 8) & 0xff) * 257);
  colour->blue = static_cast<unsigned short>((pixel & 0xff) * 257);
}

}  // namespace

Status XAllocColor(Display* /*display*/, Colormap /*colormap*/, XColor* screen_in_out) {
  if (!screen_in_out) return 0;
  screen_in_out->pixel = (unsigned long)(screen_in_out->red >> 8) << 16 |
                         (unsigned long)(screen_in_out->green >> 8) << 8 |
                         (unsigned long)(screen_in_out->blue >> 8);
  return 1;
}

int XQueryColor(Display* /*display*/, Colormap /*colormap*/, XColor* def_in_out) {
  if (!def_in_out) return 0;
  colour_set(def_in_out, def_in_out->pixel);
  return 1;
}

// Exact, case-sensitive lookup among the twelve names; an unknown name still zeroes
// both outputs.
Status XAllocNamedColor(Display* /*display*/, Colormap /*colormap*/, const char* color_name,
                        XColor* screen_def_return, XColor* exact_def_return) {
  const char* name = color_name ? color_name : "";
  unsigned long pixel = 0;
  Status found = 0;
  for (const NamedColour& c : kNamedColours)
    if (std::strcmp(c.name, name) == 0) {
      pixel = c.pixel;
      found = 1;
      break;
    }
  if (screen_def_return) colour_set(screen_def_return, pixel);
  if (exact_def_return) colour_set(exact_def_return, pixel);
  return found;
}
