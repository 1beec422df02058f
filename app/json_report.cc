// The scan's result as one JSON document (RFC 8259), for scripts: the settings, the
// six buckets and their total, the listed files and, when asked for, the summaries
// by directory. Paths are bytes: one that is not valid UTF-8 is shown with U+FFFD for
// each bad byte and given exactly as "path_base64" beside it. Start reading at
// add_json_report().
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/format.h"
#include "app/report.h"
#include "app/result.h"
#include "app/scan.h"

namespace {

// The length of the UTF-8 sequence at `p` (of `n` bytes), or 0 when it is not a
// valid one: no overlong forms, no surrogates, nothing past U+10FFFF.
std::size_t utf8_sequence(const unsigned char* p, std::size_t n) {
  const unsigned c = p[0];
  if (c < 0x80) return 1;
  std::size_t len;
  unsigned lo = 0x80, hi = 0xbf;  // the allowed range of the second byte
  if (c >= 0xc2 && c <= 0xdf) {
    len = 2;
  } else if (c >= 0xe0 && c <= 0xef) {
    len = 3;
    if (c == 0xe0) lo = 0xa0;
    if (c == 0xed) hi = 0x9f;
  } else if (c >= 0xf0 && c <= 0xf4) {
    len = 4;
    if (c == 0xf0) lo = 0x90;
    if (c == 0xf4) hi = 0x8f;
  } else {
    return 0;
  }
  if (n < len || p[1] < lo || p[1] > hi) return 0;
  for (std::size_t i = 2; i < len; ++i)
    if (p[i] < 0x80 || p[i] > 0xbf) return 0;
  return len;
}

// `text` as a JSON string, quotes included; false in `*valid` when a byte had to be
// replaced.
std::string quoted(const std::string& text, bool* valid = nullptr) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  bool ok = true;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = p[i];
    const std::size_t len = utf8_sequence(p + i, text.size() - i);
    if (len == 0) {
      out += "\xef\xbf\xbd";  // U+FFFD
      ok = false;
      ++i;
      continue;
    }
    if (len > 1) {
      out.append(text, i, len);
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
    i += len;
  }
  out += '"';
  if (valid) *valid = ok;
  return out;
}

std::string base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
    for (int k = 18; k >= 0; k -= 6) out += kDigits[(v >> k) & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    const std::uint32_t v = (p[i] << 16) | (rest == 2 ? p[i + 1] << 8 : 0);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += rest == 2 ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// "path": "...", with "path_base64" after it when the path is not valid UTF-8.
std::string path_member(const std::string& path) {
  bool valid = true;
  std::string out = "\"path\": " + quoted(path, &valid);
  if (!valid) out += ", \"path_base64\": \"" + base64(path) + "\"";
  return out;
}

std::string number(std::int64_t v) {
  return std::to_string(v);
}

// Appends `items` as the lines of a JSON array member named `name`, each line
// followed by `after` (a comma, or nothing for the last member).
void add_array(Result& r, const char* name, const std::vector<std::string>& items,
               const char* after) {
  if (items.empty()) {
    r.out.push_back(fmt("  \"%s\": []%s", name, after));
    return;
  }
  r.out.push_back(fmt("  \"%s\": [", name));
  for (std::size_t i = 0; i < items.size(); ++i)
    r.out.push_back("    " + items[i] + (i + 1 < items.size() ? "," : ""));
  r.out.push_back(std::string("  ]") + after);
}

}  // namespace

void add_json_report(Result& r, const std::string& dir, std::int32_t top,
                     const std::vector<std::string>* inputs) {
  const ScanState& s = scan_state();
  std::int32_t total_count = 0;
  std::int64_t total_bytes = 0;
  std::vector<std::string> buckets;
  for (int b = 0; b < kBucketCount; ++b) {
    buckets.push_back("{\"name\": " + quoted(bnames[b]) + ", \"files\": " + number(s.bcount[b]) +
                      ", \"bytes\": " + number(s.bbytes[b]) + "}");
    total_count = add_count_saturated(total_count, s.bcount[b]);
    total_bytes = add_saturated(total_bytes, s.bbytes[b]);
  }
  std::vector<std::string> oldest;
  const std::uint64_t n =
      top > 0 ? std::min<std::uint64_t>(static_cast<std::uint64_t>(top), s.nfiles) : 0;
  scan_sort_top(n);
  for (std::uint64_t i = 0; i < n; ++i) {
    const FileEntry& e = s.files[i];
    oldest.push_back("{\"age_days\": " + number(e.age_days) + ", \"size\": " + number(e.size) +
                     ", " + path_member(e.path) + "}");
  }
  r.out.push_back("{");
  r.out.push_back("  \"format\": \"tarnscan-report/1\",");
  r.out.push_back("  " + path_member(dir) + ",");
  if (inputs) {
    std::vector<std::string> items;
    for (const std::string& p : *inputs) items.push_back("{" + path_member(p) + "}");
    add_array(r, "inputs", items, ",");
  }
  r.out.push_back("  \"now\": " + number(s.now_t) + ",");
  r.out.push_back("  \"min_size\": " + number(s.minsize) + ",");
  r.out.push_back("  \"top\": " + number(top) + ",");
  add_array(r, "buckets", buckets, ",");
  r.out.push_back("  \"total\": {\"files\": " + number(total_count) +
                  ", \"bytes\": " + number(total_bytes) + "},");
  add_array(r, "oldest", oldest, ",");
  if (s.has_by_dir) {
    std::vector<std::string> rows;
    for (const DirSummary& d : s.by_dir)
      rows.push_back("{" + path_member(d.path) + ", \"untouched_days\": " + number(d.newest_days) +
                     ", \"files\": " + number(d.files) + ", \"bytes\": " + number(d.bytes) +
                     ", \"bytes_over_90_days\": " + number(d.bytes_over_90) +
                     ", \"bytes_over_1_year\": " + number(d.bytes_over_365) + "}");
    add_array(r, "by_dir", rows, ",");
  }
  std::vector<std::string> first;
  for (const UnreadableDir& d : s.unreadable)
    first.push_back("{" + path_member(d.path) + ", \"error\": " + quoted(d.error) + "}");
  r.out.push_back("  \"unreadable\": {\"count\": " + number(s.unreadable_count) + ", \"first\": [");
  for (std::size_t i = 0; i < first.size(); ++i)
    r.out.push_back("    " + first[i] + (i + 1 < first.size() ? "," : ""));
  r.out.push_back("  ]}");
  r.out.push_back("}");
}
