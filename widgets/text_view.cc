// The text view: display rows (newlines, then wrapping at the last space or byte that
// fits), scrolling by rows, cursor keys by bytes and logical lines, page keys, editing,
// pointer mapping and drawing of the shown rows and the cursor line.
#include "widgets/text_view.h"

#include <algorithm>

#include <X11/Xlib.h>

#include "render/draw.h"

// The design padding can widen the view's own padding but not narrow it. Wrapping, pointer mapping
// and drawing all take the padding from here, which keeps them in agreement.
int GtkTextView::pad_px() const {
  if (!vn_design_on()) return padding;
  return std::max(padding, vn_design_pad());
}

int GtkTextView::row_height(const SStyle& style) const {
  return style.font ? style.font->ascent + style.font->descent + 4 : 16;
}

// Counts whole rows: a height of 200 with padding 8 and rows of 20 gives 9. The minimum of 1 keeps
// the page keys moving in a very low view.
int GtkTextView::visible_rows() {
  SStyle s = vn_widget_style(style_mgr, style_name);
  return std::max(1, ((y2 - y1) - 2 * pad_px()) / row_height(s));
}

// Alignment 1 centres the row and other non-zero values push it right. A row with no free width
// starts at the left padding.
int GtkTextView::row_origin(const SStyle& style, const VnTextRow& row) const {
  int p = pad_px();
  int ox = x1 + p;
  if (align != 0) {
    int free_w = (x2 - x1) - 2 * p - vn_text_width(style, text.substr(row.start, row.length));
    if (free_w > 0) ox += align == 1 ? free_w / 2 : free_w;
  }
  return ox;
}

// Rows are start and length pairs into `text`, and the newlines belong to no row: "ab\n\ncd" gives
// {0,2}, {3,0} and {4,2}. A trailing newline adds an empty row, where the cursor can stand. At
// least one row results, which cursor_row and on_button_press rely on. The pairs go stale as soon
// as the text changes.
void GtkTextView::build_lines(std::vector<VnTextRow>& rows) {
  rows.clear();
  SStyle s = vn_widget_style(style_mgr, style_name);
  int free_w = (x2 - x1) - 2 * pad_px() - 4;
  bool wrapping = wrap && free_w > 10;
  int len = static_cast<int>(text.size());
  int pos = 0;
  for (;;) {
    size_t nl = text.find('\n', static_cast<size_t>(pos));
    int end = nl == std::string::npos ? len : static_cast<int>(nl);
    if (!wrapping) {
      rows.push_back({pos, end - pos});
    } else {
      int at = pos;
      // The test comes last so that an empty logical line still produces a row.
      do {
        int rest = end - at;
        if (vn_text_width(s, text.substr(at, rest)) <= free_w) {
          rows.push_back({at, rest});
          break;
        }
        // The longest prefix that fits (at least one byte), preferring one ending at a space.
        int fit = 0;
        int space_fit = 0;
        for (int k = 1; k <= rest; ++k) {
          if (vn_text_width(s, text.substr(at, k)) > free_w) break;
          fit = k;
          if (text[at + k - 1] == ' ') space_fit = k;
        }
        // The space stays at the end of its row, so the next row starts right after it. If 8 bytes
        // of "hello world" fit, the rows are {0,6} and {6,5}. Taking at least one byte keeps the
        // loop advancing when even a single byte is too wide.
        int take = space_fit > 0 ? space_fit : std::max(fit, 1);
        rows.push_back({at, take});
        at += take;
      } while (at < end);
    }
    if (nl == std::string::npos) break;
    pos = end + 1;
  }
  if (rows.empty()) rows.push_back({0, 0});
}

// At a wrap the same position ends one row and starts the next, and the upper row wins: with {0,6}
// and {6,5}, cursor 6 is in row 0. A cursor past the text falls to the last row.
int GtkTextView::cursor_row(const std::vector<VnTextRow>& rows) const {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].start <= cursor && cursor <= rows[i].start + rows[i].length) {
      return static_cast<int>(i);
    }
  }
  return static_cast<int>(rows.size()) - 1;
}

