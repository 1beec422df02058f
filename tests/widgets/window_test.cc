// The window's event routing and geometry without a display: which widget an event
// reaches (entry-row focus, keys to the focused entry, then the buttons, then the view;
// releases and drags) and where the window goes. Actions are replaced by counters.
#include <gtest/gtest.h>

#include <string>

#include "frame/options.h"
#include "frame/theme.h"
// NOTE: the X headers come after GoogleTest, which uses None as a name.
#include "widgets/window.h"

namespace {

// Sends made-up presses, releases, motions and keys to the vn_window functions, then reads the
// outcome from their return values, the global widgets and the fixture's counters. The widgets are
// built once and shared by the routing tests, so SetUp has to undo what an earlier test left in
// them. The geometry test uses no widgets and works on g_opts alone.
constexpr KeySym kReturn = 0xff0d;
constexpr KeySym kDown = 0xff54;

class WindowRouting : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_design_ = xf::design_ref();
    xf::design_ref().enabled = false;
    // g_view doubles as the sign that the widgets exist, so later tests reuse the first build.
    if (!g_view) vn_window_build({});
    g_focused_entry = nullptr;
    for (GtkEntry* e : {g_dir_entry, g_top_entry, g_minsize_entry}) {
      e->set_text("");
      e->focused = e->dragging = false;
    }
    for (GtkButton* b : {g_scan_button, g_selftest_button, g_mock_button}) {
      b->focused = b->pressed = false;
    }
    g_view->focused = false;
    // The callbacks capture this, and GoogleTest makes a new fixture object for each test. They
    // must be set again every time, or a click would count into an object already destroyed.
    g_scan_button->on_click = [this] { ++clicks_[0]; };
    g_selftest_button->on_click = [this] { ++clicks_[1]; };
    g_mock_button->on_click = [this] { ++clicks_[2]; };
    g_dir_entry->on_activate = [this] { ++activations_; };
  }
  void TearDown() override { xf::design_ref() = saved_design_; }

  void click(int x, int y) {
    EXPECT_TRUE(vn_window_press(x, y, 1));
    EXPECT_TRUE(vn_window_release(x, y, 1));
  }
  bool type(const char* text) {
    bool taken = true;
    for (const char* p = text; *p; ++p) {
      const char one[2] = {*p, 0};
      // The key is sent before taken is tested, so the rest of the text still arrives after a
      // refusal; with the operands swapped, && would skip it. Casting the character works because
      // keysyms of printable ASCII equal their codes.
      taken = vn_window_key(static_cast<KeySym>(*p), one) && taken;
    }
    return taken;
  }

  int clicks_[3] = {0, 0, 0};
  int activations_ = 0;
  xf::Design saved_design_;
};

TEST_F(WindowRouting, PressInEntryRowPicksTheKeyEntry) {
  struct Row {
    int x, y, button;
    GtkEntry** want;  // null: unchanged (still none)
  };
  // The points probe the edges: x 145 and 739 hit while 144 and 740 miss, and y 44 and 47 fall
  // between two entries. Buttons 1, 2 and 3 all pick an entry.
  const Row rows[] = {
      {300, 28, 1, &g_dir_entry},      {300, 12, 3, &g_dir_entry}, {145, 60, 2, &g_top_entry},
      {739, 119, 1, &g_minsize_entry}, {740, 28, 1, nullptr},      {300, 44, 1, nullptr},
      {300, 47, 1, nullptr},           {144, 100, 1, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x << "," << r.y << " button " << r.button);
    // Without this reset, a row that expects no entry would still see the one picked by the row
    // before.
    g_focused_entry = nullptr;
    vn_window_press(r.x, r.y, r.button);
    // Ends any drag the press began, so it cannot leak into the next row.
    vn_window_release(r.x, r.y, r.button);
    EXPECT_EQ(g_focused_entry, r.want ? *r.want : nullptr);
  }
}

TEST_F(WindowRouting, KeysGoToTheClickedEntryAndReturnScansOnlyInTheDirectoryEntry) {
  click(300, 66);
  EXPECT_TRUE(type("42"));
  EXPECT_EQ(g_top_entry->text, "42");
  // The entry takes Return, yet the directory entry's counter stays at 0: the key goes to the
  // picked entry alone.
  EXPECT_TRUE(vn_window_key(kReturn, "\r"));
  EXPECT_EQ(activations_, 0);

  click(300, 28);
  EXPECT_TRUE(type("/srv"));
  EXPECT_TRUE(vn_window_key(kReturn, "\r"));
  EXPECT_EQ(g_dir_entry->text, "/srv");
  EXPECT_EQ(g_top_entry->text, "42");
  EXPECT_EQ(activations_, 1);
  // Return in the directory entry runs its own on_activate and does not go through the Scan
  // button's on_click.
  EXPECT_EQ(clicks_[0], 0);
}

