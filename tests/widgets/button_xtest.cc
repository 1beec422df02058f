// Push button drawing under a real X server (flat look): where the caption lands for an
// odd leftover width, the focus ring, the pressed fill and the insensitive colour.
#include "widget_xfixture.h"

namespace widget_xtest {
namespace {

using ButtonDraw = WidgetDraw;

TEST_F(ButtonDraw, CaptionCentredWithOddLeftover) {
  const std::string caption = "Scan";
  int dx = 0;
  int dy = 0;
  text_ink_offset(caption, &dx, &dy);
  const int tw = width(caption);
  // The rounded look paints a card body but places the caption the same way.
  for (bool design : {false, true}) {
    SCOPED_TRACE(design ? "design on" : "design off");
    xf::design_ref().enabled = design;
    fill(0, 0, kWidth, 300, kBackdrop);
    GtkButton* b = make_button(caption, 20, tw + 101);  // leftover 101: odd
    b->draw();
    grab();
    Ink i = ink(b->x1, b->y1, b->x2, b->y2, kFg);
    ASSERT_GT(i.count, 0);
    EXPECT_EQ(i.left, 20 + 50 + dx);  // x1 + floor(101 / 2)
    int h = b->y2 - b->y1;
    EXPECT_EQ(i.top, b->y1 + (h + ascent() - descent()) / 2 + dy);
    delete b;
  }
}

TEST_F(ButtonDraw, RingsAndFills) {
  // Probes are offsets from (x1, y1) of a 150 x 34 button; the caption sits in the middle.
  struct Row {
    const char* name;
    bool pressed, focused;
    int dx, dy;
    Srgb want;
  } rows[] = {
      {"fill", false, false, 8, 8, kBg},
      {"pressed fill", true, false, 8, 8, kBgPressed},
      {"pressed fill, lower part", true, false, 140, 26, kBgPressed},
      {"outline", false, false, 75, 0, kBorder},
      {"focus ring left", false, true, 3, 17, kBorder},
      {"focus ring top", false, true, 75, 3, kBorder},
      {"focus ring bottom right", false, true, 147, 31, kBorder},
      {"inside the focus ring", false, true, 4, 17, kBg},
      {"no ring without focus", false, false, 3, 17, kBg},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    GtkButton* b = make_button("Scan", 20, 150);
    b->pressed = r.pressed;
    b->focused = r.focused;
    b->draw();
    grab();
    Srgb got = at(b->x1 + r.dx, b->y1 + r.dy);
    EXPECT_TRUE(same(got, r.want)) << got.r << "," << got.g << "," << got.b;
    delete b;
  }
}

TEST_F(ButtonDraw, InsensitiveCaptionColour) {
  GtkButton* b = make_button("Run selftest", 180, 180);
  b->sensitive = false;
  b->draw();
  grab();
  EXPECT_GT(ink(b->x1, b->y1, b->x2, b->y2, Srgb{140, 140, 140}).count, 0);
  EXPECT_EQ(ink(b->x1, b->y1, b->x2, b->y2, kFg).count, 0);
  delete b;
}

}  // namespace
}  // namespace widget_xtest
