// The push button: drawing (insensitive colour, pressed swap, default ring, fitted and
// centred caption, focus ring) and the press/release/key state machine.
#include "widgets/button.h"

#include <X11/Xlib.h>

#include "render/draw.h"

namespace {

// Floor division for a positive divisor.
int floor_div(int a, int b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Rectangle of a ring `inset` pixels inside the edges; sides of 2*inset or less become 0.
void draw_ring(const GtkButton& b, int inset) {
  int w = b.x2 - b.x1 - 2 * inset;
  int h = b.y2 - b.y1 - 2 * inset;
  XDrawRectangle(b.display, b.window, b.gc, b.x1 + inset, b.y1 + inset,
                 static_cast<unsigned>(w > 0 ? w : 0), static_cast<unsigned>(h > 0 ? h : 0));
}

}  // namespace

GtkButton* make_button(const std::string& text, int x, int width) {
  GtkButton* b = new GtkButton();
  b->x1 = x;
  b->y1 = 132;
  b->x2 = x + width;
  b->y2 = 166;
  b->text = text;
  return b;
}

void GtkButton::draw() {
  if (!visible) return;
  SStyle s = vn_widget_style(style_mgr, style_name);
  if (!sensitive) vn_style_set_fg(s, display, screen, insensitive_fg);
  if (pressed) {
    unsigned long bg = s.bg;
    s.bg = s.bg_pressed;
    s.bg_pressed = bg;
    s.bg_rgb = s.bg_pressed_rgb;
  }
  xf::draw_polished_control(display, window, gc, s, x1, y1, x2, y2);
  if (is_default) {
    XSetForeground(display, gc, s.border);
    draw_ring(*this, 1);
  }
  int w = x2 - x1;
  int h = y2 - y1;
  if (s.font && !text.empty()) {
    int p = vn_control_padding(s);
    std::string fitted = xf::fit_text(s, text, w - 2 * p);
    if (!fitted.empty()) {
      XSetFont(display, gc, s.font->fid);
      XSetForeground(display, gc, s.fg);
      int tw = vn_text_width(s, fitted);
      int d = w - tw;
      int tx = x1 + p;
      if (d >= 0 && d / 2 >= p) tx = x1 + d / 2;
      if (x2 - p - tw >= x1 + p && tx > x2 - p - tw) tx = x2 - p - tw;
      int ty = y1 + floor_div(h + s.font->ascent - s.font->descent, 2);
      XDrawString(display, window, gc, tx, ty, fitted.data(), static_cast<int>(fitted.size()));
    }
  }
  if (focused) {
    XSetForeground(display, gc, s.border);
    draw_ring(*this, 3);
  }
  XFlush(display);
}

bool GtkButton::on_button_press(int x, int y, int button) {
  if (!visible || !vn_control_hit(x1, y1, x2, y2, x, y)) return false;
  if (!sensitive || button != 1) return false;
  focused = true;
  pressed = true;
  return true;
}

bool GtkButton::on_button_release(int x, int y, int button) {
  if (!pressed || button != 1) return false;
  pressed = false;
  // A release after the pointer left the shape cancels the click.
  if (!visible || !vn_control_hit(x1, y1, x2, y2, x, y)) return true;
  activate();
  return true;
}

bool GtkButton::on_key(KeySym keysym, const char* /*text*/) {
  if (!focused || !sensitive) return false;
  if (keysym != kVnKeyReturn && keysym != kVnKeySpace) return false;
  activate();
  return true;
}

void GtkButton::activate() {
  if (activation_code != 0) {
    activated = true;
    activated_code = activation_code;
  }
  if (on_click) on_click();
}