// Call this after the cursor or the text has changed, as it lays the rows out anew. It scrolls as
// little as possible: with 9 visible rows, top_row 0 and the cursor in row 12, top_row becomes 4.
void GtkTextView::ensure_cursor_visible() {
  std::vector<VnTextRow> rows;
  build_lines(rows);
  int c = cursor_row(rows);
  if (top_row > c) top_row = c;
  int v = visible_rows();
  if (top_row + v <= c) top_row = c - v + 1;
}

// Puts the cursor at the start and shows the first row. The limit cuts off the tail, and on_change
// is not run.
void GtkTextView::set_text(const std::string& s) {
  text = s;
  if (max_length > 0 && static_cast<int>(text.size()) > max_length) text.resize(max_length);
  cursor = 0;
  top_row = 0;
}

// Returns false at the limit with nothing changed. The cursor must lie within the text, which
// on_key ensures by clamping; scrolling and on_change are the caller's part.
bool GtkTextView::insert_byte(char c) {
  if (max_length > 0 && static_cast<int>(text.size()) >= max_length) return false;
  text.insert(text.begin() + cursor, c);
  ++cursor;
  return true;
}

bool GtkTextView::on_key(KeySym keysym, const char* typed) {
  if (!focused || !sensitive) return false;
  cursor_on = true;
  int len = static_cast<int>(text.size());
  cursor = std::clamp(cursor, 0, len);  // the text may have been assigned directly
  // Start of the logical line holding the cursor.
  size_t before =
      cursor > 0 ? text.rfind('\n', static_cast<size_t>(cursor - 1)) : std::string::npos;
  // The search began one byte before the cursor, because a newline right at the cursor ends this
  // line rather than starting it. In "ab\ncd" with the cursor at 4, the newline found is 2 and the
  // line starts at 3.
  int line_start = before == std::string::npos ? 0 : static_cast<int>(before) + 1;
  switch (keysym) {
    case kVnKeyLeft:
      if (cursor > 0) --cursor;
      ensure_cursor_visible();
      return true;
    case kVnKeyRight:
      if (cursor < len) ++cursor;
      ensure_cursor_visible();
      return true;
    case kVnKeyHome:
      cursor = line_start;
      ensure_cursor_visible();
      return true;
    case kVnKeyEnd: {
      size_t nl = text.find('\n', static_cast<size_t>(cursor));
      cursor = nl == std::string::npos ? len : static_cast<int>(nl);
      ensure_cursor_visible();
      return true;
    }
    case kVnKeyUp:
    case kVnKeyDown: {
      // The column counts bytes from the start of the logical line, so Up and Down step over all
      // display rows of a wrapped line.
      int column = cursor - line_start;
      int target_start = 0;
      int target_end = 0;
      if (keysym == kVnKeyUp) {
        if (line_start == 0) return true;  // first line, or the cursor at 0
        // This is the newline that ends the previous line; the search for that line's start begins
        // before it. In "abcd\nef\ngh" with the cursor at 9, target_end is 7, target_start is 5
        // and the cursor lands on 6.
        target_end = line_start - 1;
        size_t prev = target_end > 0 ? text.rfind('\n', static_cast<size_t>(target_end - 1))
                                     : std::string::npos;
        target_start = prev == std::string::npos ? 0 : static_cast<int>(prev) + 1;
      } else {
        size_t nl = text.find('\n', static_cast<size_t>(cursor));
        if (nl == std::string::npos) return true;  // last line
        target_start = static_cast<int>(nl) + 1;
        size_t next = text.find('\n', static_cast<size_t>(target_start));
        target_end = next == std::string::npos ? len : static_cast<int>(next);
      }
      // A shorter target line stops the cursor at its end: in the same text, Down from 4 gives
      // min(5 + 4, 7) = 7. The old column is not remembered for the next step.
      cursor = std::min(target_start + column, target_end);
      ensure_cursor_visible();
      return true;
    }
    // The page keys move the view and leave the cursor where it is, so it can end up out of sight
    // until the next call of ensure_cursor_visible.
    case kVnKeyPageUp:
      top_row = std::max(0, top_row - visible_rows());
      return true;
    case kVnKeyPageDown: {
      std::vector<VnTextRow> rows;
      build_lines(rows);
      int v = visible_rows();
      // Stops with the last row at the bottom: 30 rows with 9 visible allow a top_row of up to 21.
      // A text shorter than the view gives 0.
      top_row = std::min(top_row + v, std::max(0, static_cast<int>(rows.size()) - v));
      return true;
    }
    default:
      break;
  }
  if (!editable) return false;
  bool scroll = true;
  if (keysym == kVnKeyReturn || keysym == kVnKeyKpEnter || keysym == kVnKeyTab) {
    bool is_tab = keysym == kVnKeyTab;
    // A Tab or Return that the view does not accept is reported as not handled, which leaves it to
    // the caller.
    if (!(is_tab ? accepts_tab : accepts_return)) return false;
    if (!insert_byte(is_tab ? '\t' : '\n')) return true;
  } else if (keysym == kVnKeyBackSpace) {
    if (cursor == 0) return true;
    text.erase(static_cast<size_t>(--cursor), 1);
  } else if (keysym == kVnKeyDelete) {
    if (cursor >= len) return true;
    text.erase(static_cast<size_t>(cursor), 1);
    // Delete leaves the cursor at the same byte, so the view is not scrolled.
    scroll = false;
  } else {
    if (!typed || !vn_printable(static_cast<unsigned char>(typed[0]))) return false;
    for (const char* p = typed; *p; ++p) {
      // Unprintable bytes are skipped, while a full text ends the loop.
      if (vn_printable(static_cast<unsigned char>(*p)) && !insert_byte(*p)) break;
    }
  }
  if (scroll) ensure_cursor_visible();
  if (on_change) on_change();
  return true;
}

