// Keysym names both ways. The same cases run against libX11 and the Win32 layer; the
// layer names only what the program's widgets handle (differences.h, kKeysymNames).
#include <X11/keysym.h>

#include "tests/xlib/xlib_fixture.h"

namespace xlib_test {
namespace {

// Two table-driven tests check XKeysymToString and XStringToKeysym: a row holds an input and the
// answer expected from whichever implementation is linked in. Where the sides part, per_side picks
// the value, the X server's first and the layer's second; a row without it must hold on both. The
// tests share only kNames and or_null and use no display, so neither depends on the other having
// run.
constexpr Difference kNames = Difference::kKeysymNames;

// Turns a missing name into text, so null matches null by content and a failure prints something
// readable; a call that returned the literal "(null)" would pass as having no name.
const char* or_null(const char* s) {
  return s ? s : "(null)";
}

TEST(KeysymNames, KeysymToString) {
  const struct {
    KeySym keysym;
    const char* name;  // null: no name
  } rows[] = {
      {XK_A, "A"},
      {XK_a, "a"},
      {XK_9, "9"},
      {XK_BackSpace, "BackSpace"},
      {XK_Tab, "Tab"},
      {XK_Return, "Return"},
      {XK_Escape, "Escape"},
      {XK_Home, "Home"},
      {XK_Left, "Left"},
      {XK_Up, "Up"},
      {XK_Right, "Right"},
      {XK_Down, "Down"},
      {XK_End, "End"},
      {XK_Insert, "Insert"},
      {XK_Delete, "Delete"},
      {XK_F1, "F1"},
      {XK_F10, "F10"},
      {XK_F35, "F35"},
      {0x1f, nullptr},
      {0x7f, nullptr},
      {0, nullptr},
      {XK_Page_Up, per_side(kNames, "Prior", "Page_Up")},
      {XK_Page_Down, per_side(kNames, "Next", "Page_Down")},
      {XK_space, per_side(kNames, "space", " ")},
      {XK_asciitilde, per_side(kNames, "asciitilde", "~")},
      {XK_exclam, per_side(kNames, "exclam", "!")},
      {XK_Shift_L, per_side<const char*>(kNames, "Shift_L", nullptr)},
      {XK_KP_Enter, per_side<const char*>(kNames, "KP_Enter", nullptr)},
      {XK_ISO_Left_Tab, per_side<const char*>(kNames, "ISO_Left_Tab", nullptr)},
      {XK_KP_Equal, per_side<const char*>(kNames, "KP_Equal", nullptr)},
  };
  for (const auto& row : rows) {
    // std::hex makes the number fit its 0x prefix: XK_A shows as "keysym 0x41".
    SCOPED_TRACE(testing::Message() << "keysym 0x" << std::hex << row.keysym);
    EXPECT_STREQ(or_null(XKeysymToString(row.keysym)), or_null(row.name));
  }
}

// Not the plain inverse of the table above: the layer names XK_F1 "F1" yet answers NoSymbol for
// that string, while "!" does lead back to XK_exclam there.
TEST(KeysymNames, StringToKeysym) {
  const struct {
    const char* name;
    KeySym keysym;
  } rows[] = {
      {"space", XK_space},
      {"a", XK_a},
      {"A", XK_A},
      {"7", XK_7},
      {"Return", XK_Return},
      {"BackSpace", XK_BackSpace},
      {"Tab", XK_Tab},
      {"Escape", XK_Escape},
      {"Delete", XK_Delete},
      {"Home", XK_Home},
      {"Left", XK_Left},
      {"Up", XK_Up},
      {"Right", XK_Right},
      {"Down", XK_Down},
      {"Page_Up", XK_Page_Up},
      {"Page_Down", XK_Page_Down},
      {"End", XK_End},
      {"Insert", XK_Insert},
      {"return", NoSymbol},  // case matters
      {"Space", NoSymbol},
      {"Tab ", NoSymbol},
      {"", NoSymbol},
      {"F1", per_side<KeySym>(kNames, XK_F1, NoSymbol)},
      {"exclam", per_side<KeySym>(kNames, XK_exclam, NoSymbol)},
      {"!", per_side<KeySym>(kNames, NoSymbol, XK_exclam)},
      {" ", per_side<KeySym>(kNames, NoSymbol, XK_space)},
      {"\xe9", per_side<KeySym>(kNames, NoSymbol, 0xe9)},  // one byte: its value
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(XStringToKeysym(row.name), row.keysym);
  }
}

}  // namespace
}  // namespace xlib_test
