// Keysyms and key text: the virtual-key translation, the text a key types under a given
// keyboard state (US layout), the per-serial records read back by XLookupString and
// XLookupKeysym, their bound, and what the name conversions answer beyond Xlib
// (tests/xlib/ holds the names both sides share).
#include "platform/win32.h"

#include <X11/keysym.h>
// NOTE: gtest comes before the Xlib headers (through internal.h below), whose None
// macro would break its templates.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "x11_win32/internal.h"
#include "x11_win32/keysym_table.h"

namespace {

// lParam of a key message: scan code in bits 16-23, the extended-key flag in bit 24.
uint32_t key_lparam(unsigned vk, bool extended) {
  return (MapVirtualKeyW(vk, MAPVK_VK_TO_VSC) & 0xff) << 16 | (extended ? 1u << 24 : 0u);
}

// A KeyPress-shaped event that carries only the serial the records are keyed by.
XKeyEvent event_with_serial(uint32_t serial, int type = KeyPress) {
  XKeyEvent event{};
  event.type = type;
  event.serial = serial;
  return event;
}

std::string key_trace(unsigned vk, bool extended, bool shift, bool caps) {
  return (testing::Message() << "vk 0x" << std::hex << vk << " ext " << extended << " shift "
                             << shift << " caps " << caps)
      .GetString();
}

TEST(KeyKeysym, VirtualKeyTable) {
  const struct {
    unsigned vk;
    bool extended, shift, caps;
    KeySym keysym;
  } kRows[] = {
      {'A', false, false, false, XK_a},
      {'A', false, true, false, XK_A},
      {'A', false, false, true, XK_A},
      {'A', false, true, true, XK_a},
      {'Z', false, true, false, XK_Z},
      {'1', false, true, false, XK_1},
      {VK_RETURN, false, false, false, XK_Return},
      {VK_RETURN, true, false, false, XK_KP_Enter},
      {VK_RETURN, true, true, false, XK_KP_Enter},
      {VK_TAB, false, false, false, XK_Tab},
      {VK_TAB, false, true, false, XK_ISO_Left_Tab},
      {VK_DELETE, true, false, false, XK_Delete},
      {VK_F1, false, false, false, XK_F1},
      {VK_F24, false, true, false, XK_F24},
      {VK_NUMPAD0, false, false, false, XK_KP_0},
      {VK_NUMPAD9, false, true, false, XK_KP_9},
      {VK_DIVIDE, true, false, false, XK_KP_Divide},
      {VK_OEM_1, false, false, true, XK_semicolon},
      {VK_OEM_1, false, true, false, XK_colon},
      {VK_OEM_7, false, true, false, XK_quotedbl},
      {VK_OEM_3, false, true, false, XK_asciitilde},
      {VK_SPACE, false, true, false, XK_space},
      {VK_CAPITAL, false, false, true, XK_Caps_Lock},
      {VK_SHIFT, false, true, false, XK_Shift_L},
      // Not mapped: no event.
      {VK_SEPARATOR, false, false, false, NoSymbol},
      {VK_NUMLOCK, false, false, false, NoSymbol},
      {VK_SNAPSHOT, false, false, false, NoSymbol},
      {VK_LWIN, true, false, false, NoSymbol},
      {0xdf, false, false, false, NoSymbol},
      {0x88, false, false, false, NoSymbol},
      {0x1ff, false, false, false, NoSymbol},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(key_trace(row.vk, row.extended, row.shift, row.caps));
    EXPECT_EQ(row.keysym, key_keysym(row.vk, row.extended, row.shift, row.caps));
  }
}

// The thread's keyboard state with Shift down and Caps Lock toggled as asked; restored
// to all-up when the test ends.
class KeyStateTest : public testing::Test {
 protected:
  void set_state(bool shift, bool caps) {
    BYTE state[256] = {};
    if (shift) state[VK_SHIFT] = state[VK_LSHIFT] = 0x80;
    if (caps) state[VK_CAPITAL] = 0x01;
    ASSERT_TRUE(SetKeyboardState(state));
  }
  void TearDown() override { set_state(false, false); }
};

TEST_F(KeyStateTest, TranslateReadsShiftCapsAndTypedText) {
  const struct {
    unsigned vk;
    bool extended, shift, caps;
    KeySym keysym;
    const char* text;  // null: layout-dependent, not checked
  } kRows[] = {
      {'A', false, false, false, XK_a, "a"},
      {'A', false, true, false, XK_A, "A"},
      {'A', false, false, true, XK_A, "A"},
      // NOTE: Windows types "a" here, Wine "A"; the keysym is ours and fixed.
      {'A', false, true, true, XK_a, nullptr},
      {'1', false, true, false, XK_1, "!"},
      {VK_RETURN, false, false, false, XK_Return, "\r"},
      {VK_RETURN, true, false, false, XK_KP_Enter, "\r"},
      {VK_TAB, false, true, false, XK_ISO_Left_Tab, "\t"},
      {VK_F1, false, false, false, XK_F1, ""},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(key_trace(row.vk, row.extended, row.shift, row.caps));
    set_state(row.shift, row.caps);
    KeySym keysym = 0;
    std::string text = "unset";
    ASSERT_TRUE(key_translate(row.vk, key_lparam(row.vk, row.extended), &keysym, &text));
    EXPECT_EQ(row.keysym, keysym);
    if (row.text) {
      EXPECT_EQ(row.text, text);
    }
    keysym = 0;  // a release asks for no text
    ASSERT_TRUE(key_translate(row.vk, key_lparam(row.vk, row.extended), &keysym, nullptr));
    EXPECT_EQ(row.keysym, keysym);
  }
  KeySym untouched = 42;
  EXPECT_FALSE(key_translate(VK_NUMLOCK, key_lparam(VK_NUMLOCK, false), &untouched, nullptr));
  EXPECT_EQ(42u, untouched);
}

TEST(KeyText, NullStateTypesNothing) {
  EXPECT_EQ("", key_text('A', MapVirtualKeyW('A', MAPVK_VK_TO_VSC), nullptr));
}

// Serials far from any other test's, so the shared record store cannot mix them up.
constexpr uint32_t kSerial = 0xc0000000u;

TEST(KeyLookup, LookupStringAndKeysymReadTheRecords) {
  const std::string two_bytes = "\xc3\xa9";  // U+00E9 in UTF-8
  key_text_record(kSerial, XK_e, &two_bytes);
  key_text_record(kSerial + 1, XK_Tab, nullptr);  // a release: keysym only
  const struct {
    uint32_t serial;
    int type;
    int nbytes;
    bool buffer;
    int result;
    KeySym keysym;
  } kRows[] = {
      {kSerial, KeyPress, 31, true, 2, XK_e},
      {kSerial, KeyPress, 1, true, 1, XK_e},  // stops inside the character
      {kSerial, KeyPress, 0, true, 0, XK_e},
      {kSerial, KeyPress, 31, false, 0, XK_e},  // no buffer: keysym only
      {kSerial + 1, KeyRelease, 31, true, 0, XK_Tab},
      {kSerial + 2, ButtonPress, 31, true, 0, NoSymbol},  // no record
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(testing::Message() << "serial " << row.serial << " nbytes " << row.nbytes);
    XKeyEvent event = event_with_serial(row.serial, row.type);
    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    KeySym keysym = 12345;
    int n = XLookupString(&event, row.buffer ? buffer : nullptr, row.nbytes, &keysym, nullptr);
    EXPECT_EQ(row.result, n);
    EXPECT_EQ(row.keysym, keysym);
    EXPECT_EQ(0, std::memcmp(buffer, two_bytes.data(), n));
    EXPECT_EQ('#', buffer[n]);  // never terminated, never past nbytes
    EXPECT_EQ(row.keysym, XLookupKeysym(&event, 0));
  }
  EXPECT_EQ(0, XLookupString(nullptr, nullptr, 0, nullptr, nullptr));

  key_text_record(kSerial, XK_Return, nullptr);  // a reused serial replaces its record
  XKeyEvent event = event_with_serial(kSerial);
  char buffer[4] = {};
  EXPECT_EQ(0, XLookupString(&event, buffer, 4, nullptr, nullptr));
  EXPECT_EQ(static_cast<KeySym>(XK_Return), XLookupKeysym(&event, 0));
}

TEST(KeyLookup, BoundKeepsQueuedAndRecentlyTakenRecords) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(nullptr, display);
  const uint32_t base = 0x40000000u;
  const uint32_t queued = base + 500;
  const std::string text = "x";
  for (uint32_t i = 0; i < 2000; ++i) key_text_record(base + i, XK_x, &text);
  for (uint32_t i = 0; i < 1000; ++i) {
    XKeyEvent event = event_with_serial(base + i);
    ASSERT_EQ(static_cast<KeySym>(XK_x), XLookupKeysym(&event, 0));
  }
  {
    XLock lock(g_mu);
    for (uint32_t i = 0; i < 2000; ++i) key_text_handed(base + i);  // taken in order
    XEvent peeked{};
    peeked.xkey = event_with_serial(queued);
    g_display->queue.push_back(peeked);  // as XPeekEvent leaves it
  }
  for (uint32_t i = 2000; i < 22000; ++i) key_text_record(base + i, XK_x, nullptr);
  EXPECT_LT(g_key_text.size(), 21500u);  // records taken long ago or never went
  for (uint32_t i = 0; i < 2000; ++i) {
    bool kept = i >= 2000 - 256 || base + i == queued;  // the 256 taken last
    XKeyEvent event = event_with_serial(base + i);
    char buffer[4];
    ASSERT_EQ(kept ? 1 : 0, XLookupString(&event, buffer, 4, nullptr, nullptr)) << "i " << i;
  }
  {
    XLock lock(g_mu);
    g_display->queue.clear();
  }
  XCloseDisplay(display);
}

TEST(KeysymNames, KeysymToStringBufferIsPerThreadAndReused) {
  const char* first = XKeysymToString(XK_A);
  ASSERT_NE(nullptr, first);
  std::string other;
  std::thread([&other] { other = XKeysymToString(XK_F1); }).join();
  EXPECT_EQ("F1", other);
  EXPECT_STREQ("A", first);  // the other thread has a buffer of its own
  XKeysymToString(XK_Escape);
  EXPECT_STREQ("Escape", first);  // the next call on this thread overwrites it
}

TEST(KeysymNames, NullNameIsNoSymbol) {
  EXPECT_EQ(NoSymbol, XStringToKeysym(nullptr));
}

}  // namespace
