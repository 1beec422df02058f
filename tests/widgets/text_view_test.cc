// Text view logic without a display (8 pixels per byte, rows 16 high): display rows,
// the cursor row rule, logical-line Up/Down, page keys, editing and read-only refusals.
#include <string>
#include <utility>
#include <vector>

#include "widget_fixture.h"

namespace {

using TextViewLogic = WidgetLogic;
using Rows = std::vector<std::pair<int, int>>;

// A focused view of width w and height h at the origin holding `text`.
GtkTextView view_with(const std::string& text, int w, int h) {
  GtkTextView v;
  v.x2 = w;
  v.y2 = h;
  v.text = text;
  v.focused = true;
  return v;
}

Rows rows_of(GtkTextView& v) {
  std::vector<VnTextRow> rows;
  v.build_lines(rows);
  Rows out;
  for (const VnTextRow& r : rows) out.emplace_back(r.start, r.length);
  return out;
}

TEST_F(TextViewLogic, BuildLines) {
  // Padding 6: the free width is w - 16, so 96 pixels hold 10 bytes.
  struct Row {
    const char* name;
    const char* text;
    int w;
    bool wrap;
    Rows rows;
  } rows[] = {
      {"empty", "", 96, true, {{0, 0}}},
      {"one short line", "abc", 96, true, {{0, 3}}},
      {"trailing newline", "abc\n", 96, true, {{0, 3}, {4, 0}}},
      {"empty paragraph", "ab\n\ncd", 96, true, {{0, 2}, {3, 0}, {4, 2}}},
      {"exactly the free width", "abcdefghij", 96, true, {{0, 10}}},
      {"no spaces: last byte that fits", "abcdefghijklmno", 96, true, {{0, 10}, {10, 5}}},
      {"break after the last space that fits", "aaa bbb ccc ddd", 96, true, {{0, 8}, {8, 7}}},
      {"space as the last byte that fits", "aaaa bbbb cccc", 96, true, {{0, 10}, {10, 4}}},
      {"wrapped paragraphs", "abcdefghijkl\nxy", 96, true, {{0, 10}, {10, 2}, {13, 2}}},
      {"wrap off", "abcdefghijklmno", 96, false, {{0, 15}}},
      {"narrow: free width 10 does not wrap", "abcdefghijklmno", 26, true, {{0, 15}}},
      {"free width 11: a byte per row", "abc", 27, true, {{0, 1}, {1, 1}, {2, 1}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    GtkTextView v = view_with(r.text, r.w, 200);
    v.wrap = r.wrap;
    EXPECT_EQ(rows_of(v), r.rows);
  }
}

TEST_F(TextViewLogic, CursorRowRule) {
  struct Row {
    const char* text;
    int cursor;
    int row;
  } rows[] = {
      {"aaaa bbbb cccc", 10, 0},  // at the wrap point: the upper row
      {"aaaa bbbb cccc", 11, 1},
      {"ab\ncd", 2, 0},  // on the newline
      {"ab\ncd", 3, 1},
      {"ab\n", 3, 1},  // the empty last row
      {"ab", 99, 0},   // past every row: the last one
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.text << " @" << r.cursor);
    GtkTextView v = view_with(r.text, 96, 200);
    v.cursor = r.cursor;
    std::vector<VnTextRow> built;
    v.build_lines(built);
    EXPECT_EQ(v.cursor_row(built), r.row);
  }
}

TEST_F(TextViewLogic, CursorKeys) {
  // Lines: "long line here" (0..14), "ab" (15..17), "" (18), "a much longer line" (19..37).
  const std::string text = "long line here\nab\n\na much longer line";
  struct Row {
    const char* name;
    int cursor;
    KeySym key;
    int after;
  } rows[] = {
      {"Down into a shorter line ends there", 10, kVnKeyDown, 17},
      {"Up returns to the column", 16, kVnKeyUp, 1},
      {"Down onto an empty line", 16, kVnKeyDown, 18},
      {"Down from an empty line", 18, kVnKeyDown, 19},
      {"Down on the last line stays", 30, kVnKeyDown, 30},
      {"Up on the first line stays", 5, kVnKeyUp, 5},
      {"Up at 0", 0, kVnKeyUp, 0},
      {"Up from the start of a line", 15, kVnKeyUp, 0},
      {"Home", 17, kVnKeyHome, 15},
      {"Home at a line start", 15, kVnKeyHome, 15},
      {"End stops on the newline", 15, kVnKeyEnd, 17},
      {"End of the text", 20, kVnKeyEnd, 37},
      {"Left", 1, kVnKeyLeft, 0},
      {"Left at 0", 0, kVnKeyLeft, 0},
      {"Right", 14, kVnKeyRight, 15},
      {"Right at the end", 37, kVnKeyRight, 37},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    GtkTextView v = view_with(text, 400, 200);
    v.cursor = r.cursor;
    EXPECT_TRUE(v.on_key(r.key, ""));
    EXPECT_EQ(v.cursor, r.after);
  }
}

TEST_F(TextViewLogic, UpDownCrossAWrappedParagraph) {
  // The first paragraph wraps into three rows; Down still moves one logical line.
  GtkTextView v = view_with("abcdefghijabcdefghijabc\nxyz", 96, 200);
  ASSERT_EQ(rows_of(v).size(), 4u);
  v.cursor = 2;
  EXPECT_TRUE(v.on_key(kVnKeyDown, ""));
  EXPECT_EQ(v.cursor, 26);
  EXPECT_TRUE(v.on_key(kVnKeyUp, ""));
  EXPECT_EQ(v.cursor, 2);
}

TEST_F(TextViewLogic, ScrollingAndPages) {
  // Height 76: (76 - 12) / 16 = 4 rows visible. Ten one-byte lines give ten rows.
  GtkTextView v = view_with("0\n1\n2\n3\n4\n5\n6\n7\n8\n9", 400, 76);
  EXPECT_EQ(v.visible_rows(), 4);
  EXPECT_EQ(v.pad_px(), 6);
  const int page_down[] = {4, 6, 6};
  for (int want : page_down) {
    EXPECT_TRUE(v.on_key(kVnKeyPageDown, ""));
    EXPECT_EQ(v.top_row, want);
  }
  EXPECT_EQ(v.cursor, 0);  // pages do not move the cursor
  const int page_up[] = {2, 0, 0};
  for (int want : page_up) {
    EXPECT_TRUE(v.on_key(kVnKeyPageUp, ""));
    EXPECT_EQ(v.top_row, want);
  }
  v.cursor = 18;  // row 9
  v.ensure_cursor_visible();
  EXPECT_EQ(v.top_row, 6);
  v.cursor = 4;  // row 2
  v.ensure_cursor_visible();
  EXPECT_EQ(v.top_row, 2);

  GtkTextView few = view_with("a\nb", 400, 76);
  EXPECT_TRUE(few.on_key(kVnKeyPageDown, ""));
  EXPECT_EQ(few.top_row, 0);

  GtkTextView flat = view_with("", 400, 10);
  EXPECT_EQ(flat.visible_rows(), 1);
  set_design(true);
  EXPECT_EQ(flat.pad_px(), 14);
}

TEST_F(TextViewLogic, ReadOnlyRefusesEdits) {
  const KeySym keys[] = {'a',       kVnKeyReturn,    kVnKeyKpEnter,
                         kVnKeyTab, kVnKeyBackSpace, kVnKeyDelete};
  for (KeySym k : keys) {
    SCOPED_TRACE(::testing::Message() << std::hex << k);
    GtkTextView v = view_with("abc", 400, 200);
    v.editable = false;
    v.cursor = 1;
    EXPECT_FALSE(v.on_key(k, "a"));
    EXPECT_EQ(v.text, "abc");
    EXPECT_EQ(v.cursor, 1);
  }
  GtkTextView unfocused = view_with("abc", 400, 200);
  unfocused.focused = false;
  EXPECT_FALSE(unfocused.on_key(kVnKeyLeft, ""));
}

TEST_F(TextViewLogic, EditingTable) {
  struct Row {
    const char* name;
    const char* text;
    int cursor;
    int max_length;
    bool accepts;  // accepts_return and accepts_tab
    KeySym key;
    const char* typed;
    bool taken;
    const char* after;
    int cursor_after;
    int changes;
  } rows[] = {
      {"type", "ac", 1, 0, true, 'b', "b", true, "abc", 2, 1},
      {"several bytes, control bytes skipped", "", 0, 0, true, 0, "x\ty", true, "xy", 2, 1},
      {"typing stops at max_length", "ab", 2, 3, true, 0, "cd", true, "abc", 3, 1},
      {"first byte not printable", "ab", 1, 0, true, 0, "\x01", false, "ab", 1, 0},
      {"no text", "ab", 1, 0, true, 0xffe1, nullptr, false, "ab", 1, 0},
      {"Return", "ab", 1, 0, true, kVnKeyReturn, "\r", true, "a\nb", 2, 1},
      {"Return refused", "ab", 1, 0, false, kVnKeyReturn, "\r", false, "ab", 1, 0},
      {"Return at max_length", "ab", 1, 2, true, kVnKeyKpEnter, "\r", true, "ab", 1, 0},
      {"Tab", "ab", 0, 0, true, kVnKeyTab, "\t", true, "\tab", 1, 1},
      {"Tab refused", "ab", 0, 0, false, kVnKeyTab, "\t", false, "ab", 0, 0},
      {"BackSpace", "ab", 2, 0, true, kVnKeyBackSpace, "", true, "a", 1, 1},
      {"BackSpace at 0", "ab", 0, 0, true, kVnKeyBackSpace, "", true, "ab", 0, 0},
      {"Delete", "ab", 0, 0, true, kVnKeyDelete, "", true, "b", 0, 1},
      {"cursor past the text is clamped", "ab", 9, 0, true, kVnKeyBackSpace, "", true, "a", 1, 1},
      {"Delete at the end", "ab", 2, 0, true, kVnKeyDelete, "", true, "ab", 2, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    GtkTextView v = view_with(r.text, 400, 200);
    v.cursor = r.cursor;
    v.max_length = r.max_length;
    v.accepts_return = v.accepts_tab = r.accepts;
    int changes = 0;
    v.on_change = [&changes] { ++changes; };
    EXPECT_EQ(v.on_key(r.key, r.typed), r.taken);
    EXPECT_EQ(v.text, r.after);
    EXPECT_EQ(v.cursor, r.cursor_after);
    EXPECT_EQ(changes, r.changes);
  }
}

TEST_F(TextViewLogic, PressMapsToRowAndByte) {
  // Rows are 16 high below a padding of 6; the text starts at x 6.
  struct Row {
    int top_row;
    int x, y;
    int cursor;
  } rows[] = {
      {0, 6, 7, 0},      // first row, first byte
      {0, 19, 7, 2},     // 13 px in: nearest boundary 16
      {0, 10, 7, 0},     // 4 px in: tie between 0 and 1, lower wins
      {0, 300, 25, 6},   // second row "ab" (4..6), past its end
      {0, 8, 2, 0},      // above the first row
      {0, 30, 190, 10},  // below the last row: the last row "xyz" (7..10)
      {1, 14, 7, 5},     // scrolled: first shown row is the second
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "(" << r.x << ", " << r.y << ")");
    GtkTextView v = view_with("abc\nab\nxyz", 400, 200);
    v.focused = false;
    v.top_row = r.top_row;
    ASSERT_TRUE(v.on_button_press(r.x, r.y, 1));
    EXPECT_TRUE(v.focused);
    EXPECT_EQ(v.cursor, r.cursor);
    EXPECT_EQ(v.top_row, r.top_row);  // a press does not scroll
  }
  GtkTextView v = view_with("abc", 400, 200);
  EXPECT_FALSE(v.on_button_press(10, 10, 2));
  EXPECT_FALSE(v.on_button_press(500, 10, 1));
}

TEST_F(TextViewLogic, SetTextCutsAndResets) {
  GtkTextView v = view_with("old", 400, 200);
  v.cursor = 2;
  v.top_row = 1;
  v.max_length = 5;
  v.set_text("hello, world");
  EXPECT_EQ(v.text, "hello");
  EXPECT_EQ(v.cursor, 0);
  EXPECT_EQ(v.top_row, 0);
  EXPECT_EQ(v.class_name, "GtkTextView");
  EXPECT_EQ(v.bg_color.r, 255);
  EXPECT_EQ(v.insensitive_bg.r, 235);
}

}  // namespace
