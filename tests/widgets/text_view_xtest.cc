// Text view and label drawing under a real X server (flat look): each shown row is
// pixel-identical to the same text drawn at its computed origin, the cursor line sits
// in its row, and a label's lines follow xalign.
#include "widget_xfixture.h"

namespace widget_xtest {
namespace {

using ViewDraw = WidgetDraw;

constexpr Srgb kWhite{255, 255, 255};
constexpr Srgb kCursor{200, 0, 0};

class ViewDrawRows : public WidgetDraw {
 protected:
  // A flat view at (20, 204)-(420, 404) holding `text`.
  GtkTextView make_view(const std::string& text) {
    GtkTextView v;
    v.x1 = 20;
    v.y1 = 204;
    v.x2 = 420;
    v.y2 = 404;
    v.set_text(text);
    v.cursor_color = kCursor;
    return v;
  }
  // True when the w x h block at (x, y) equals the one at (rx, ry).
  bool block_equal(int x, int y, int rx, int ry, int w, int h) {
    for (int dy = 0; dy < h; ++dy) {
      for (int dx = 0; dx < w; ++dx) {
        if (!same(at(x + dx, y + dy), at(rx + dx, ry + dy))) return false;
      }
    }
    return true;
  }
};

TEST_F(ViewDrawRows, RowsAtTheirOrigins) {
  GtkTextView v = make_view("ab\ncd\n\nlast");
  v.draw();
  const int pad = 6;
  const int line_h = ascent() + descent() + 4;
  // Reference rows drawn on white at y 450 and below.
  const char* rows[] = {"ab", "cd", "", "last"};
  for (int i = 0; i < 4; ++i) {
    fill(20, 450 + i * 30, 200, 30, kWhite);
    draw_text(20 + pad, 450 + i * 30 + ascent(), rows[i]);
  }
  grab();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(rows[i]);
    EXPECT_TRUE(block_equal(20 + pad, 204 + pad + i * line_h, 20 + pad, 450 + i * 30, width("last"),
                            ascent() + descent()));
  }
}

TEST_F(ViewDrawRows, CursorLineInItsRow) {
  GtkTextView v = make_view("ab\ncd");
  v.cursor = 4;  // after "c"
  v.draw();      // not focused: no cursor
  grab();
  EXPECT_EQ(ink(v.x1, v.y1, v.x2, v.y2, kCursor).count, 0);
  v.focused = true;
  v.draw();
  grab();
  const int line_h = ascent() + descent() + 4;
  const int row_top = 204 + 6 + line_h;
  Ink i = ink(v.x1, v.y1, v.x2, v.y2, kCursor);
  expect_vertical_line(i, 20 + 6 + width("c"), row_top + 1, row_top + line_h - 3);
}

using LabelDraw = WidgetDraw;

TEST_F(LabelDraw, Alignment) {
  const std::string text = "abc";
  int dx = 0;
  int dy = 0;
  text_ink_offset(text, &dx, &dy);
  const int line_h = ascent() + descent() + 2;
  const double aligns[] = {0.0, 0.5, 1.0};
  for (double xa : aligns) {
    SCOPED_TRACE(xa);
    fill(0, 0, kWidth, 300, kBackdrop);
    GtkLabel* l = make_label(text, 20, 176, 200, 22);
    l->xalign = xa;
    l->draw();
    grab();
    Ink i = ink(20, 176, 220, 198, kFg);
    int free_w = 200 - 2 * 2;
    EXPECT_EQ(i.left, 20 + 2 + static_cast<int>((free_w - width(text)) * xa) + dx);
    EXPECT_EQ(i.top, 176 + static_cast<int>((22 - line_h) * 0.5) + ascent() + dy);
    delete l;
  }
}

}  // namespace
}  // namespace widget_xtest
