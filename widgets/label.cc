// The label: display text with mnemonics, greedy word wrapping, aligned drawing of the
// lines that fit, and the highlight of a byte range.
#include "widgets/label.h"

#include <algorithm>

#include <X11/Xlib.h>

#include "render/draw.h"

// The label is allocated with new and belongs to the caller.
GtkLabel* make_label(const std::string& text, int x, int y, int w, int h) {
  GtkLabel* l = new GtkLabel();
  l->x1 = x;
  l->y1 = y;
  l->x2 = x + w;
  l->y2 = y + h;
  l->set_text(text);
  return l;
}

// The highlight is a byte range of the old text, so it is dropped along with it.
void GtkLabel::set_text(const std::string& s) {
  text = s;
  sel_start = -1;
  sel_end = -1;
}

// A lone "&" at the very end has nothing to mark and is dropped: "&Save && Exit&" gives "Save &
// Exit".
std::string GtkLabel::display_text() const {
  if (!use_mnemonic) return text;
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
    } else if (i + 1 < text.size()) {
      out += text[++i];  // "&&" gives "&", "&x" gives "x"
    }
  }
  return out;
}

// The result has at least one line, which is empty for an empty text. If 10 characters fit, "one
// two three" gives "one two" and "three".
std::vector<std::string> GtkLabel::wrap_lines(const SStyle& style) const {
  std::string shown = display_text();
  if (!wrap) return {shown};
  int free_w = (x2 - x1) - 2 * vn_control_padding(style);
  std::vector<std::string> lines;
  std::string line;
  size_t start = 0;
  for (;;) {
    size_t sp = shown.find(' ', start);
    std::string word = shown.substr(start, sp == std::string::npos ? sp : sp - start);
    // The first word is taken without measuring, so a word wider than the label gets a line of its
    // own and is not broken. Leading spaces yield empty words and vanish here.
    if (line.empty()) {
      line = word;
    } else if (vn_text_width(style, line + " " + word) <= free_w) {
      line += " " + word;
    } else {
      lines.push_back(line);
      line = word;
    }
    if (sp == std::string::npos) break;
    start = sp + 1;
  }
  lines.push_back(line);
  return lines;
}

// The range is cut to the text: for 10 bytes and a selection of 7..20, start is 7 and count is 3.
// The outputs are left unset on false.
bool GtkLabel::highlight_span(const SStyle& style, int* offset, int* width) const {
  if (!selectable || sel_start < 0 || sel_start >= sel_end) return false;
  int len = static_cast<int>(text.size());
  int start = std::min(sel_start, len);
  int count = std::min(sel_end - sel_start, len - start);
  if (count <= 0) return false;
  *offset = vn_text_width(style, text.substr(0, start));
  *width = vn_text_width(style, text.substr(start, count));
  return true;
}

void GtkLabel::draw() {
  if (!visible) return;
  SStyle s = vn_widget_style(style_mgr, style_name);
  if (!sensitive) vn_style_set_fg(s, display, screen, insensitive_fg);
  std::vector<std::string> lines = wrap_lines(s);
  int n = static_cast<int>(lines.size());
  int line_h = s.font ? s.font->ascent + s.font->descent + 2 : 14;
  int p = vn_control_padding(s);
  int free_w = (x2 - x1) - 2 * p;
  // yalign shares out the height left over: 60 pixels with two lines of 16 leave 28, so 0.5 starts
  // the block 14 below y1.
  int top = y1 + static_cast<int>(((y2 - y1) - n * line_h) * yalign);
  for (int i = 0; i < n; ++i) {
    int y = top + i * line_h;
    // A line that would cross the bottom edge is left out whole, and the later ones lie lower
    // still.
    if (y + line_h > y2) break;
    int x = x1 + p + static_cast<int>((free_w - vn_text_width(s, lines[i])) * xalign);
    // A line wider than the free width gives a negative offset when centred or right-aligned; the
    // clamp keeps its beginning in view.
    x = std::max(x, x1 + p);
    int off = 0;
    int hw = 0;
    // The offset is measured from the start of the whole text, which matches a drawn line only
    // when there is just one. The rectangle is filled before the string so that the glyphs stay on
    // top.
    if (n == 1 && highlight_span(s, &off, &hw)) {
      XSetForeground(display, gc, vn_pixel(display, screen, selection_bg));
      XFillRectangle(display, window, gc, x + off, y + 1, static_cast<unsigned>(hw),
                     static_cast<unsigned>(std::max(0, line_h - 2)));
    }
    if (s.font && !lines[i].empty()) {
      XSetFont(display, gc, s.font->fid);
      XSetForeground(display, gc, s.fg);
      XDrawString(display, window, gc, x, y + s.font->ascent, lines[i].data(),
                  static_cast<int>(lines[i].size()));
    }
  }
  XFlush(display);
}
