// Label logic without a display: mnemonic stripping, greedy word wrapping at the free
// width (8 pixels per byte) and the highlight span with its clamping.
#include <string>
#include <vector>

#include "widget_fixture.h"

namespace {

using LabelLogic = WidgetLogic;

TEST_F(LabelLogic, DisplayTextWithMnemonics) {
  struct Row {
    const char* text;
    bool use_mnemonic;
    const char* shown;
  } rows[] = {
      {"&File", true, "File"}, {"Save && &quit&", true, "Save & quit"}, {"&&&", true, "&"},
      {"&", true, ""},         {"a&&b&c&", false, "a&&b&c&"},           {"", true, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    GtkLabel* l = make_label(r.text, 20, 0, 100, 22);
    l->use_mnemonic = r.use_mnemonic;
    EXPECT_EQ(l->display_text(), r.shown);
    delete l;
  }
}

TEST_F(LabelLogic, WrapLines) {
  // Width 100, padding 2: the free width is 96 pixels, 12 bytes.
  struct Row {
    const char* text;
    bool wrap;
    std::vector<std::string> lines;
  } rows[] = {
      {"aaaa bbbb cccc", true, {"aaaa bbbb", "cccc"}},
      {"aaaa bbbb cccc", false, {"aaaa bbbb cccc"}},
      {"a  b", true, {"a  b"}},                                 // inner spaces kept
      {"abcdefghijklmnop x", true, {"abcdefghijklmnop", "x"}},  // a long word stays whole
      {" lead", true, {"lead"}},                                // leading space lost
      {"twelve bytes", true, {"twelve bytes"}},                 // exactly W fits
      {"&one &two &three", true, {"one two", "three"}},         // wrapped after mnemonics
      {"", true, {""}},
      {"a\nb c", true, {"a\nb c"}},  // newlines are ordinary bytes
  };
  SStyle no_font;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    GtkLabel* l = make_label(r.text, 20, 0, 100, 22);
    l->wrap = r.wrap;
    EXPECT_EQ(l->wrap_lines(no_font), r.lines);
    delete l;
  }
}

TEST_F(LabelLogic, HighlightSpanIsClampedToTheText) {
  struct Row {
    bool selectable;
    int start, end;
    bool shown;
    int offset, width;
  } rows[] = {
      {true, 2, 5, true, 16, 24},  {true, 0, 100, true, 0, 56},  // end past the text
      {true, 7, 9, false, 0, 0},                                 // start at the end: nothing left
      {true, 50, 60, false, 0, 0},                               // start beyond the text
      {true, 3, 3, false, 0, 0},   {true, -1, 4, false, 0, 0},  {false, 2, 5, false, 0, 0},
  };
  SStyle no_font;
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.start << ".." << r.end);
    GtkLabel* l = make_label("abcdefg", 20, 0, 100, 22);
    l->selectable = r.selectable;
    l->sel_start = r.start;
    l->sel_end = r.end;
    int off = -1;
    int w = -1;
    ASSERT_EQ(l->highlight_span(no_font, &off, &w), r.shown);
    if (r.shown) {
      EXPECT_EQ(off, r.offset);
      EXPECT_EQ(w, r.width);
    }
    delete l;
  }
}

TEST_F(LabelLogic, SetTextClearsTheHighlight) {
  GtkLabel* l = make_label("status", 20, 176, 720, 22);
  EXPECT_EQ(l->sel_start, -1);
  l->sel_start = 1;
  l->sel_end = 3;
  l->set_text("scan: rc 0");
  EXPECT_EQ(l->text, "scan: rc 0");
  EXPECT_EQ(l->sel_start, -1);
  EXPECT_EQ(l->sel_end, -1);
  EXPECT_EQ(GtkLabel().text, "Label");
  delete l;
}

TEST_F(LabelLogic, ColoursFollowTheActiveTheme) {
  GtkLabel plain;
  EXPECT_EQ(plain.insensitive_fg.r, 140);
  EXPECT_EQ(plain.selection_bg.b, 230);
  vn_theme_active_ref() = vn_theme_find("nord");
  GtkLabel themed;
  EXPECT_EQ(themed.insensitive_fg.r, 0xd8);  // muted
  EXPECT_EQ(themed.selection_bg.g, 0x42);    // panel
}

}  // namespace