bool GtkTextView::on_button_press(int x, int y, int button) {
  if (!visible || !vn_control_hit(x1, y1, x2, y2, x, y)) return false;
  if (!sensitive || button != 1) return false;
  focused = true;
  cursor_on = true;
  SStyle s = vn_widget_style(style_mgr, style_name);
  std::vector<VnTextRow> rows;
  build_lines(rows);
  // With y1 100, padding 8, rows of 20 and top_row 3, a click at y 150 gives 42 / 20 = 2, so row
  // 5. The clamps below send clicks under the text to the last row and keep the index from going
  // negative.
  int r = (y - y1 - pad_px()) / row_height(s) + top_row;
  r = std::min(r, static_cast<int>(rows.size()) - 1);
  if (r < 0) r = 0;
  const VnTextRow& row = rows[static_cast<size_t>(r)];
  cursor =
      row.start + vn_nearest_prefix(s, text.substr(row.start, row.length), x - row_origin(s, row));
  return true;
}

void GtkTextView::draw() {
  if (!visible) return;
  SStyle s = vn_widget_style(style_mgr, style_name);
  vn_draw_field(display, screen, window, gc, s, x1, y1, x2, y2, sensitive, focused, bg_color,
                insensitive_bg, focus_color);
  std::vector<VnTextRow> rows;
  build_lines(rows);
  int p = pad_px();
  int line_h = row_height(s);
  int v = std::max(1, ((y2 - y1) - 2 * p) / line_h);
  int n = static_cast<int>(rows.size());
  if (s.font) {
    XSetFont(display, gc, s.font->fid);
    XSetForeground(display, gc, sensitive ? s.fg : vn_pixel(display, screen, insensitive_fg));
    // top_row is checked against both ends of the rows, since it may not match the current layout.
    for (int i = 0; i < v && top_row + i >= 0 && top_row + i < n; ++i) {
      const VnTextRow& row = rows[static_cast<size_t>(top_row + i)];
      if (row.length == 0) continue;
      XDrawString(display, window, gc, row_origin(s, row), y1 + p + i * line_h + s.font->ascent,
                  text.data() + row.start, row.length);
    }
  }
  int c = cursor_row(rows);
  // The cursor line is left out when its row is scrolled out of view, as can happen after a page
  // key.
  if (show_cursor && focused && sensitive && cursor_on && c - top_row >= 0 && c - top_row < v) {
    const VnTextRow& row = rows[static_cast<size_t>(c)];
    int x = row_origin(s, row) + vn_text_width(s, text.substr(row.start, cursor - row.start));
    int y = y1 + p + (c - top_row) * line_h;
    XSetForeground(display, gc, vn_pixel(display, screen, cursor_color));
    XDrawLine(display, window, gc, x, y + 1, x, y + line_h - 3);
  }
  XFlush(display);
}
