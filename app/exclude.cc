// The --exclude patterns: checking them, and matching a name or a path below the top
// against them. Matching works on characters (UTF-8 sequences) one '/'-separated
// segment at a time, since no wildcard matches a '/'. Start reading at excluded().
#include "app/exclude.h"

#include <algorithm>
#include <cstdint>

namespace {

// A character not in Unicode: a byte that is not part of a valid UTF-8 sequence.
constexpr std::uint32_t kStrayByte = 0x110000;

// The character at `s[i]` and its length in bytes (valid UTF-8: no overlong forms,
// no surrogates, nothing past U+10FFFF; anything else is one stray byte).
std::uint32_t char_at(std::string_view s, std::size_t i, std::size_t* len) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  *len = 1;
  if (c < 0x80) return c;
  std::size_t n;
  std::uint32_t cp;
  if (c >= 0xc2 && c <= 0xdf) {
    n = 2;
    cp = c & 0x1f;
  } else if (c >= 0xe0 && c <= 0xef) {
    n = 3;
    cp = c & 0x0f;
  } else if (c >= 0xf0 && c <= 0xf4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return kStrayByte + c;
  }
  if (i + n > s.size()) return kStrayByte + c;
  for (std::size_t k = 1; k < n; ++k) {
    const unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xc0) != 0x80) return kStrayByte + c;
    cp = (cp << 6) | (d & 0x3f);
  }
  const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
  if (overlong || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return kStrayByte + c;
  *len = n;
  return cp;
}

std::uint32_t lower_ascii(std::uint32_t c) {
  return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}
std::uint32_t upper_ascii(std::uint32_t c) {
  return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
}

// Where the set that opens with the '[' at `p[i]` ends (the index after its ']'), or
// 0 when it is not closed.
std::size_t set_end(std::string_view p, std::size_t i) {
  std::size_t k = i + 1;
  if (k < p.size() && (p[k] == '!' || p[k] == '^')) ++k;
  if (k < p.size() && p[k] == ']') ++k;  // a ']' first is one of the set
  for (; k < p.size(); ++k)
    if (p[k] == ']') return k + 1;
  return 0;
}

bool in_range(std::uint32_t c, std::uint32_t lo, std::uint32_t hi, bool fold) {
  if (c >= lo && c <= hi) return true;
  if (!fold) return false;
  const std::uint32_t l = lower_ascii(c), u = upper_ascii(c);
  return (l >= lo && l <= hi) || (u >= lo && u <= hi);
}

// Whether `c` is in the set p[open, end) ("[...]" with both brackets).
bool set_has(std::string_view p, std::size_t open, std::size_t end, std::uint32_t c, bool fold) {
  std::size_t k = open + 1;
  const bool negate = p[k] == '!' || p[k] == '^';
  if (negate) ++k;
  bool found = false;
  const std::size_t last = end - 1;  // the closing ']'
  while (k < last) {
    std::size_t len;
    const std::uint32_t lo = char_at(p, k, &len);
    k += len;
    std::uint32_t hi = lo;
    if (k + 1 < last && p[k] == '-') {
      hi = char_at(p, k + 1, &len);
      k += 1 + len;
    }
    if (in_range(c, lo, hi, fold)) found = true;
  }
  return found != negate;
}

// One segment (no '/') of text against one of pattern: '*' takes back one character
// at a time from the last star met, which is enough when no wildcard crosses a '/'.
bool match_segment(std::string_view p, std::string_view t, bool fold) {
  std::size_t pi = 0, ti = 0;
  std::size_t star_p = std::string_view::npos, star_t = 0;
  while (ti < t.size()) {
    if (pi < p.size() && p[pi] == '*') {
      star_p = ++pi;
      star_t = ti;
      continue;
    }
    std::size_t tlen;
    const std::uint32_t c = char_at(t, ti, &tlen);
    if (pi < p.size()) {
      std::size_t plen = 1;
      bool ok;
      const std::size_t end = p[pi] == '[' ? set_end(p, pi) : 0;
      if (p[pi] == '?') {
        ok = true;
      } else if (end) {
        ok = set_has(p, pi, end, c, fold);
        plen = end - pi;
      } else {
        const std::uint32_t pc = char_at(p, pi, &plen);
        ok = pc == c || (fold && lower_ascii(pc) == lower_ascii(c));
      }
      if (ok) {
        pi += plen;
        ti += tlen;
        continue;
      }
    }
    if (star_p == std::string_view::npos) return false;
    char_at(t, star_t, &tlen);
    star_t += tlen;
    ti = star_t;
    pi = star_p;
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

}  // namespace

bool glob_match(std::string_view pattern, std::string_view text, bool fold_case) {
  for (;;) {
    const std::size_t ps = pattern.find('/');
    const std::size_t ts = text.find('/');
    if ((ps == std::string_view::npos) != (ts == std::string_view::npos)) return false;
    if (!match_segment(pattern.substr(0, ps), text.substr(0, ts), fold_case)) return false;
    if (ps == std::string_view::npos) return true;
    pattern.remove_prefix(ps + 1);
    text.remove_prefix(ts + 1);
  }
}

bool exclude_add(ExcludeList& list, const std::string& pattern, std::string* error) {
  std::string_view p = pattern;
  const bool path = p.find('/') != std::string_view::npos;
  if (path && p[0] == '/') p.remove_prefix(1);
  if (p.empty()) {
    *error = "an empty pattern matches no name";
    return false;
  }
  // Sets are checked one segment at a time, as they are matched.
  for (std::string_view rest = p; !rest.empty();) {
    const std::size_t slash = rest.find('/');
    const std::string_view seg = rest.substr(0, slash);
    for (std::size_t i = 0; i < seg.size(); ++i) {
      if (seg[i] != '[') continue;
      const std::size_t end = set_end(seg, i);
      if (end == 0) {
        *error = "unclosed '['";
        return false;
      }
      i = end - 1;
    }
    rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
  }
  (path ? list.paths : list.names).emplace_back(p);
  return true;
}

bool excluded(const ExcludeList& list, std::string_view name, std::string_view rel_path) {
  if (exclude_by_name(list, name)) return true;
  for (const std::string& p : list.paths)
    if (glob_match(p, rel_path, list.fold_case)) return true;
  return false;
}

bool exclude_by_name(const ExcludeList& list, std::string_view name) {
  for (const std::string& p : list.names)
    if (match_segment(p, name, list.fold_case)) return true;
  return false;
}

std::uint64_t exclude_last_mask(const ExcludeList& list, std::string_view name) {
  std::uint64_t mask = 0;
  const std::size_t n = std::min(list.paths.size(), kExcludeMaskPatterns);
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view p = list.paths[i];
    const std::size_t slash = p.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? p : p.substr(slash + 1);
    if (match_segment(last, name, list.fold_case)) mask |= std::uint64_t{1} << i;
  }
  return mask;
}

bool exclude_dir_matches(const ExcludeList& list, std::uint64_t mask, std::string_view dir_rel) {
  for (std::size_t i = 0; mask != 0 && i < list.paths.size(); ++i, mask >>= 1) {
    if (!(mask & 1)) continue;
    const std::string_view p = list.paths[i];
    const std::size_t slash = p.rfind('/');
    // A pattern of one segment names entries of the top itself.
    if (slash == std::string_view::npos
            ? dir_rel.empty()
            : !dir_rel.empty() && glob_match(p.substr(0, slash), dir_rel, list.fold_case))
      return true;
  }
  return false;
}
