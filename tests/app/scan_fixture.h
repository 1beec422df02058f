// Shared by the walk tests: scan a tree with a given reference time and minimum size,
// count what the buckets hold, generate a tree of nested directories, and reset the scan state
// after every test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "app/scan.h"
#include "app/scan_hooks.h"
#include "platform/files.h"
#include "support/temp_dir.h"

// Resets the scan state, then walks `dir` with reference time `now` and `minsize`,
// keeping up to `keep` records (every file of a test tree by default).
inline void scan_tree(const std::string& dir, std::int64_t now, std::int64_t minsize = 0,
                      std::int64_t keep = 1 << 30) {
  scan_reset();
  scan_state().now_t = now;
  WalkParams params;
  params.minsize = minsize;
  params.keep = keep;
  walk(dir.c_str(), params);
}

// Files in all six buckets together.
inline std::int64_t scan_total_count() {
  std::int64_t n = 0;
  for (int b = 0; b < kBucketCount; ++b) n += scan_state().bcount[b];
  return n;
}

// The recorded paths, sorted.
inline std::vector<std::string> recorded_paths() {
  std::vector<std::string> out;
  for (std::uint64_t i = 0; i < scan_state().nfiles; ++i) out.push_back(scan_state().files[i].path);
  std::sort(out.begin(), out.end());
  return out;
}

// Fills `tmp` with `ndirs` directories, each under an earlier one, and `nfiles` files
// spread over them with sizes below 5000 bytes and ages up to 900 days; returns the
// files' paths, sorted. The same every time.
inline std::vector<std::string> make_generated_tree(const testsupport::TempDir& tmp,
                                                    std::int64_t now, int ndirs, int nfiles) {
  std::vector<std::string> dirs = {""};
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  for (int i = 1; i < ndirs; ++i) {
    const std::string& parent = dirs[next(static_cast<std::uint32_t>(dirs.size()))];
    dirs.push_back((parent.empty() ? "" : parent + "/") + "d" + std::to_string(i));
    tmp.make_dir(dirs.back());
  }
  std::vector<std::string> files;
  for (int i = 0; i < nfiles; ++i) {
    const std::string& d = dirs[next(static_cast<std::uint32_t>(dirs.size()))];
    files.push_back(
        tmp.write_file((d.empty() ? "" : d + "/") + "f" + std::to_string(i), next(5000)));
    EXPECT_TRUE(
        platform_file_set_times(files.back().c_str(), now - next(900) * 86400 - next(86400)));
  }
  std::sort(files.begin(), files.end());
  return files;
}

class ScanFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    scan_hooks().workers = 0;
    scan_reset();
  }
  // Scans `dir` as of now; returns the number of files counted.
  std::int64_t scan_count(const std::string& dir) {
    scan_tree(dir, now_);
    return scan_total_count();
  }
  std::int64_t now_ = static_cast<std::int64_t>(std::time(nullptr));
  testsupport::TempDir tmp_;
};
