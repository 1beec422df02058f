// Captures a window through Xlib and writes it as a PNG file (frame/png.h). Used by the
// companion thread, which holds the display lock around the call.
#pragma once

#include <string>

#include <X11/Xlib.h>

// Reads `width` x `height` pixels from (0, 0) of the picture of `window`, or null.
using VnWindowImage = XImage* (*)(Display* display, Window window, int width, int height);

// What a screenshot reads. By default XGetImage of the window; the GUI points it at the
// picture it drew (render/card.h, retained_image) before the companion thread starts,
// so that a window partly off screen or covered is captured whole.
extern VnWindowImage g_vn_window_image;

// Captures `window` up to three times, 300 ms apart, until the image is not entirely
// black, and writes it to `path`. `width`/`height` are used only when the window's
// attributes cannot be read. False with `err`: "XGetImage failed", "screenshot is solid
// black after retries" or the PNG writer's reason. Prints nothing.
bool vn_screenshot_window(Display* display, Window window, int width, int height,
                          const std::string& path, std::string& err);
