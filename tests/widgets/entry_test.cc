// Entry logic without a display (8 pixels per byte): the editing table, the filters,
// scrolling that keeps the cursor visible, and pointer-to-position mapping with drag.
#include <string>

#include "widget_fixture.h"

namespace {

using EntryLogic = WidgetLogic;

// A focused entry holding `text` with the given cursor and anchor.
GtkEntry* entry_with(const std::string& text, int cursor, int anchor) {
  // set_text moves both cursor and anchor to the end of the text, so the requested positions have
  // to be assigned after it. The caller owns the entry and deletes it.
  GtkEntry* e = make_entry("hint", 12);
  e->set_text(text);
  e->focused = true;
  e->cursor = cursor;
  e->anchor = anchor;
  return e;
}

// Each row sends one key to a fresh entry. taken and changes are separate results: a letter
// refused by digits_only is still taken and reports one change although the text stays "12", while
// BackSpace at 0 is taken and reports none.
TEST_F(EntryLogic, EditingTable) {
  struct Row {
    const char* name;
    const char* text;
    // The selection runs between the two in either order. With "hello", cursor 1 and anchor 4,
    // typing X removes bytes 1 to 3 and inserts at 1, giving "hXo" with both at 2. Values past the
    // text are clamped first: 9 and 7 in "ab" both become 2, so nothing is selected.
    int cursor, anchor;
    // 0 means no limit; otherwise the insertion stops at this many bytes and keeps what fitted, so
    // "xyz" after "abc" with a limit of 4 adds just the x.
    int max_length;
    bool digits_only;
    // 0 leaves letters as typed, 1 makes them upper case, 2 lower case.
    int case_mode;
    KeySym key;
    const char* typed;
    bool taken;
    const char* after;
    int cursor_after, anchor_after;
    int changes;
  } rows[] = {
      {"type into empty", "", 0, 0, 0, false, 0, 'a', "a", true, "a", 1, 1, 1},
      {"type in the middle", "ac", 1, 1, 0, false, 0, 'b', "b", true, "abc", 2, 2, 1},
      {"typing replaces the selection", "hello", 1, 4, 0, false, 0, 'X', "X", true, "hXo", 2, 2, 1},
      {"digits only refuses a letter", "12", 2, 2, 0, true, 0, 'a', "a", true, "12", 2, 2, 1},
      {"digits only, letter over a selection", "1234", 1, 3, 0, true, 0, 'a', "a", true, "14", 1, 1,
       1},
      {"upper case, several bytes at once", "", 0, 0, 0, false, 1, 0, "ab-c", true, "AB-C", 4, 4,
       1},
      {"lower case", "x", 1, 1, 0, false, 2, 'Q', "Q", true, "xq", 2, 2, 1},
      {"max length stops the insertion", "abc", 3, 3, 4, false, 0, 0, "xyz", true, "abcx", 4, 4, 1},
      {"max length reached", "abcd", 4, 4, 4, false, 0, 'e', "e", true, "abcd", 4, 4, 1},
      {"non-printable bytes are skipped", "", 0, 0, 0, false, 0, 0, "a\tb", true, "ab", 2, 2, 1},
      {"first byte not printable", "ab", 1, 1, 0, false, 0, 0, "\tb", false, "ab", 1, 1, 0},
      {"no text", "ab", 1, 1, 0, false, 0, 0xffe1, nullptr, false, "ab", 1, 1, 0},
      {"BackSpace", "abc", 2, 2, 0, false, 0, kVnKeyBackSpace, "", true, "ac", 1, 1, 1},
      {"BackSpace at 0", "abc", 0, 0, 0, false, 0, kVnKeyBackSpace, "", true, "abc", 0, 0, 0},
      {"BackSpace deletes the selection", "abcde", 4, 1, 0, false, 0, kVnKeyBackSpace, "", true,
       "ae", 1, 1, 1},
      {"Delete", "abc", 1, 1, 0, false, 0, kVnKeyDelete, "", true, "ac", 1, 1, 1},
      {"Delete at the end", "abc", 3, 3, 0, false, 0, kVnKeyDelete, "", true, "abc", 3, 3, 0},
      {"Delete a selection at the end", "abc", 3, 1, 0, false, 0, kVnKeyDelete, "", true, "a", 1, 1,
       1},
      {"Left", "abc", 2, 2, 0, false, 0, kVnKeyLeft, "", true, "abc", 1, 1, 0},
      {"Left at 0", "abc", 0, 0, 0, false, 0, kVnKeyLeft, "", true, "abc", 0, 0, 0},
      {"Left collapses to the left end", "abcd", 3, 1, 0, false, 0, kVnKeyLeft, "", true, "abcd", 1,
       1, 0},
      {"Right", "abc", 2, 2, 0, false, 0, kVnKeyRight, "", true, "abc", 3, 3, 0},
      {"Right at the end", "abc", 3, 3, 0, false, 0, kVnKeyRight, "", true, "abc", 3, 3, 0},
      {"Right collapses to the right end", "abcd", 1, 3, 0, false, 0, kVnKeyRight, "", true, "abcd",
       3, 3, 0},
      {"Home", "abc", 2, 3, 0, false, 0, kVnKeyHome, "", true, "abc", 0, 0, 0},
      {"End", "abc", 1, 0, 0, false, 0, kVnKeyEnd, "", true, "abc", 3, 3, 0},
      {"positions past the text are clamped", "ab", 9, 7, 0, false, 0, 'x', "x", true, "abx", 3, 3,
       1},
      {"Return without on_activate", "abc", 1, 1, 0, false, 0, kVnKeyReturn, "\r", true, "abc", 1,
       1, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The filters are set after the text, so the starting text goes in without them and the row
    // tests on_key alone.
    GtkEntry* e = entry_with(r.text, r.cursor, r.anchor);
    e->max_length = r.max_length;
    e->digits_only = r.digits_only;
    e->case_mode = r.case_mode;
    int changes = 0;
    // Attached after set_text so that the count covers just the key event.
    e->on_change = [&changes] { ++changes; };
    EXPECT_EQ(e->on_key(r.key, r.typed), r.taken);
    EXPECT_EQ(e->text, r.after);
    EXPECT_EQ(e->cursor, r.cursor_after);
    EXPECT_EQ(e->anchor, r.anchor_after);
    EXPECT_EQ(changes, r.changes);
    delete e;
  }
}

// One entry goes through all the steps, with a single flag off at a time, so that each refusal has
// one cause. Lost focus or sensitivity refuses the keys tried; editable = false refuses edits but
// still allows movement and activation.
TEST_F(EntryLogic, KeysNeedFocusSensitivityAndEditable) {
  GtkEntry* e = entry_with("abc", 1, 1);
  int activations = 0;
  e->on_activate = [&activations] { ++activations; };
  e->focused = false;
  EXPECT_FALSE(e->on_key('x', "x"));
  e->focused = true;
  e->sensitive = false;
  EXPECT_FALSE(e->on_key(kVnKeyLeft, ""));
  e->sensitive = true;
  e->editable = false;
  EXPECT_TRUE(e->on_key(kVnKeyRight, ""));  // moving still works
  EXPECT_TRUE(e->on_key(kVnKeyKpEnter, ""));
  EXPECT_EQ(activations, 1);
  EXPECT_FALSE(e->on_key('x', "x"));
  // The Right key above left the cursor at 2 in "abc", so both BackSpace and Delete have a byte to
  // remove and the refusal cannot come from reaching an end of the text.
  EXPECT_FALSE(e->on_key(kVnKeyBackSpace, ""));
  EXPECT_FALSE(e->on_key(kVnKeyDelete, ""));
  EXPECT_EQ(e->text, "abc");
  delete e;
}

TEST_F(EntryLogic, SetTextFilters) {
  struct Row {
    const char* in;
    bool digits_only;
    int case_mode;
    int max_length;
    const char* out;
  } rows[] = {
      {"a1b2c3", true, 0, 0, "123"},           {"MiXed", false, 1, 0, "MIXED"},
      {"MiXed", false, 2, 0, "mixed"},         {"0123456789", false, 0, 4, "0123"},
      {"tab\there", false, 0, 0, "tab\there"},  // not filtered here
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.in);
    GtkEntry* e = make_entry("", 50);
    e->digits_only = r.digits_only;
    e->case_mode = r.case_mode;
    e->max_length = r.max_length;
    // The filters act while the text is being set, so they must be in place before this call.
    e->set_text(r.in);
    EXPECT_EQ(e->text, r.out);
    EXPECT_EQ(e->cursor, static_cast<int>(e->text.size()));
    EXPECT_EQ(e->anchor, e->cursor);
    delete e;
  }
}

TEST_F(EntryLogic, ScrollingKeepsTheCursorVisible) {
  // 595 wide, padding 8 without the design: inner width 579; 100 bytes are 800 pixels.
  GtkEntry* e = entry_with("", 0, 0);
  // set_text puts the cursor at the end, 800 pixels in, and scrolls just far enough to show it:
  // 800 - 579 = 221.
  e->set_text(std::string(100, 'x'));
  EXPECT_EQ(e->scroll_x, 800 - 579);
  EXPECT_TRUE(e->on_key(kVnKeyHome, ""));
  EXPECT_EQ(e->scroll_x, 0);
  // The first 72 steps reach 576 pixels, which still fits in 579; the 73rd reaches 584 and scrolls
  // by 5.
  for (int i = 0; i < 73; ++i) e->on_key(kVnKeyRight, "");  // 584 > 579
  EXPECT_EQ(e->scroll_x, 584 - 579);
  EXPECT_TRUE(e->on_key(kVnKeyEnd, ""));
  EXPECT_EQ(e->scroll_x, 221);
  EXPECT_TRUE(e->on_key('y', "y"));  // typing at the end scrolls along
  EXPECT_EQ(e->scroll_x, 229);
  // Writing cursor directly does not scroll, hence the explicit call. Position 80 lies left of the
  // current scroll of 229, so the view moves back until the cursor sits at its left edge.
  e->cursor = 10;
  e->ensure_cursor_visible();
  EXPECT_EQ(e->scroll_x, 80);
  delete e;

  // With the design on the padding is 14: inner width 567.
  set_design(true);
  // Created after the design is switched on, so the larger padding already counts when set_text
  // scrolls: 595 - 28 = 567, and 800 - 567 = 233.
  GtkEntry* d = entry_with("", 0, 0);
  d->set_text(std::string(100, 'x'));
  EXPECT_EQ(d->inner_pad(), 14);
  EXPECT_EQ(d->scroll_x, 800 - 567);
  delete d;
}

TEST_F(EntryLogic, PointerToPosition) {
  // Text origin x1 + 8 = 153; bytes are 8 pixels wide.
  struct Row {
    // 0 is left, 1 centred and 2 right; the last two shift the text by the leftover width, here
    // (579 - 40) / 2 = 269 or 579 - 40 = 539.
    int align;
    // In pixels, added to the pointer's distance from the text origin: at x 153 a scroll of 16
    // gives 16 / 8 = position 2.
    int scroll_x;
    int x;
    int pos;
  } rows[] = {
      {0, 0, 100, 0},  // left of the text
      {0, 0, 153, 0},
      {0, 0, 157, 0},  // tie between 0 and 1: the lower wins
      {0, 0, 158, 1},
      {0, 0, 171, 2},
      {0, 0, 700, 5},             // right of the last byte: the end
      {0, 16, 153, 2},            // scrolled by two bytes
      {1, 0, 153 + 269, 0},       // centred: (579 - 40) / 2 = 269
      {2, 0, 153 + 539 + 40, 5},  // right aligned
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "align " << r.align << " x " << r.x);
    GtkEntry* e = entry_with("hello", 0, 0);
    e->align = r.align;
    // Assigned after the text is set, because set_text adjusts the scroll itself.
    e->scroll_x = r.scroll_x;
    EXPECT_EQ(e->position_at(r.x), r.pos);
    delete e;
  }
  GtkEntry* empty = entry_with("", 0, 0);
  EXPECT_EQ(empty->position_at(400), 0);
  delete empty;
}

