// The XColor of an sRGB value: each 8-bit channel v becomes v * 257 in X's 16-bit
// scale, so 0..255 maps onto 0..65535 exactly (255 is full intensity at any depth: a
// server with 10 bits a channel keeps the top 10 bits of 0xffff, all ones).
#pragma once

#include <X11/Xlib.h>

namespace xf {

// Channels are taken modulo 256 (their low byte); flags are DoRed | DoGreen | DoBlue.
inline XColor xcolor_from_srgb(int r, int g, int b) {
  XColor colour{};
  colour.red = static_cast<unsigned short>((r & 255) * 257);
  colour.green = static_cast<unsigned short>((g & 255) * 257);
  colour.blue = static_cast<unsigned short>((b & 255) * 257);
  colour.flags = DoRed | DoGreen | DoBlue;
  return colour;
}

}  // namespace xf
