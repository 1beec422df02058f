// The text entry: the filtered set_text, cursor and selection keys, typing with its
// filters, pointer mapping, drag selection and drawing with scroll, selection,
// placeholder, masking and cursor.
#include "widgets/entry.h"

#include <algorithm>

#include <X11/Xlib.h>

#include "render/draw.h"

namespace {

// `c` after the entry's case mode (1 upper, 2 lower, otherwise unchanged).
char apply_case(char c, int mode) {
  // Comparing against plain ASCII ranges leaves digits, punctuation and bytes above 127 as they
  // are, whatever the locale.
  if (mode == 1 && c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if (mode == 2 && c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

// The entry comes from new and the caller owns it. The rectangle is filled in before set_text,
// because set_text ends in ensure_cursor_visible, which reads x1 and x2.
GtkEntry* make_entry(const std::string& placeholder, int y) {
  GtkEntry* e = new GtkEntry();
  e->x1 = 145;
  e->y1 = y;
  e->x2 = 740;
  e->y2 = y + 32;
  e->bg_color = vn_theme_color(&VnTheme::panel, e->bg_color);
  e->placeholder = placeholder;
  e->set_text("");
  return e;
}

int GtkEntry::inner_pad() const {
  return vn_design_on() ? vn_design_pad() : 8;
}

// The early return matters for a negative i, which would turn into a huge size_t and measure the
// whole text. An i past the end is harmless, since substr cuts the count to what is there.
int GtkEntry::char_x_in(const SStyle& style, int i) const {
  if (i <= 0) return 0;
  return vn_text_width(style, text.substr(0, static_cast<size_t>(i)));
}

int GtkEntry::char_x(int i) {
  return char_x_in(vn_widget_style(style_mgr, style_name), i);
}

// Alignment applies while the text is narrower than the inner width. With x1 145, x2 740, padding
// 8 and a text 100 wide, 479 pixels are free, so centring starts at 153 + 239 = 392 and right
// alignment at 632. A wider text starts at the left padding and relies on scroll_x.
int GtkEntry::origin_x(const SStyle& style) const {
  int q = inner_pad();
  int ox = x1 + q;
  if (align > 0 && !text.empty()) {
    int free_w = (x2 - x1 - 2 * q) - char_x_in(style, static_cast<int>(text.size()));
    if (free_w > 0) ox += align == 1 ? free_w / 2 : free_w;
  }
  return ox;
}

// Filtering runs before the cut, so dropped bytes do not use up the limit: with digits_only and
// max_length 3, "a1b2c34" becomes "1234" and then "123". on_change is not called from here.
void GtkEntry::set_text(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (digits_only && !is_digit(c)) continue;
    out += apply_case(c, case_mode);
  }
  if (max_length > 0 && static_cast<int>(out.size()) > max_length) out.resize(max_length);
  text = out;
  cursor = anchor = static_cast<int>(text.size());
  scroll_x = 0;
  ensure_cursor_visible();
}

// Scrolls by the least amount needed. With an inner width of 579 and the cursor at 700, scroll_x
// goes from 0 to 121; moving the cursor back to 50 then makes it 50. The left test comes second,
// so if the inner width is negative the cursor's own position wins.
void GtkEntry::ensure_cursor_visible() {
  int cx = char_x(cursor);
  int inner_w = (x2 - x1) - 2 * inner_pad();
  if (cx - scroll_x > inner_w) scroll_x = cx - inner_w;
  if (cx < scroll_x) scroll_x = cx;
  if (scroll_x < 0) scroll_x = 0;
}

int GtkEntry::position_at(int x) {
  SStyle s = vn_widget_style(style_mgr, style_name);
  // Turns window x into a distance from the start of the text. With the origin at 153 and 121
  // pixels scrolled out, a click at 200 lies 168 pixels into the text.
  return vn_nearest_prefix(s, text, (x - origin_x(s)) + scroll_x);
}

// Needs cursor and anchor within the text, as erase throws when it starts past the end; on_key
// clamps both first. Scrolling and on_change are left to the caller.
bool GtkEntry::delete_selection() {
  if (cursor == anchor) return false;
  int lo = std::min(cursor, anchor);
  int hi = std::max(cursor, anchor);
  text.erase(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
  cursor = anchor = lo;
  return true;
}

bool GtkEntry::on_key(KeySym keysym, const char* typed) {
  if (!focused || !sensitive) return false;
  cursor_on = true;
  int len = static_cast<int>(text.size());
  // Positions written from outside may lie past a text assigned directly.
  cursor = std::clamp(cursor, 0, len);
  anchor = std::clamp(anchor, 0, len);
  switch (keysym) {
    case kVnKeyReturn:
    case kVnKeyKpEnter:
      if (on_activate) on_activate();
      return true;
    case kVnKeyLeft:
    case kVnKeyRight: {
      bool left = keysym == kVnKeyLeft;
      // With a selection, an arrow key collapses it to the edge on that side instead of moving by
      // a byte: for 2..5, Left gives 2 and Right gives 5.
      if (cursor != anchor) {
        cursor = left ? std::min(cursor, anchor) : std::max(cursor, anchor);
      } else if (left && cursor > 0) {
        --cursor;
      } else if (!left && cursor < len) {
        ++cursor;
      }
      anchor = cursor;
      ensure_cursor_visible();
      return true;
    }
    case kVnKeyHome:
    case kVnKeyEnd:
      cursor = anchor = keysym == kVnKeyHome ? 0 : len;
      ensure_cursor_visible();
      return true;
    default:
      break;
  }
  // The keys above work in a read-only entry too; from here on they change the text.
  if (!editable) return false;
  if (keysym == kVnKeyBackSpace) {
    if (!delete_selection()) {
      // Nothing to delete, but the key still counts as handled, and on_change is skipped.
      if (cursor == 0) return true;
      text.erase(static_cast<size_t>(cursor - 1), 1);
      anchor = --cursor;
    }
  } else if (keysym == kVnKeyDelete) {
    if (!delete_selection()) {
      if (cursor >= len) return true;
      text.erase(static_cast<size_t>(cursor), 1);
      anchor = cursor;
    }
  } else {
    if (!typed || !vn_printable(static_cast<unsigned char>(typed[0]))) return false;
    // The selection goes first, so the room it frees counts towards max_length in the loop below.
    delete_selection();
    for (const char* p = typed; *p; ++p) {
      if (!vn_printable(static_cast<unsigned char>(*p))) continue;
      if (digits_only && !is_digit(*p)) continue;
      // Stops at the limit and keeps what already went in: with 3 bytes present and a limit of 5,
      // typing "abcd" inserts "ab".
      if (max_length > 0 && static_cast<int>(text.size()) >= max_length) break;
      text.insert(text.begin() + cursor, apply_case(*p, case_mode));
      ++cursor;
    }
    anchor = cursor;
  }
  ensure_cursor_visible();
  if (on_change) on_change();
  return true;
}

bool GtkEntry::on_button_press(int x, int y, int button) {
  if (!visible || !vn_control_hit(x1, y1, x2, y2, x, y)) return false;
  if (!sensitive || button != 1) return false;
  focused = true;
  cursor_on = true;
  cursor = anchor = position_at(x);
  if (select_on_click) {
    // The cursor goes to the end and the anchor to 0, so a drag that follows selects from the
    // start of the text to the pointer.
    anchor = 0;
    cursor = static_cast<int>(text.size());
  }
  dragging = true;
  ensure_cursor_visible();
  return true;
}

// Moves the cursor alone; the anchor stays where the press put it, and the bytes between them are
// the selection. There is no hit test, so a drag that leaves the entry keeps selecting and scrolls
// the text.
bool GtkEntry::on_motion(int x, int /*y*/) {
  if (!dragging) return false;
  cursor = position_at(x);
  ensure_cursor_visible();
  return true;
}

void GtkEntry::draw() {
  if (!visible) return;
  SStyle s = vn_widget_style(style_mgr, style_name);
  vn_draw_field(display, screen, window, gc, s, x1, y1, x2, y2, sensitive, focused, bg_color,
                insensitive_bg, focus_color);
  int h = y2 - y1;
  // Window x of byte 0 after scrolling. Selection, bytes and cursor are all placed from it, so
  // they line up.
  int ox = origin_x(s) - scroll_x;
  if (anchor != cursor && (focused || !hide_selection_unfocused)) {
    int lo = ox + char_x_in(s, std::min(cursor, anchor));
    int hi = ox + char_x_in(s, std::max(cursor, anchor));
    XSetForeground(display, gc, vn_pixel(display, screen, selection_color));
    XFillRectangle(display, window, gc, lo, y1 + 4, static_cast<unsigned>(hi - lo),
                   static_cast<unsigned>(std::max(0, h - 8)));
  }
  // Centres the font's height in the field: with h 32, ascent 12 and descent 4 the baseline is 20
  // below y1, and the glyphs span 8 to 24.
  int baseline = y1 + (h + vn_font_ascent(s) - vn_font_descent(s)) / 2;
  if (s.font) XSetFont(display, gc, s.font->fid);
  if (text.empty()) {
    if (s.font && !placeholder.empty()) {
      XSetForeground(display, gc, vn_pixel(display, screen, placeholder_color));
      XDrawString(display, window, gc, x1 + inner_pad(), baseline, placeholder.data(),
                  static_cast<int>(placeholder.size()));
    }
  } else if (s.font) {
    XSetForeground(display, gc, sensitive ? s.fg : vn_pixel(display, screen, insensitive_fg));
    bool stars = masked && !reveal;
    int xi = ox;
    // Each byte is drawn alone at the measured width of the bytes before it. Stars take the
    // positions of the real bytes, which keeps them in step with the cursor and the selection.
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
      int next = ox + char_x_in(s, i + 1);
      // Bytes wholly left of the inner edge or starting right of it are left out.
      if (next > x1 + 3 && xi < x2 - 3) {
        XDrawString(display, window, gc, xi, baseline, stars ? "*" : &text[i], 1);
      }
      xi = next;
    }
  }
  if (focused && sensitive && cursor_on) {
    int cx = ox + char_x_in(s, cursor);
    XSetForeground(display, gc, vn_pixel(display, screen, cursor_color));
    XDrawLine(display, window, gc, cx, y1 + 5, cx, y2 - 5);
  }
  XFlush(display);
}
