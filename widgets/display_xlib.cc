// The display connection the widgets copy at construction, for builds against the
// system's Xlib.
// HACK: on Windows the Xlib subset keeps its one display record in a global of the same
// name, which XOpenDisplay sets to the very pointer the window stores here; defining it
// twice would not link, so there the subset's variable serves the widgets as well.
#include "widgets/widget.h"

Display* g_display = nullptr;
