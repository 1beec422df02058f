// The display connection the widgets copy at construction, for builds against the
// system's Xlib.
#include "widgets/widget.h"

Display* g_display = nullptr;
