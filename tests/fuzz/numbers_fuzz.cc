// Fuzz target for the number readers of the scan command: read_size and read_count
// are held against a reference written here (wide arithmetic, the same saturation),
// and human_size must give a short text of the documented form for any 64-bit count.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "app/format.h"

namespace {

using Wide = __int128;

// Leading white space, an optional sign and digits, as strtoimax and atoi read them;
// `end` is where the digits stop (the start of the text when there are none).
Wide leading_integer(const char* text, const char** end, Wide cap) {
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (!std::isdigit(static_cast<unsigned char>(*p))) {
    *end = text;
    return 0;
  }
  Wide v = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
    v = v * 10 + (*p - '0');
    if (v > cap) v = cap;
  }
  *end = p;
  return negative ? -v : v;
}

Wide clamp_to(Wide v, Wide lo, Wide hi) {
  return v < lo ? lo : v > hi ? hi : v;
}

void check_size(const char* text) {
  const Wide kMax = std::numeric_limits<std::int64_t>::max();
  const Wide kMin = std::numeric_limits<std::int64_t>::min();
  const char* end = nullptr;
  Wide v = clamp_to(leading_integer(text, &end, kMax + 1), kMin, kMax);
  switch (std::toupper(static_cast<unsigned char>(*end))) {
    case 'K':
      v *= 1024;
      break;
    case 'M':
      v *= 1048576;
      break;
    case 'G':
      v *= 1073741824;
      break;
    default:
      break;
  }
  if (read_size(text) != static_cast<std::int64_t>(clamp_to(v, kMin, kMax))) std::abort();
}

void check_count(const char* text) {
  const Wide kMax = std::numeric_limits<std::int32_t>::max();
  const Wide kMin = std::numeric_limits<std::int32_t>::min();
  const char* end = nullptr;
  const Wide v = clamp_to(leading_integer(text, &end, kMax + 1), kMin, kMax);
  if (read_count(text) != static_cast<std::int32_t>(v)) std::abort();
}

void check_human(std::int64_t bytes) {
  const std::string s = human_size(bytes);
  if (s.empty() || s.size() > 31) std::abort();
  if (static_cast<double>(bytes) < 1024.0) {
    if (s != std::to_string(bytes) + "B") std::abort();
    return;
  }
  if (std::strchr("KMGT", s.back()) == nullptr) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  check_size(text.c_str());
  check_count(text.c_str());
  std::int64_t bytes = 0;
  std::memcpy(&bytes, data, size < sizeof bytes ? size : sizeof bytes);
  check_human(bytes);
  return 0;
}
