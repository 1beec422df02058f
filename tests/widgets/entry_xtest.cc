// Entry drawing under a real X server (flat look, padding 8): the placeholder, the
// selection rectangle and the cursor line, probed at positions computed from the font.
#include "widget_xfixture.h"

namespace widget_xtest {
namespace {

using EntryDraw = WidgetDraw;

constexpr Srgb kPlaceholder{150, 150, 150};
constexpr Srgb kSelection{180, 205, 245};
// Given to the entry by the test itself, so that cursor pixels can be counted apart from text and
// border.
constexpr Srgb kCursor{200, 0, 0};

TEST_F(EntryDraw, PlaceholderOnlyWhileEmpty) {
  const std::string hint = "directory to scan (empty = .)";
  int dx = 0;
  int dy = 0;
  text_ink_offset(hint, &dx, &dy);
  GtkEntry* e = make_entry(hint, 12);
  e->draw();
  grab();
  Ink i = ink(e->x1, e->y1, e->x2, e->y2, kPlaceholder);
  ASSERT_GT(i.count, 0);
  EXPECT_EQ(i.left, e->x1 + 8 + dx);
  // The baseline is centred in the 32 pixel height: with ascent 11 and descent 3 it would lie (32
  // + 8) / 2 = 20 below y1. dy then leads to the topmost ink.
  EXPECT_EQ(i.top, e->y1 + (32 + ascent() - descent()) / 2 + dy);
  e->focused = true;  // still drawn while focused
  e->draw();
  grab();
  EXPECT_GT(ink(e->x1, e->y1, e->x2, e->y2, kPlaceholder).count, 0);

  e->on_key('a', "a");
  e->draw();
  grab();
  EXPECT_EQ(ink(e->x1, e->y1, e->x2, e->y2, kPlaceholder).count, 0);
  EXPECT_GT(ink(e->x1, e->y1, e->x2, e->y2, kFg).count, 0);
  delete e;
}

TEST_F(EntryDraw, SelectionRectangle) {
  GtkEntry* e = make_entry("", 50);
  e->set_text("abcdef");
  e->cursor = 4;
  e->anchor = 1;  // unfocused: highlighted, no cursor
  e->draw();
  grab();
  // The selection covers bytes 1 to 3, "bcd". lo is its first column and hi the first one after
  // it, so the probes at hi - 1 and hi fall on either side of the edge; vertically it is inset by
  // 4.
  const int lo = e->x1 + 8 + width("a");
  const int hi = e->x1 + 8 + width("abcd");
  struct Row {
    int x, y;
    bool selected;
  } rows[] = {
      {lo, e->y1 + 4, true},  {hi - 1, e->y2 - 5, true}, {lo - 1, e->y1 + 4, false},
      {hi, e->y1 + 4, false}, {lo, e->y1 + 3, false},    {hi - 1, e->y2 - 4, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "(" << r.x << ", " << r.y << ")");
    EXPECT_EQ(same(at(r.x, r.y), kSelection), r.selected);
  }
  // Focus is still off, so the same selection must now leave no pixel of its colour.
  e->hide_selection_unfocused = true;
  e->draw();
  grab();
  EXPECT_EQ(ink(e->x1, e->y1, e->x2, e->y2, kSelection).count, 0);
  delete e;
}

TEST_F(EntryDraw, CursorLine) {
  GtkEntry* e = make_entry("", 88);
  e->set_text("abc");
  e->cursor = e->anchor = 2;
  e->cursor_color = kCursor;
  e->draw();  // not focused: no cursor
  grab();
  EXPECT_EQ(ink(e->x1, e->y1, e->x2, e->y2, kCursor).count, 0);
  e->focused = true;
  e->draw();
  grab();
  Ink i = ink(e->x1, e->y1, e->x2, e->y2, kCursor);
  // The line stands after the two bytes before the cursor, inset by 5 at top and bottom.
  expect_vertical_line(i, e->x1 + 8 + width("ab"), e->y1 + 5, e->y2 - 5);
  delete e;
}

}  // namespace
}  // namespace widget_xtest
