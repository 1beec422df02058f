// The self-test and the example data: both build a small tree with known sizes and
// ages in a fresh private temporary directory, scan it and remove it again.
// make_temp_dir() names those directories.
#include "app/selftest.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/format.h"
#include "app/report.h"
#include "app/result.h"
#include "app/scan.h"
#include "platform/clock.h"
#include "platform/file_open.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr int kTempAttempts = 100;
constexpr std::size_t kTempDigits = 6;

struct ExampleFile {
  const char* name;
  long size;
  int age_days;
};

const ExampleFile kExampleFiles[] = {
    {"new.bin", 100, 0},
    {"mid.bin", 2000, 40},
    {"old.bin", 30000, 400},
    {"sub/older.bin", 5000, 800},
};

const char kExampleSummary[] =
    "example tree, new 100B, mid 2000B at 40 days, old 30000B at 400 days, older 5000B at "
    "800 days";

// Writes `size` bytes of 'x' to the new file `path` in pieces of at most 1000 bytes. A
// file that cannot be created is skipped.
void write_x_file(const std::string& path, long size) {
  std::FILE* f = nullptr;
  if (!platform_file_create_new(path.c_str(), f)) return;
  char chunk[1000];
  std::memset(chunk, 'x', sizeof chunk);
  for (long left = size; left > 0;) {
    const std::size_t n = left < 1000 ? static_cast<std::size_t>(left) : sizeof chunk;
    std::fwrite(chunk, 1, n, f);
    left -= static_cast<long>(n);
  }
  std::fclose(f);
}

// Removes the tree under `dir` one directory at a time, holding one descriptor at
// most: each listing is read whole and closed before anything below it is removed.
void remove_tree_by_path(const std::filesystem::path& dir) {
  std::error_code ec;
  std::vector<std::filesystem::path> children;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    children.push_back(it->path());
  for (const std::filesystem::path& child : children) {
    if (std::filesystem::symlink_status(child, ec).type() == std::filesystem::file_type::directory)
      remove_tree_by_path(child);
    else
      std::filesystem::remove(child, ec);
  }
  std::filesystem::remove(dir, ec);
}

// Removes a temporary tree; a failure leaves what could not be removed.
void remove_tree(const std::string& dir) {
  std::error_code ec;
  // NOTE: the name is UTF-8; a path made from a narrow string would be read in the
  // ANSI code page on Windows.
  const std::filesystem::path top = std::filesystem::u8path(dir);
  std::filesystem::remove_all(top, ec);
  // NOTE: remove_all keeps a descriptor open for every level it is in, so with
  // descriptors running out it stops early; by path needs one at a time.
  if (ec) remove_tree_by_path(top);
}

// Every occurrence of `from` in `line` replaced by `to`.
void replace_all(std::string& line, const std::string& from, const char* to) {
  const std::size_t to_len = std::strlen(to);
  for (std::size_t at = line.find(from); at != std::string::npos; at = line.find(from, at + to_len))
    line.replace(at, from.size(), to);
}

}  // namespace

bool make_temp_dir(std::string& tmpl) {
  const std::size_t n = tmpl.size();
  if (n < kTempDigits || tmpl.compare(n - kTempDigits, kTempDigits, "XXXXXX") != 0) {
    errno = EINVAL;
    return false;
  }
  for (std::uint32_t k = 0; k < kTempAttempts; ++k) {
    const std::uint32_t seed = platform_tick_ms() * 2654435761u + k * 40503u + platform_pid();
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06u", static_cast<unsigned>(seed % 1000000u));
    tmpl.replace(n - kTempDigits, kTempDigits, digits);
    if (platform_dir_make_private(tmpl.c_str())) return true;
  }
  errno = EEXIST;
  return false;
}

Result selftest_result() {
  Result r;
  scan_reset();
  std::string dir = platform_temp_root() + "/tarnscan-test-XXXXXX";
  if (!make_temp_dir(dir)) {
    r.err.push_back(fmt("mkdtemp: %s", std::strerror(EEXIST)));
    r.rc = 1;
    return r;
  }
  ScanState& s = scan_state();
  s.now_t = static_cast<std::int64_t>(std::time(nullptr));
  const std::string old_path = dir + "/old.bin";
  write_x_file(dir + "/new.bin", 100);
  write_x_file(old_path, 100);
  if (!platform_file_set_times(old_path.c_str(), s.now_t - 400 * kSecondsPerDay)) {
    r.err.push_back(fmt("utime: %s", std::strerror(errno)));
    r.rc = 1;
    return r;
  }
  walk(dir.c_str());
  bool buckets_ok = true;
  if (s.bcount[0] != 1) {
    r.out.push_back(fmt("FAIL: <1d bucket %ld != 1", static_cast<long>(s.bcount[0])));
    buckets_ok = false;
  }
  if (s.bcount[5] != 1) {
    r.out.push_back(fmt("FAIL: >1y bucket %ld != 1", static_cast<long>(s.bcount[5])));
    buckets_ok = false;
  }
  scan_sort_files();
  remove_tree(dir);
  const FileEntry* first = s.nfiles > 0 ? &s.files[0] : nullptr;
  if (first && std::strstr(first->path, "old.bin") && first->age_days > 398) {
    if (buckets_ok)
      r.out.push_back(fmt("selftest: PASS (buckets ok, oldest=old.bin %ld days)",
                          static_cast<long>(first->age_days)));
    else
      r.rc = 1;
  } else {
    r.out.push_back("FAIL: oldest not old.bin");
    r.rc = 1;
  }
  return r;
}

Result mock_result() {
  std::string dir = platform_temp_root() + "/tarnscan-mock-XXXXXX";
  if (!make_temp_dir(dir)) {
    Result r;
    r.out.push_back("example: could not create temp dir");
    r.rc = 1;
    return r;
  }
  platform_dir_make_private((dir + "/sub").c_str());
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  for (const ExampleFile& f : kExampleFiles) {
    const std::string path = dir + "/" + f.name;
    write_x_file(path, f.size);
    platform_file_set_times(path.c_str(), now - f.age_days * kSecondsPerDay);
  }
  Result r = logic_run({dir});
  for (std::string& line : r.out) replace_all(line, dir, "example");
  r.out.push_back(kExampleSummary);
  remove_tree(dir);
  return r;
}
