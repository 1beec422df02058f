// Shared by the walk tests: scan a tree with a given reference time and minimum size,
// count what the buckets hold, and reset the scan state after every test.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "app/tarnscan.h"
#include "support/temp_dir.h"

// Resets the scan state, then walks `dir` with reference time `now` and `minsize`.
inline void scan_tree(const std::string& dir, std::int64_t now, std::int64_t minsize = 0) {
  scan_reset();
  scan_state().now_t = now;
  scan_state().minsize = minsize;
  walk(dir.c_str());
}

// Files in all six buckets together.
inline std::int64_t scan_total_count() {
  std::int64_t n = 0;
  for (int b = 0; b < kBucketCount; ++b) n += scan_state().bcount[b];
  return n;
}

class ScanFixture : public ::testing::Test {
 protected:
  void TearDown() override { scan_reset(); }
  // Scans `dir` as of now; returns the number of files counted.
  std::int64_t scan_count(const std::string& dir) {
    scan_tree(dir, now_);
    return scan_total_count();
  }
  std::int64_t now_ = static_cast<std::int64_t>(std::time(nullptr));
  testsupport::TempDir tmp_;
};
