// The label: read-only text in a fixed rectangle, with mnemonic markers stripped,
// optional word wrapping at its width, two alignment factors and a highlighted byte
// range of a one-line text. It takes no input and paints no background.
#pragma once

#include <string>
#include <vector>

#include "widgets/widget.h"

struct GtkLabel {
  VN_WIDGET_HEADER("GtkLabel", "Label")
  double xalign = 0.0;       // 0 left, 0.5 centre, 1 right, per line
  double yalign = 0.5;       // the block of lines in the free height
  bool wrap = false;         // break the text at spaces
  bool selectable = false;   // draw the highlight of sel_start..sel_end
  bool use_mnemonic = true;  // "&" marks a mnemonic and is not shown
  int sel_start = -1;        // first highlighted byte of `text`
  int sel_end = -1;          // end of the highlighted range (exclusive)
  Srgb insensitive_fg = vn_theme_color(&VnTheme::muted, Srgb{140, 140, 140});
  Srgb selection_bg = vn_theme_color(&VnTheme::panel, Srgb{160, 190, 230});

  // Replaces the text and clears the highlight.
  void set_text(const std::string& s);
  // `text` with the mnemonic markers removed (unchanged without use_mnemonic).
  std::string display_text() const;
  // The lines drawn for `style`: one, or the greedy word wrap at the free width.
  std::vector<std::string> wrap_lines(const SStyle& style) const;
  // Horizontal offset and width of the highlight relative to the line's left end;
  // false when nothing is highlighted. A sel_start past the end is clamped to it.
  bool highlight_span(const SStyle& style, int* offset, int* width) const;
  void draw();
};

// A label with `text` over (x, y) .. (x + w, y + h), no highlight.
GtkLabel* make_label(const std::string& text, int x, int y, int w, int h);
