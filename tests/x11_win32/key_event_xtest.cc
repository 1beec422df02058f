// Keys through the window procedure: key messages posted to a layer window become
// KeyPress and KeyRelease events whose keycode, state, keysym and text come out of
// XLookupString; keys the layer does not map give no event.
#include <string>

#include <X11/keysym.h>

#include "tests/x11_win32/window_fixture.h"

namespace {

// lParam of a key message: repeat 1, the key's scan code, the extended bit, and for a
// release the previous-state and transition bits.
LPARAM key_lparam(unsigned vk, bool extended, bool release) {
  uint32_t l = 1u | (MapVirtualKeyW(vk, MAPVK_VK_TO_VSC) & 0xff) << 16;
  if (extended) l |= 1u << 24;
  if (release) l |= 3u << 30;
  return LPARAM(l);
}

TEST_F(WindowTest, KeyMessagesBecomeKeyEvents) {
  const struct {
    UINT message;
    unsigned vk;
    bool extended, shift, caps;
    KeySym keysym;
    const char* text;  // null: layout-dependent, not checked
  } kRows[] = {
      {WM_KEYDOWN, 'A', false, false, false, XK_a, "a"},
      {WM_KEYDOWN, 'A', false, true, false, XK_A, "A"},
      {WM_KEYDOWN, 'A', false, true, true, XK_a, nullptr},
      {WM_KEYDOWN, '1', false, true, false, XK_1, "!"},
      {WM_KEYDOWN, VK_RETURN, false, false, false, XK_Return, "\r"},
      {WM_KEYDOWN, VK_RETURN, true, false, false, XK_KP_Enter, "\r"},
      {WM_KEYDOWN, VK_TAB, false, true, false, XK_ISO_Left_Tab, nullptr},
      {WM_SYSKEYDOWN, VK_F4, false, false, false, XK_F4, ""},  // Alt+F4 has no system effect
      {WM_KEYUP, 'A', false, false, false, XK_a, ""},
      {WM_SYSKEYUP, VK_MENU, false, false, false, XK_Alt_L, ""},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(testing::Message() << "message " << row.message << " vk " << row.vk << " shift "
                                    << row.shift << " caps " << row.caps);
    bool press = row.message == WM_KEYDOWN || row.message == WM_SYSKEYDOWN;
    keys(row.shift ? std::initializer_list<int>{VK_SHIFT, VK_LSHIFT} : std::initializer_list<int>{},
         row.caps);
    post(row.message, row.vk, key_lparam(row.vk, row.extended, !press));
    std::vector<XEvent> events = drain();
    ASSERT_EQ(events.size(), 1u);
    XKeyEvent& key = events[0].xkey;
    EXPECT_EQ(key.type, press ? KeyPress : KeyRelease);
    EXPECT_EQ(key.keycode, row.vk);  // the virtual key, not a keysym
    EXPECT_EQ(key.window, window_);
    EXPECT_EQ(key.state, (row.shift ? unsigned(ShiftMask) : 0u) | (row.caps ? LockMask : 0u));
    EXPECT_EQ(key.x_root, 0);
    EXPECT_EQ(IsWindow(hwnd_), TRUE);
    char text[32] = {};
    KeySym keysym = NoSymbol;
    int n = XLookupString(&key, text, 31, &keysym, nullptr);
    EXPECT_EQ(keysym, row.keysym);
    if (row.text) {
      EXPECT_EQ(std::string(text, size_t(n)), row.text);
    }
    if (!press) {
      EXPECT_EQ(n, 0);
    }
  }
}

TEST_F(WindowTest, UnmappedKeysGiveNoEvent) {
  for (unsigned vk : {unsigned(VK_SNAPSHOT), unsigned(VK_LWIN), unsigned(VK_NUMLOCK)}) {
    SCOPED_TRACE(vk);
    post(WM_KEYDOWN, vk, key_lparam(vk, false, false));
    post(WM_KEYUP, vk, key_lparam(vk, false, true));
    EXPECT_TRUE(drain().empty());
  }
}

}  // namespace