TEST_F(WindowRouting, FocusedButtonTakesReturnAndSpace) {
  EXPECT_FALSE(vn_window_key(kReturn, "\r"));  // nothing focused yet
  struct Row {
    int x;
    int index;
  };
  for (const Row& r : {Row{95, 0}, Row{270, 1}, Row{475, 2}}) {
    SCOPED_TRACE(r.index);
    // Clears focus left by the previous row, which could otherwise let an earlier button take the
    // keys. The count then goes 1 for the click, 2 after Return and 3 after the space.
    for (GtkButton* b : {g_scan_button, g_selftest_button, g_mock_button}) b->focused = false;
    click(r.x, 149);
    EXPECT_EQ(clicks_[r.index], 1);
    EXPECT_TRUE(vn_window_key(kReturn, "\r"));
    EXPECT_TRUE(vn_window_key(' ', " "));
    EXPECT_EQ(clicks_[r.index], 3);
  }
  EXPECT_EQ(activations_, 0);
}

TEST_F(WindowRouting, RoundedCornerPicksEntryWithoutFocusingIt) {
  xf::design_ref().enabled = true;
  // Two states part ways here: g_focused_entry follows the press at the entry's corner, while the
  // entry's own focused flag stays false in the rounded look. Typing therefore changes nothing.
  vn_window_press(145, 12, 1);
  EXPECT_EQ(g_focused_entry, g_dir_entry);
  EXPECT_FALSE(g_dir_entry->focused);
  EXPECT_FALSE(type("a"));  // refused by the entry, the buttons and the view
  EXPECT_EQ(g_dir_entry->text, "");
}

TEST_F(WindowRouting, ReleaseAnywhereEndsEntryDrag) {
  g_dir_entry->set_text("abcdefgh");
  ASSERT_TRUE(vn_window_press(160, 28, 1));
  EXPECT_TRUE(g_dir_entry->dragging);
  // The pointer is far below the entry, but a drag in progress still takes the motion. Once button
  // 1 is released, the same kinds of event are refused.
  EXPECT_TRUE(vn_window_motion(200, 300));
  EXPECT_FALSE(vn_window_release(600, 400, 3));  // only button 1 ends it
  EXPECT_TRUE(vn_window_release(600, 400, 1));
  EXPECT_FALSE(g_dir_entry->dragging);
  EXPECT_FALSE(vn_window_motion(220, 28));
  EXPECT_FALSE(vn_window_release(600, 400, 1));
  EXPECT_EQ(clicks_[0] + clicks_[1] + clicks_[2], 0);
}

TEST_F(WindowRouting, KeysReachTheViewLast) {
  EXPECT_FALSE(vn_window_key(kDown, ""));
  // A press inside the view gives it the focus, which is why Down is refused before it and taken
  // after.
  ASSERT_TRUE(vn_window_press(300, 300, 1));
  vn_window_release(300, 300, 1);
  EXPECT_TRUE(vn_window_key(kDown, ""));
  EXPECT_FALSE(type("x"));  // read-only
}

// A false return means stop. The message's first long is compared with the second argument, so 77
// against 77 stops and 77 against 78 goes on. The last check keeps 77 in the event but changes its
// type, so the type must matter too.
TEST_F(WindowRouting, OnlyTheDeleteMessageEndsTheLoop) {
  XEvent event{};
  event.type = ClientMessage;
  event.xclient.format = 32;
  event.xclient.data.l[0] = 77;
  EXPECT_FALSE(vn_window_dispatch(event, 77));
  EXPECT_TRUE(vn_window_dispatch(event, 78));
  event.type = ConfigureNotify;
  EXPECT_TRUE(vn_window_dispatch(event, 77));
}

TEST(WindowGeometry, FromOptionsOrDefault) {
  struct Row {
    int width, height;
    bool fullscreen;
    VnWindowGeometry want;
  };
  // A size of 0 x 0 falls back to 760 x 560. Fullscreen ignores the requested size and gives the
  // screen less 2 each way: 1280 x 1024 becomes 1278 x 1022 at (0, 0).
  const Row rows[] = {
      {0, 0, false, {20, 20, 760, 560}},
      {800, 600, false, {20, 20, 800, 600}},
      {0, 0, true, {0, 0, 1278, 1022}},
      {800, 600, true, {0, 0, 1278, 1022}},
  };
  // g_opts is global, so it is put back at the end; the checks are EXPECT, which do not return
  // early and skip that.
  const VnOptions saved = g_opts;
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.width << "x" << r.height << " " << r.fullscreen);
    g_opts.width = r.width;
    g_opts.height = r.height;
    g_opts.fullscreen = r.fullscreen;
    const VnWindowGeometry g = vn_window_geometry(1280, 1024);
    EXPECT_EQ(g.x, r.want.x);
    EXPECT_EQ(g.y, r.want.y);
    EXPECT_EQ(g.width, r.want.width);
    EXPECT_EQ(g.height, r.want.height);
  }
  g_opts = saved;
}

}  // namespace
