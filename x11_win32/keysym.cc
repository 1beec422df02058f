// Keysyms and key text: the virtual-key translation the window procedure uses, the
// per-serial records of key events, and the Xlib calls that read them back
// (XLookupString, XLookupKeysym) or convert keysyms to and from their names.
#include "platform/win32.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "x11_win32/internal.h"
#include "x11_win32/keysym_table.h"

std::unordered_map<uint32_t, VnKeyRecord> g_key_text;

namespace {

// ---- Tables -----------------------------------------------------------------------

// kVnKeyRows spread over all 256 codes; NoSymbol marks a code that is not mapped.
struct VkTable {
  KeySym plain[256];
  KeySym shifted[256];
};

constexpr VkTable make_vk_table() {
  VkTable table{};
  for (const VnKeyRow& row : kVnKeyRows) {
    table.plain[row.vk] = row.plain;
    table.shifted[row.vk] = row.shifted;
  }
  return table;
}

constexpr VkTable kVkTable = make_vk_table();

// Named keysyms, both ways. XKeysymToString names the printable characters and the
// function keys by rule; XStringToKeysym takes one-character strings and "space" too.
struct KeysymName {
  KeySym keysym;
  const char* name;
};

constexpr KeysymName kKeysymNames[] = {
    {XK_BackSpace, "BackSpace"},
    {XK_Tab, "Tab"},
    {XK_Return, "Return"},
    {XK_Escape, "Escape"},
    {XK_Delete, "Delete"},
    {XK_Home, "Home"},
    {XK_Left, "Left"},
    {XK_Up, "Up"},
    {XK_Right, "Right"},
    {XK_Down, "Down"},
    {XK_Page_Up, "Page_Up"},
    {XK_Page_Down, "Page_Down"},
    {XK_End, "End"},
    {XK_Insert, "Insert"},
};

// ---- Record store -----------------------------------------------------------------

// The store is swept when it reaches this many records, and after a sweep when it has
// doubled, so sweeping costs O(1) per record on average.
constexpr size_t kKeyTextSweepAt = 4096;
// The records of this many most recently handed-out events survive a sweep, read or not:
// a caller looks an event up (perhaps more than once) right after it took it.
constexpr uint64_t kKeyTextKeepHanded = 256;

size_t g_key_text_next_sweep = kKeyTextSweepAt;
uint64_t g_key_text_handouts = 0;  // key events handed out so far

// Drops every record whose event is neither queued (XPeekEvent puts one back) nor among
// the most recently handed-out ones.
void key_text_sweep() {
  std::unordered_set<uint32_t> queued;
  if (g_display) {
    for (const XEvent& event : g_display->queue) queued.insert(event.xany.serial);
  }
  for (auto it = g_key_text.begin(); it != g_key_text.end();) {
    const uint64_t handed = it->second.handed;
    bool recent = handed != 0 && g_key_text_handouts - handed < kKeyTextKeepHanded;
    if (!recent && queued.count(it->first) == 0) {
      it = g_key_text.erase(it);
    } else {
      ++it;
    }
  }
  g_key_text_next_sweep = std::max(kKeyTextSweepAt, 2 * g_key_text.size());
}

// The record of `event`'s serial, or null. Called with g_mu held.
const VnKeyRecord* key_text_find(const XKeyEvent* event) {
  if (!event) return nullptr;
  auto it = g_key_text.find(static_cast<uint32_t>(event->serial));
  return it == g_key_text.end() ? nullptr : &it->second;
}

}  // namespace

// ---- Translation ------------------------------------------------------------------

KeySym key_keysym(unsigned vk, bool extended, bool shift, bool caps_lock) {
  if (vk >= 0x41 && vk <= 0x5a) return shift != caps_lock ? vk : vk + 0x20;
  if (vk >= 0x30 && vk <= 0x39) return vk;
  if (vk >= 0x70 && vk <= 0x87) return vk + 0xff4e;
  if (vk >= 0x60 && vk <= 0x69) return vk + 0xff50;
  if (vk == VK_RETURN && extended) return XK_KP_Enter;
  if (vk > 0xff) return NoSymbol;
  return shift ? kVkTable.shifted[vk] : kVkTable.plain[vk];
}

