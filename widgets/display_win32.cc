// The display connection the widgets copy at construction, for builds against the
// Win32 Xlib subset (which keeps its own display record in its namespace x11w, so this
// name is free for the widgets on every platform).
#include "widgets/widget.h"

Display* g_display = nullptr;
