// The push button: a polished body with a centred caption, pressed by button 1 and
// activated on release inside its shape or by Return/space while focused. Activation
// latches `activation_code` and runs `on_click`.
#pragma once

#include <functional>
#include <string>

#include <X11/Xlib.h>

#include "widgets/widget.h"

struct GtkButton {
  VN_WIDGET_HEADER("GtkButton", "Button")
  bool pressed = false;     // button 1 went down here and has not come up yet
  bool is_default = false;  // draw a ring one pixel inside the edge
  int activation_code = 0;  // not 0: every activation latches it
  Srgb insensitive_fg{140, 140, 140};
  std::function<void()> on_click;
  bool activated = false;
  int activated_code = 0;

  // Paints the button (nothing when invisible).
  void draw();
  // Pointer handlers in window coordinates; true when the event was taken.
  bool on_button_press(int x, int y, int button);
  bool on_button_release(int x, int y, int button);
  // Return or space activates a focused, sensitive button; `text` is not used.
  bool on_key(KeySym keysym, const char* text);
  // Latches the code and runs on_click.
  void activate();
};

// A button with caption `text` spanning x .. x + width in the button row (y 132..166).
GtkButton* make_button(const std::string& text, int x, int width);
