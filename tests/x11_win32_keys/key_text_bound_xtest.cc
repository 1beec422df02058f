// The key-text records stay bounded under the window's own pattern: every press looked
// up with XLookupString as it is taken, releases taken and dropped unread, and bursts of
// key events thrown away with XSync(display, True) before anyone takes them.
#include <algorithm>

#include "tests/x11_win32/window_fixture.h"
#include "x11_win32/keysym_table.h"

namespace {

size_t key_records() {
  XLock lock(g_mu);
  return g_key_text.size();
}

TEST_F(WindowTest, KeyRecordsStayBoundedUnderTheWindowPattern) {
  constexpr int kRounds = 120;
  constexpr int kPairs = 100;  // 120 x 100 = 12,000 press/release pairs taken
  const LPARAM down = 1 | (LPARAM(MapVirtualKeyW('A', MAPVK_VK_TO_VSC)) << 16);
  const LPARAM up = down | (LPARAM(3) << 30);
  auto pair = [&] {
    post(WM_KEYDOWN, 'A', down);
    post(WM_KEYUP, 'A', up);
  };
  keys({});
  const size_t before = key_records();
  size_t most = before;
  int presses = 0, missing = 0;
  for (int round = 0; round < kRounds; round++) {
    for (int i = 0; i < kPairs; i++) pair();
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type != KeyPress) continue;  // releases are not looked at
      char text[32] = {};
      KeySym keysym = NoSymbol;
      XLookupString(&event.xkey, text, 31, &keysym, nullptr);
      presses++;
      // NOTE: only "found" is checked: input of parallel tests on the same display may
      // change the shift state, and with it the keysym and the text.
      if (keysym == NoSymbol) missing++;
    }
    if (round % 10 == 0) {  // a burst nobody takes
      for (int i = 0; i < kPairs; i++) pair();
      XSync(display_, True);
    }
    most = std::max(most, key_records());
  }
  EXPECT_EQ(presses, kRounds * kPairs);
  EXPECT_EQ(missing, 0) << "records of events just taken were dropped";
  // Records are pruned once they reach 4096, so a few thousand at most, whatever the
  // number of keys; one per release or per discarded event would be well over 12,000.
  EXPECT_LT(most - before, 5000u);
}

}  // namespace
