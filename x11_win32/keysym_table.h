// Keyboard translation of the Win32 layer (private): virtual-key code -> keysym, the
// UTF-8 text a key press types, and the per-serial record store that XLookupString and
// XLookupKeysym read. The window procedure translates a key message with key_translate,
// queues the event, then calls key_text_record with the event's serial.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include <X11/X.h>

// One key event's record: its keysym and, for a KeyPress, the text it typed.
struct VnKeyRecord {
  KeySym keysym = NoSymbol;
  bool has_text = false;  // a KeyPress (a KeyRelease records no text)
  uint64_t handed = 0;    // hand-out number when its event was last taken; 0: never
  std::string text;       // UTF-8, possibly empty, control characters kept
};

// Records by event serial. Guarded by g_mu. Bounded: once it grows past a threshold,
// only the records whose event is still queued, or is among the most recent events
// handed out by the queue, are kept. Records of events that were thrown away unread
// (XSync with discard) or handed out long ago (releases nobody looks up) go.
extern std::unordered_map<uint32_t, VnKeyRecord> g_key_text;

// A virtual key outside the letter, digit, function-key and numpad ranges, with its
// keysym plain and with Shift held.
struct VnKeyRow {
  unsigned char vk;
  KeySym plain;
  KeySym shifted;
};

// The virtual keys mapped one by one (letters, digits, F1-F24 and the numpad digits are
// ranges, see key_keysym). VK_RETURN with the extended bit is the keypad's Enter.
inline constexpr VnKeyRow kVnKeyRows[] = {
    {0x08, 0xff08, 0xff08},  // VK_BACK: BackSpace
    {0x09, 0xff09, 0xfe20},  // VK_TAB: Tab, ISO_Left_Tab
    {0x0d, 0xff0d, 0xff0d},  // VK_RETURN: Return
    {0x10, 0xffe1, 0xffe1},  // VK_SHIFT: Shift_L
    {0x11, 0xffe3, 0xffe3},  // VK_CONTROL: Control_L
    {0x12, 0xffe9, 0xffe9},  // VK_MENU: Alt_L
    {0x14, 0xffe5, 0xffe5},  // VK_CAPITAL: Caps_Lock
    {0x1b, 0xff1b, 0xff1b},  // VK_ESCAPE: Escape
    {0x20, 0x0020, 0x0020},  // VK_SPACE: space
    {0x21, 0xff55, 0xff55},  // VK_PRIOR: Page_Up
    {0x22, 0xff56, 0xff56},  // VK_NEXT: Page_Down
    {0x23, 0xff57, 0xff57},  // VK_END: End
    {0x24, 0xff50, 0xff50},  // VK_HOME: Home
    {0x25, 0xff51, 0xff51},  // VK_LEFT: Left
    {0x26, 0xff52, 0xff52},  // VK_UP: Up
    {0x27, 0xff53, 0xff53},  // VK_RIGHT: Right
    {0x28, 0xff54, 0xff54},  // VK_DOWN: Down
    {0x2d, 0xff63, 0xff63},  // VK_INSERT: Insert
    {0x2e, 0xffff, 0xffff},  // VK_DELETE: Delete
    {0x6a, 0xffaa, 0xffaa},  // VK_MULTIPLY: KP_Multiply
    {0x6b, 0xffab, 0xffab},  // VK_ADD: KP_Add
    {0x6d, 0xffad, 0xffad},  // VK_SUBTRACT: KP_Subtract
    {0x6e, 0xffae, 0xffae},  // VK_DECIMAL: KP_Decimal
    {0x6f, 0xffaf, 0xffaf},  // VK_DIVIDE: KP_Divide
    {0xba, 0x003b, 0x003a},  // VK_OEM_1: semicolon, colon
    {0xbb, 0x003d, 0x002b},  // VK_OEM_PLUS: equal, plus
    {0xbc, 0x002c, 0x003c},  // VK_OEM_COMMA: comma, less
    {0xbd, 0x002d, 0x005f},  // VK_OEM_MINUS: minus, underscore
    {0xbe, 0x002e, 0x003e},  // VK_OEM_PERIOD: period, greater
    {0xbf, 0x002f, 0x003f},  // VK_OEM_2: slash, question
    {0xc0, 0x0060, 0x007e},  // VK_OEM_3: grave, asciitilde
    {0xdb, 0x005b, 0x007b},  // VK_OEM_4: bracketleft, braceleft
    {0xdc, 0x005c, 0x007c},  // VK_OEM_5: backslash, bar
    {0xdd, 0x005d, 0x007d},  // VK_OEM_6: bracketright, braceright
    {0xde, 0x0027, 0x0022},  // VK_OEM_7: apostrophe, quotedbl
};

// Keysym of virtual key `vk`, or NoSymbol when the layer does not map it (then the key
// gives no event). `extended` is bit 24 of the message's lParam (keypad Enter); shift
// and caps_lock are VK_SHIFT down and VK_CAPITAL toggled on. Caps Lock affects letters
// only; punctuation keysyms are fixed whatever layout is active.
KeySym key_keysym(unsigned vk, bool extended, bool shift, bool caps_lock);

// UTF-8 text that `vk` (with `scan_code`) types in the active keyboard layout, given a
// 256-byte keyboard state as GetKeyboardState fills it. Empty when state is null, for a
// dead key or a key that types nothing, or when a conversion fails.
std::string key_text(unsigned vk, unsigned scan_code, const unsigned char* state);

// Translates a key message on the calling thread: keysym from the current Shift and
// Caps Lock states, and for a press (text non-null) the typed text from the thread's
// keyboard state. Returns false, touching nothing, when the key is not mapped.
bool key_translate(unsigned vk, uint32_t lparam, KeySym* keysym, std::string* text);

// Notes that the key event with `serial` was just taken from the queue by a caller.
// Called with g_mu held.
void key_text_handed(uint32_t serial);

// Records the key event just queued with `serial`: its keysym, and its text when `text`
// is non-null (KeyPress). Replaces an older record under the same serial. Takes g_mu
// (recursively: the window procedure already holds it).
void key_text_record(uint32_t serial, KeySym keysym, const std::string* text);
