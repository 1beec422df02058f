// The VNX screen functions over the system's Xlib: each one is the macro it stands for.
// A null display gives the neutral value instead of a crash (the macros would
// dereference it).
#include "xlib/vnx.h"

int VNXDefaultScreen(Display* display) {
  return display ? DefaultScreen(display) : 0;
}

Window VNXRootWindow(Display* display, int screen) {
  return display ? RootWindow(display, screen) : 0;
}

unsigned long VNXBlackPixel(Display* display, int screen) {
  return display ? BlackPixel(display, screen) : 0;
}

unsigned long VNXWhitePixel(Display* display, int screen) {
  return display ? WhitePixel(display, screen) : 0xffffff;
}

int VNXDefaultDepth(Display* display, int screen) {
  return display ? DefaultDepth(display, screen) : 0;
}

Visual* VNXDefaultVisual(Display* display, int screen) {
  return display ? DefaultVisual(display, screen) : nullptr;
}

GC VNXDefaultGC(Display* display, int screen) {
  return display ? DefaultGC(display, screen) : nullptr;
}

Colormap VNXDefaultColormap(Display* display, int screen) {
  return display ? DefaultColormap(display, screen) : 0;
}

int VNXDisplayWidth(Display* display, int screen) {
  return display ? DisplayWidth(display, screen) : 0;
}

int VNXDisplayHeight(Display* display, int screen) {
  return display ? DisplayHeight(display, screen) : 0;
}
