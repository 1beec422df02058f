// The text view: a multi-line text broken into display rows at newlines and, when
// wrapping, at its width; scrolled by whole rows, with a byte cursor moved by the arrow,
// Home/End and page keys, and editing when `editable`.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "widgets/widget.h"

// One display row: where it starts in `text` and its number of bytes (newlines belong
// to no row).
struct VnTextRow {
  int start = 0;
  int length = 0;
};

struct GtkTextView {
  VN_WIDGET_HEADER("GtkTextView", "")
  int cursor = 0;  // byte index 0..length
  bool show_cursor = true;
  int top_row = 0;  // first display row shown
  bool editable = true;
  bool wrap = true;
  int max_length = 0;  // bytes; 0 unlimited
  int align = 0;       // 0 left, 1 centre, other right, per row
  bool accepts_tab = true;
  bool accepts_return = true;
  bool cursor_on = true;
  int padding = 6;  // minimum inner padding
  Srgb bg_color = vn_theme_color(&VnTheme::bg, Srgb{255, 255, 255});
  Srgb insensitive_bg = vn_theme_color(&VnTheme::panel, Srgb{235, 235, 235});
  Srgb focus_color = vn_theme_color(&VnTheme::accent, Srgb{60, 120, 200});
  Srgb insensitive_fg = vn_theme_color(&VnTheme::muted, Srgb{140, 140, 140});
  Srgb cursor_color = vn_theme_color(&VnTheme::fg, Srgb{20, 20, 20});
  std::function<void()> on_change;  // after every edit made by a key

  // Inner padding: `padding`, raised to the design's padding when the design is on.
  int pad_px() const;
  // Rows that fit the height, at least 1.
  int visible_rows();
  // Fills `rows` with the display rows; there is always at least one.
  void build_lines(std::vector<VnTextRow>& rows);
  // Index in `rows` of the row holding the cursor.
  int cursor_row(const std::vector<VnTextRow>& rows) const;
  // Scrolls by whole rows so that the cursor's row is shown.
  void ensure_cursor_visible();
  bool on_key(KeySym keysym, const char* text);
  bool on_button_press(int x, int y, int button);
  void draw();
  // Replaces the text (cut to max_length) and resets cursor and scroll.
  void set_text(const std::string& s);

 private:
  int row_height(const SStyle& style) const;
  // Window x where `row` begins, alignment included.
  int row_origin(const SStyle& style, const VnTextRow& row) const;
  // Inserts `c` at the cursor unless max_length is reached; false when full.
  bool insert_byte(char c);
};