TEST_F(EntryLogic, PressAndDragSelect) {
  GtkEntry* e = make_entry("hint", 12);
  e->set_text("abcdefgh");
  EXPECT_FALSE(e->on_motion(160, 20));  // no drag yet
  // A button other than 1 is refused and must not give focus either.
  EXPECT_FALSE(e->on_button_press(200, 28, 3));
  EXPECT_FALSE(e->focused);
  // 48 pixels into the text is byte 6. The press starts the drag and puts cursor and anchor
  // together.
  ASSERT_TRUE(e->on_button_press(153 + 48, 28, 1));
  EXPECT_TRUE(e->focused);
  EXPECT_TRUE(e->dragging);
  EXPECT_EQ(e->cursor, 6);
  EXPECT_EQ(e->anchor, 6);
  // The anchor stays at the press while the cursor follows the pointer to 16 / 8 = 2, selecting
  // bytes 2 to 5, which BackSpace then removes as "cdef".
  EXPECT_TRUE(e->on_motion(153 + 16, 999));  // only x matters
  EXPECT_EQ(e->cursor, 2);
  EXPECT_EQ(e->anchor, 6);
  EXPECT_TRUE(e->on_key(kVnKeyBackSpace, ""));
  EXPECT_EQ(e->text, "abgh");
  e->select_on_click = true;
  // This press is right of the text, so cursor 4 would result anyway; anchor 0 is what shows that
  // the whole text was selected.
  ASSERT_TRUE(e->on_button_press(300, 28, 1));
  EXPECT_EQ(e->anchor, 0);
  EXPECT_EQ(e->cursor, 4);
  delete e;
}

TEST_F(EntryLogic, MakeEntryDefaults) {
  GtkEntry plain;
  EXPECT_EQ(plain.text, "Sample text");
  EXPECT_EQ(plain.placeholder, "Type here...");
  EXPECT_EQ(plain.bg_color.r, 255);
  EXPECT_EQ(plain.selection_color.g, 205);
  EXPECT_EQ(plain.placeholder_color.r, 150);
  // Chosen before make_entry because the colours are stored in the entry's fields, which are read
  // back below without any further call.
  vn_theme_active_ref() = vn_theme_find("github-dark");
  GtkEntry* e = make_entry("directory to scan (empty = .)", 12);
  EXPECT_EQ(e->text, "");
  EXPECT_EQ(e->x1, 145);
  EXPECT_EQ(e->y2, 44);
  EXPECT_EQ(e->bg_color.r, 0x16);  // the theme's panel replaces its bg
  EXPECT_EQ(e->focus_color.b, 0xf7);
  EXPECT_EQ(e->cursor_color.r, 0xe6);
  delete e;
}

}  // namespace
