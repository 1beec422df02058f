// Fonts and text of the Xlib subset. X font names (XLFD or plain) choose one of two
// TrueType faces, a pixel height, weight and slant; the Win32 font and its XFontStruct
// live in g_fonts under the font id. Text is UTF-8, measured and drawn with GDI.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "x11_win32/internal.h"

namespace x11w {
std::map<Font, FontImpl> g_fonts;
Font g_next_font = 1;
}  // namespace x11w

namespace {

// What a font name asks for.
struct FontRequest {
  int height = -13;  // negative: character (em) height in pixels
  bool fixed = false;
  int weight = FW_NORMAL;
  bool italic = false;
};

bool contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// Reads height (field 7 when there are at least eight "-"-separated fields), face,
// weight and slant from a font name.
FontRequest font_request_parse(const std::string& name) {
  FontRequest req;
  std::string lower = name;
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  std::vector<std::string> fields(1);
  for (char c : name) {
    if (c == '-')
      fields.emplace_back();
    else
      fields.back() += c;
  }
  if (fields.size() >= 8) {
    int n = std::atoi(fields[7].c_str());
    if (n > 0) req.height = -n;
  }
  req.fixed = contains(lower, "fixed") || contains(lower, "courier") || contains(lower, "mono");
  if (contains(lower, "bold")) req.weight = FW_BOLD;
  req.italic = contains(lower, "-i-") || contains(lower, "italic") || contains(lower, "oblique");
  return req;
}

// Width of UTF-16 text in `font`, measured on a scratch memory DC.
int text_extent(HFONT font, const std::wstring& text) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return 0;
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size = {0, 0};
  GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
  SelectObject(dc, old);
  DeleteDC(dc);
  return size.cx;
}

XFontStruct* font_struct_build(HFONT font, bool fixed) {
  HDC dc = CreateCompatibleDC(nullptr);
  TEXTMETRICW tm = {};
  SIZE m = {0, 0};
  if (dc) {
    HGDIOBJ old = SelectObject(dc, font);
    GetTextMetricsW(dc, &tm);
    GetTextExtentPoint32W(dc, L"M", 1, &m);
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  auto* info = new XFontStruct();
  info->fid = g_next_font++;
  info->min_char_or_byte2 = 32;
  info->max_char_or_byte2 = 255;
  info->min_bounds.width = fixed ? int(m.cx) : int(tm.tmAveCharWidth);
  info->max_bounds.width = fixed ? int(m.cx) : int(tm.tmMaxCharWidth);
  info->min_bounds.ascent = info->max_bounds.ascent = info->ascent = int(tm.tmAscent);
  info->min_bounds.descent = info->max_bounds.descent = info->descent = int(tm.tmDescent);
  return info;
}

// Draws the first `length` bytes of UTF-8 text with its baseline at y; 0 when there is
// no usable drawable or GC, or no text.
int draw_text(Drawable d, GC gc, int x, int y, const char* string, int length) {
  if (!string) return 0;
  std::wstring text = widen(std::string(string, size_t(std::max(length, 0))).c_str());
  return draw_with(d, gc, false, [&](HDC dc, const _XGC&) {
    SetTextAlign(dc, TA_BASELINE);  // stays set: y is always the baseline here
    TextOutW(dc, x, y, text.c_str(), int(text.size()));
  });
}

void font_impl_free(FontImpl& font) {
  if (font.hfont) DeleteObject(font.hfont);
  delete font.info;
}

}  // namespace

void fonts_release() {
  for (auto& entry : g_fonts) font_impl_free(entry.second);
  g_fonts.clear();
}

// A new font (new id on every call) for an X font name; null when Win32 has none.
XFontStruct* XLoadQueryFont(Display* /*display*/, const char* name) {
  XLock lock(g_mu);
  FontRequest req = font_request_parse(name ? name : "fixed");
  HFONT font =
      CreateFontW(req.height, 0, 0, 0, req.weight, req.italic, FALSE, FALSE, DEFAULT_CHARSET,
                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                  req.fixed ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_SWISS,
                  req.fixed ? L"Consolas" : L"Tahoma");
  if (!font) return nullptr;
  XFontStruct* info = font_struct_build(font, req.fixed);
  g_fonts[info->fid] = FontImpl{font, info};
  return info;
}

int XFreeFont(Display* /*display*/, XFontStruct* font_struct) {
  XLock lock(g_mu);
  if (!font_struct) return 0;
  auto it = g_fonts.find(font_struct->fid);
  if (it != g_fonts.end()) {
    font_impl_free(it->second);
    g_fonts.erase(it);
  }
  return 1;
}

int XTextWidth(XFontStruct* font_struct, const char* string, int count) {
  XLock lock(g_mu);
  if (!font_struct || !string || count <= 0) return 0;
  auto it = g_fonts.find(font_struct->fid);
  if (it == g_fonts.end()) return count * font_struct->max_bounds.width;
  return text_extent(it->second.hfont, widen(std::string(string, size_t(count)).c_str()));
}

int XDrawString(Display* /*display*/, Drawable d, GC gc, int x, int y, const char* string,
                int length) {
  return draw_text(d, gc, x, y, string, length);
}

// Like XDrawString: the background box of image text is not painted.
int XDrawImageString(Display* /*display*/, Drawable d, GC gc, int x, int y, const char* string,
                     int length) {
  return draw_text(d, gc, x, y, string, length);
}
