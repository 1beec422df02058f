// The screen functions of the Xlib boundary. Xlib's screen macros (DefaultScreen,
// RootWindow, ...) become plain functions with a VNX prefix, so that code above the
// boundary is the same on Linux (x11_xlib/, over the system's libX11) and on Windows
// (x11_win32/, our own Xlib subset). Include this instead of using the macros.
// Both Xlib sides implement this header.
#pragma once

#include <X11/Xlib.h>

int VNXDefaultScreen(Display* display);
Window VNXRootWindow(Display* display, int screen);
unsigned long VNXBlackPixel(Display* display, int screen);
unsigned long VNXWhitePixel(Display* display, int screen);
int VNXDefaultDepth(Display* display, int screen);
Visual* VNXDefaultVisual(Display* display, int screen);
GC VNXDefaultGC(Display* display, int screen);
Colormap VNXDefaultColormap(Display* display, int screen);
int VNXDisplayWidth(Display* display, int screen);
int VNXDisplayHeight(Display* display, int screen);
