// The text entry: one line of bytes with a cursor, a selection made by dragging, a
// horizontal scroll that keeps the cursor in view, a placeholder while empty, and
// filters on what is typed (digits only, case, maximum length, masking).
#pragma once

#include <functional>
#include <string>

#include <X11/Xlib.h>

#include "widgets/widget.h"

struct GtkEntry {
  VN_WIDGET_HEADER("GtkEntry", "Sample text")
  std::string placeholder = "Type here...";  // drawn while `text` is empty
  int cursor = 0;                            // byte index 0..length
  int anchor = 0;                            // other end of the selection
  int scroll_x = 0;                          // pixels scrolled out to the left
  int max_length = 0;                        // bytes; 0 unlimited
  bool editable = true;
  bool masked = false;  // draw "*" for every byte
  bool reveal = false;  // draw the real bytes even when masked
  int align = 0;        // 0 left, 1 centre, other positive right
  int case_mode = 0;    // 0 keep, 1 upper, 2 lower
  bool digits_only = false;
  bool hide_selection_unfocused = false;
  bool select_on_click = false;
  bool dragging = false;  // button 1 went down here and was not released yet
  bool cursor_on = true;
  Srgb bg_color = vn_theme_color(&VnTheme::bg, Srgb{255, 255, 255});
  Srgb insensitive_bg = vn_theme_color(&VnTheme::panel, Srgb{235, 235, 235});
  Srgb focus_color = vn_theme_color(&VnTheme::accent, Srgb{60, 120, 200});
  Srgb selection_color = vn_theme_color(&VnTheme::selection, Srgb{180, 205, 245});
  Srgb placeholder_color = vn_theme_color(&VnTheme::muted, Srgb{150, 150, 150});
  Srgb insensitive_fg = vn_theme_color(&VnTheme::muted, Srgb{140, 140, 140});
  Srgb cursor_color = vn_theme_color(&VnTheme::fg, Srgb{20, 20, 20});
  std::function<void()> on_change;    // after every edit made by a key
  std::function<void()> on_activate;  // on Return

  // Replaces the contents through the filters and the length limit; cursor at the end.
  void set_text(const std::string& s);
  // Pixel width of the first i bytes (0 for i <= 0, the whole text past the end).
  int char_x(int i);
  // Adjusts scroll_x so that the cursor lies inside the inner width.
  void ensure_cursor_visible();
  // The byte position nearest to window x (lowest position on a tie).
  int position_at(int x);
  bool on_key(KeySym keysym, const char* text);
  bool on_button_press(int x, int y, int button);
  bool on_motion(int x, int y);
  void draw();

  // Inner padding between the edge and the text.
  int inner_pad() const;

 private:
  int char_x_in(const SStyle& style, int i) const;
  // Window x of byte position 0 (padding and alignment, not the scroll).
  int origin_x(const SStyle& style) const;
  // Removes the selected bytes and collapses the selection; false when there is none.
  bool delete_selection();
};

// An entry spanning x 145..740 and y .. y + 32, empty, with `placeholder`.
GtkEntry* make_entry(const std::string& placeholder, int y);
