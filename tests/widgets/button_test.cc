// Push button logic without a display: the rounded hit test, the paddings and the
// press/release/key state machine with activation.
#include <vector>

#include "widget_fixture.h"

namespace {

using ButtonLogic = WidgetLogic;

TEST_F(ButtonLogic, HitRadiusBySize) {
  struct Row {
    int w, h, radius;
  } rows[] = {
      {150, 34, 8},    // the window's buttons: small factor
      {595, 32, 16},   // entries: large factor (18) cut to half the height
      {720, 308, 18},  // the text view
      {100, 90, 18},   // height alone makes it large
      {10, 6, 3},      // half the short side
      {0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.w << "x" << r.h);
    EXPECT_EQ(vn_hit_radius(r.w, r.h), r.radius);
  }
}

TEST_F(ButtonLogic, CornerHitTestWithAndWithoutDesign) {
  // A 150 x 34 button at (20, 132): corner radius 8 when the design is on.
  struct Row {
    int x, y;
    bool on_hit;   // design on
    bool off_hit;  // design on, VANTLE_ROUNDED=off
  } rows[] = {
      {20, 132, false, true},   // corner pixel: distance^2 128 > 64
      {22, 134, false, true},   // 72 > 64
      {23, 135, true, true},    // 50 <= 64
      {170, 166, false, true},  // opposite corner, edges included
      {95, 132, true, true},    // middle of the top edge
      {20, 149, true, true},    // middle of the left edge
      {19, 149, false, false},  // outside
      {171, 140, false, false}, {95, 167, false, false},
  };
  set_design(true);
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "(" << r.x << ", " << r.y << ")");
    set_rounded(true);
    EXPECT_EQ(vn_control_hit(20, 132, 170, 166, r.x, r.y), r.on_hit);
    set_rounded(false);
    EXPECT_EQ(vn_control_hit(20, 132, 170, 166, r.x, r.y), r.off_hit);
  }
  // Without the design the corners are never cut, whatever the variable says.
  set_design(false);
  set_rounded(true);
  EXPECT_TRUE(vn_control_hit(20, 132, 170, 166, 20, 132));
}

TEST_F(ButtonLogic, Paddings) {
  SStyle no_font;
  EXPECT_EQ(vn_control_padding(no_font), 2);
  set_design(true);
  EXPECT_EQ(vn_control_padding(no_font), 14);  // lround(16 * 0.9)
  EXPECT_EQ(vn_design_pad(), 14);
  set_rounded(false);
  EXPECT_EQ(vn_control_padding(no_font), 2);
}

TEST_F(ButtonLogic, MakeButtonGeometryAndDefaults) {
  GtkButton* b = make_button("Scan", 20, 150);
  EXPECT_EQ(b->class_name, "GtkButton");
  EXPECT_EQ(b->text, "Scan");
  EXPECT_EQ(b->x1, 20);
  EXPECT_EQ(b->y1, 132);
  EXPECT_EQ(b->x2, 170);
  EXPECT_EQ(b->y2, 166);
  EXPECT_TRUE(b->visible);
  EXPECT_TRUE(b->sensitive);
  EXPECT_FALSE(b->focused);
  EXPECT_EQ(GtkButton().text, "Button");
  delete b;
}

// One event offered to the button and what must follow.
enum Kind { kPress, kRelease, kKey };
struct Step {
  Kind kind;
  int x, y;
  unsigned long code;  // button number or keysym
  bool taken;
  bool pressed_after;
  int clicks_after;
};

struct Script {
  const char* name;
  bool design;
  bool sensitive;
  std::vector<Step> steps;
};

TEST_F(ButtonLogic, PressReleaseKeyStateMachine) {
  const Script scripts[] = {
      {"click inside",
       false,
       true,
       {{kPress, 50, 150, 1, true, true, 0}, {kRelease, 60, 150, 1, true, false, 1}}},
      {"drag out cancels",
       false,
       true,
       {{kPress, 50, 150, 1, true, true, 0},
        {kRelease, 300, 150, 1, true, false, 0},
        {kRelease, 50, 150, 1, false, false, 0}}},
      {"button 3 is not taken",
       false,
       true,
       {{kPress, 50, 150, 3, false, false, 0}, {kRelease, 50, 150, 3, false, false, 0}}},
      {"release of another button keeps it pressed",
       false,
       true,
       {{kPress, 50, 150, 1, true, true, 0},
        {kRelease, 50, 150, 2, false, true, 0},
        {kRelease, 50, 150, 1, true, false, 1}}},
      {"press outside", false, true, {{kPress, 10, 150, 1, false, false, 0}}},
      {"cut corner with the design", true, true, {{kPress, 20, 132, 1, false, false, 0}}},
      {"insensitive",
       false,
       false,
       {{kPress, 50, 150, 1, false, false, 0}, {kKey, 0, 0, kVnKeyReturn, false, false, 0}}},
      {"keys need focus",
       false,
       true,
       {{kKey, 0, 0, kVnKeySpace, false, false, 0},
        {kPress, 50, 150, 1, true, true, 0},
        {kRelease, 50, 150, 1, true, false, 1},
        {kKey, 0, 0, kVnKeySpace, true, false, 2},
        {kKey, 0, 0, kVnKeyReturn, true, false, 3},
        {kKey, 0, 0, 'a', false, false, 3},
        {kKey, 0, 0, kVnKeyKpEnter, false, false, 3}}},
  };
  for (const Script& s : scripts) {
    SCOPED_TRACE(s.name);
    set_design(s.design);
    GtkButton* b = make_button("Scan", 20, 150);
    b->sensitive = s.sensitive;
    int clicks = 0;
    b->on_click = [&clicks] { ++clicks; };
    for (size_t i = 0; i < s.steps.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "step " << i);
      const Step& st = s.steps[i];
      bool taken = st.kind == kPress ? b->on_button_press(st.x, st.y, static_cast<int>(st.code))
                   : st.kind == kRelease
                       ? b->on_button_release(st.x, st.y, static_cast<int>(st.code))
                       : b->on_key(st.code, "");
      EXPECT_EQ(taken, st.taken);
      EXPECT_EQ(b->pressed, st.pressed_after);
      EXPECT_EQ(clicks, st.clicks_after);
    }
    delete b;
  }
}

TEST_F(ButtonLogic, ActivationLatchesCodeAndWorksWithoutCallback) {
  GtkButton* b = make_button("Scan", 20, 150);
  b->focused = true;
  EXPECT_TRUE(b->on_key(kVnKeySpace, " "));  // no code, no callable: nothing latched
  EXPECT_FALSE(b->activated);
  b->activation_code = 7;
  EXPECT_TRUE(b->on_key(kVnKeyReturn, "\r"));
  EXPECT_TRUE(b->activated);
  EXPECT_EQ(b->activated_code, 7);
  delete b;
}

}  // namespace
