// Text helpers of the reports: printf into a string, short sizes, the readers of sizes
// and counts typed on the command line, and additions held at the limits of their type.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#if defined(__MINGW32__)
#define TARNSCAN_PRINTF(f, a) __attribute__((format(gnu_printf, f, a)))
#else
#define TARNSCAN_PRINTF(f, a) __attribute__((format(printf, f, a)))
#endif

// printf into a string, cut at 8191 bytes.
std::string fmt(const char* format, ...) TARNSCAN_PRINTF(1, 2);
// Short size text: "100B", "2.0K", "1.0M", ... "1024.0T" (at most 31 bytes).
std::string human_size(std::int64_t bytes);
// A size like strtoimax in base 10 plus an optional K/M/G unit letter (any case);
// saturates at the limits of 64 bits.
std::int64_t read_size(const char* text);
// A count the way atoi reads it, saturated to the 32-bit range.
std::int32_t read_count(const char* text);

// a + b, held at the limits of 64 bits.
inline std::int64_t add_saturated(std::int64_t a, std::int64_t b) {
  const std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  if (b > 0 && a > kMax - b) return kMax;
  if (b < 0 && a < kMin - b) return kMin;
  return a + b;
}
// a + b for counts of files, held at the limits of 32 bits.
inline std::int32_t add_count_saturated(std::int32_t a, std::int64_t b) {
  const std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  const std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  if (b > kMax - a) return static_cast<std::int32_t>(kMax);
  if (b < kMin - a) return static_cast<std::int32_t>(kMin);
  return static_cast<std::int32_t>(a + b);
}
