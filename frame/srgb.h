// One colour as three ints, each 0..255. Styles, widgets, cards and the design record
// all speak it.
#pragma once

struct Srgb {
  int r = 0;
  int g = 0;
  int b = 0;
};
