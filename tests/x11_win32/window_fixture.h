// Fixture of the event tests: a hidden layer window on a fresh display, Win32 messages
// posted to it, the thread's keyboard state set by hand, and the queue read back.
#pragma once

#include <initializer_list>
#include <vector>

#include "tests/x11_win32/x11_fixture.h"

class WindowTest : public DisplayTest {
 protected:
  static constexpr long kMask = ExposureMask | StructureNotifyMask | KeyPressMask |
                                ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
  static constexpr uint32_t kBackground = 0x336699;

  void SetUp() override {
    DisplayTest::SetUp();
    window_ = XCreateSimpleWindow(display_, 1, 40, 40, 160, 120, 0, 0, kBackground);
    ASSERT_NE(window_, 0u);
    XSelectInput(display_, window_, kMask);
    delete_atom_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display_, window_, &delete_atom_, 1);
    hwnd_ = drawable_find(window_)->hwnd;
    XSync(display_, True);
  }
  void TearDown() override {
    ReleaseCapture();
    keys({});
    DisplayTest::TearDown();
  }

  // Posts a message to the window; the next event call pumps it.
  void post(UINT message, WPARAM wparam, LPARAM lparam) {
    ASSERT_TRUE(PostMessageW(hwnd_, message, wparam, lparam));
  }

  // Every queued event, oldest first, after pumping.
  std::vector<XEvent> drain() {
    std::vector<XEvent> out;
    while (XPending(display_)) {
      XEvent ev;
      XNextEvent(display_, &ev);
      out.push_back(ev);
    }
    return out;
  }

  // The thread's keyboard state: these virtual keys down, Caps Lock toggled as asked.
  static void keys(std::initializer_list<int> down, bool caps = false) {
    BYTE state[256] = {};
    for (int vk : down) state[vk] = 0x80;
    if (caps) state[VK_CAPITAL] |= 0x01;
    SetKeyboardState(state);
  }

  Window window_ = 0;
  Atom delete_atom_ = 0;
  HWND hwnd_ = nullptr;
};