std::string key_text(unsigned vk, unsigned scan_code, const unsigned char* state) {
  if (!state) return std::string();
  wchar_t units[8] = {};
  int count = ToUnicodeEx(vk, scan_code, state, units, 7, 0, GetKeyboardLayout(0));
  if (count <= 0) return std::string();  // nothing typed, or a dead key
  char bytes[32] = {};
  int length = WideCharToMultiByte(CP_UTF8, 0, units, count, bytes, 31, nullptr, nullptr);
  if (length <= 0) return std::string();
  bytes[length] = '\0';
  return std::string(bytes);  // up to the first NUL
}

bool key_translate(unsigned vk, uint32_t lparam, KeySym* keysym, std::string* text) {
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  bool caps_lock = (GetKeyState(VK_CAPITAL) & 1) != 0;
  KeySym sym = key_keysym(vk, (lparam & (1u << 24)) != 0, shift, caps_lock);
  if (sym == NoSymbol) return false;
  *keysym = sym;
  if (text) {
    BYTE state[256] = {};
    *text = GetKeyboardState(state) ? key_text(vk, (lparam >> 16) & 0xff, state) : "";
  }
  return true;
}

void key_text_handed(uint32_t serial) {
  auto it = g_key_text.find(serial);
  if (it != g_key_text.end()) it->second.handed = ++g_key_text_handouts;
}

void key_text_record(uint32_t serial, KeySym keysym, const std::string* text) {
  XLock lock(g_mu);  // NOTE: normally already held by the window procedure
  if (g_key_text.size() >= g_key_text_next_sweep) key_text_sweep();
  VnKeyRecord& record = g_key_text[serial];
  record.keysym = keysym;
  record.has_text = text != nullptr;
  record.handed = 0;
  record.text = text ? *text : std::string();
}

// ---- Xlib calls -------------------------------------------------------------------

int XLookupString(XKeyEvent* event_struct, char* buffer_return, int bytes_buffer,
                  KeySym* keysym_return, XComposeStatus* /*status_in_out*/) {
  XLock lock(g_mu);
  const VnKeyRecord* record = key_text_find(event_struct);
  if (keysym_return) *keysym_return = record ? record->keysym : NoSymbol;
  if (!record || !record->has_text || !buffer_return || bytes_buffer <= 0) return 0;
  size_t count = std::min(static_cast<size_t>(bytes_buffer), record->text.size());
  std::memcpy(buffer_return, record->text.data(), count);
  return static_cast<int>(count);
}

KeySym XLookupKeysym(XKeyEvent* key_event, int /*index*/) {
  XLock lock(g_mu);
  const VnKeyRecord* record = key_text_find(key_event);
  return record ? record->keysym : NoSymbol;
}

char* XKeysymToString(KeySym keysym) {
  thread_local std::string buf;
  if (keysym >= 0x20 && keysym <= 0x7e) {
    buf.assign(1, static_cast<char>(keysym));
  } else if (keysym >= XK_F1 && keysym <= XK_F35) {
    buf = "F" + std::to_string(keysym - XK_F1 + 1);
  } else {
    const KeysymName* end = std::end(kKeysymNames);
    const KeysymName* hit =
        std::find_if(std::begin(kKeysymNames), end,
                     [keysym](const KeysymName& n) { return n.keysym == keysym; });
    if (hit == end) return nullptr;
    buf = hit->name;
  }
  return &buf[0];
}

KeySym XStringToKeysym(const char* string) {
  static const std::unordered_map<std::string, KeySym> names = [] {
    std::unordered_map<std::string, KeySym> built;
    for (const KeysymName& n : kKeysymNames) built.emplace(n.name, n.keysym);
    built.emplace("space", XK_space);
    return built;
  }();
  if (!string || !string[0]) return NoSymbol;
  if (!string[1]) return static_cast<unsigned char>(string[0]);
  auto it = names.find(string);
  return it == names.end() ? NoSymbol : it->second;
}
