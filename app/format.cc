// The formatting helpers of the reports and the readers of sizes and counts.
#include "app/format.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// Turns numbers into short text and typed text into numbers, with out-of-range input held at a
// limit instead of wrapping. The size text is built through the same bounded printf helper that
// serves other callers, while the two readers work directly on C strings and ignore whatever
// follows the part they understand.
constexpr std::size_t kFmtMax = 8191;

}  // namespace

std::string fmt(const char* format, ...) {
  char buf[kFmtMax + 1];
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  if (n < 0) return std::string();
  // vsnprintf returns the length the full text would have had, which can exceed the buffer, so it
  // is capped before the copy.
  return std::string(buf,
                     static_cast<std::size_t>(n) < kFmtMax ? static_cast<std::size_t>(n) : kFmtMax);
}

std::string human_size(std::int64_t bytes) {
  if (static_cast<double>(bytes) < 1024.0) return fmt("%lldB", static_cast<long long>(bytes));
  static const char kUnits[] = "KMGT";
  double v = static_cast<double>(bytes) / 1024.0;
  int unit = 0;
  // Stops at T, so larger values just grow. Rounding comes after the loop: 1048575 prints as
  // "1024.0K".
  while (v >= 1024.0 && unit < 3) {
    v /= 1024.0;
    ++unit;
  }
  return fmt("%.1f%c", v, kUnits[unit]);
}

std::int64_t read_size(const char* text) {
  char* end = nullptr;
  const std::intmax_t n = std::strtoimax(text, &end, 10);  // saturates on overflow
  std::int64_t value = static_cast<std::int64_t>(std::clamp<std::intmax_t>(
      n, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()));
  std::int64_t scale = 1;
  // Without digits `end` stays at the start of the text and the value is 0, so "K" gives 0 and
  // "2k" gives 2048.
  switch (std::toupper(static_cast<unsigned char>(*end))) {
    case 'K':
      scale = 1024;
      break;
    case 'M':
      scale = 1048576;
      break;
    case 'G':
      scale = 1073741824;
      break;
    default:
      break;
  }
  const std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // Dividing the limit avoids the overflow that multiplying first could cause.
  if (value > kMax / scale) return kMax;
  if (value < kMin / scale) return kMin;
  return value * scale;
}

std::int32_t read_count(const char* text) {
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // Accumulated as a magnitude with a cap, so that no digit string can overflow.
  const std::int64_t kCap = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1;
  std::int64_t v = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) v = std::min(kCap, v * 10 + (*p - '0'));
  if (negative) return static_cast<std::int32_t>(-v);
  // The cap is one above the positive limit so that "-3000000000" can reach -2147483648;
  // "3000000000" gives 2147483647.
  return static_cast<std::int32_t>(std::min<std::int64_t>(v, kCap - 1));
}
