// The tarnscan application: the scan state (scan.cc), the walk (walk.cc, with
// dir_claims.cc and oldest.cc), the scan command
// and its report (report.cc), the console handling of common options
// (console_options.cc), the self-test and the example data (selftest.cc).
// Operations never print; they return a Result that the caller prints or shows.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "app/exclude.h"

struct VnTheme;
struct MapSink;  // app/map_data.h

// What every application operation returns.
struct Result {
  std::vector<std::string> out;  // lines for standard output, without line ends
  std::vector<std::string> err;  // lines for standard error, without line ends
  std::int32_t rc = 0;           // 0 success, 1 failed self-test or set-up, 2 usage error
  // The last this many `err` lines are for the console alone (the directories a scan
  // could not read); the window leaves them out.
  std::size_t console_err = 0;
};

// One recorded file. `path` was allocated with the scan state's allocator and is
// released with std::free on reset.
struct FileEntry {
  char* path;
  std::int64_t size;
  std::int32_t age_days;  // whole days, never below 0
};

constexpr int kBucketCount = 6;
extern const char* const bnames[kBucketCount];

// Where the old data of one part of the tree lies: an immediate subdirectory of the
// top (everything read under its path), or the files directly in the top.
struct DirSummary {
  std::string path;          // as the list shows paths; the top itself for its files
  std::int32_t newest_days;  // age of the newest file under it, never below 0
  std::int64_t files;
  std::int64_t bytes;
  std::int64_t bytes_over_90;   // in files at least 90 days old
  std::int64_t bytes_over_365;  // in files at least 365 days old
};

// A directory the walk could not open or list, and why.
struct UnreadableDir {
  std::string path;   // as the list shows paths; the top as typed
  std::string error;  // the system's reason ("Permission denied")
};
// How many of them a report names; the rest are counted.
constexpr std::size_t kUnreadableShown = 10;

// The process-wide scan state: filled by walk, read by the report, the self-test and
// the example data. One scan at a time; walk's worker threads keep their own counts,
// which the thread that called walk adds in at the end, and hand the files that may
// be listed to the records under a lock.
struct ScanState {
  std::int32_t bcount[kBucketCount];
  std::int64_t bbytes[kBucketCount];
  // The recorded files: the first `keep` in listing order (cmp_age) of those at least
  // `minsize` large, sorted so after a walk.
  FileEntry* files;
  std::uint64_t nfiles;
  std::uint64_t capfiles;  // grows by doubling from 128, up to `keep`
  std::int64_t minsize;    // record only files at least this large
  std::int64_t now_t;      // reference time, seconds since 1970-01-01 UTC
  std::int64_t keep;       // how many files the list can show; none when 0 or less
  // Allocator of the record array and the path copies (realloc semantics; released
  // with std::free). Tests swap it to simulate memory running out; it is called
  // under a lock, one call at a time.
  void* (*realloc_fn)(void*, std::size_t);
  // Threads a walk uses, the calling one included; 0: chosen for the machine. Kept by
  // reset; tests set it to compare one worker with many.
  std::int32_t workers;
  // Called for every directory the walk reads, with the path it is read under and its
  // identity (device and inode, or volume serial and file index), from the worker
  // threads at once. Kept by reset; empty unless a test watches the walk.
  std::function<void(const std::string& path, std::uint64_t volume, std::uint64_t index)>
      on_dir_read;
  // What a walk may enter, set by the scan command (reset clears them): no directory
  // on another device or volume than the top's; no link at all (a link counts as
  // nothing, the top included).
  bool one_file_system;
  bool no_follow;
  // Whether walk fills `by_dir`: one summary per part of the top, sorted by
  // bytes_over_365, largest first, then by path in byte order.
  bool summarize_dirs;
  std::vector<DirSummary> by_dir;
  // How far the running walk is: files and bytes counted so far, published by the
  // workers after each directory for whoever shows progress; zeroed by reset.
  std::atomic<std::int64_t> seen_files;
  std::atomic<std::int64_t> seen_bytes;
  // The age map's collector (app/map_data.h): when set, the walk adds every directory
  // it reads with the counts of its own files. Kept by reset.
  MapSink* map_sink;
  // Set from another thread to end a walk early: its workers read no further directory.
  // Kept by reset; whoever sets it clears it before the next walk.
  std::atomic<bool> stop;
  // The directories that could not be opened or listed, the top included: how many,
  // and the first kUnreadableShown in the walk's order (the entry points in the order
  // they are walked, then by path in byte order). Zeroed by reset.
  std::int64_t unreadable_count = 0;
  std::vector<UnreadableDir> unreadable;
  // What the walk leaves out (--exclude); emptied by reset.
  ExcludeList exclude;
};

ScanState& scan_state();
// Zeroes the buckets, releases the records, sets minsize to 0 and keep to 10 (now_t
// is kept).
void scan_reset();

// Walks the tree under directory `path`, adding to the scan state. Every directory is
// read once, however many paths lead to it: under the path that passes the fewest
// links to directories, and among those the smallest in byte order (a mount point
// shows its file system after the tree around it); links to files are followed. The
// counts and the records do not depend on how the workers' work interleaves.
void walk(const char* path);
// Ascending-sort comparison, the listing order: older first, then larger first, then
// by path in byte order; 0 only for the same path.
int cmp_age(const FileEntry& a, const FileEntry& b);
// Sorts the recorded files with cmp_age.
void scan_sort_files();
// Puts the first min(n, nfiles) files in cmp_age order at the front of the records,
// without sorting the rest (the order of the others is left unfixed).
void scan_sort_top(std::uint64_t n);
// Adds the counts of `b` to `a`, two summaries of one part (saturated; the newest age
// is the smaller).
void dir_summary_add(DirSummary& a, const DirSummary& b);
// Sorts summaries as by_dir lists them: most bytes over a year first, then by path.
void dir_summaries_sort(std::vector<DirSummary>& rows);
// Bucket 0..5 of a file `days` old.
int bucket_of_days(std::int32_t days);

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

// The theme the window uses (null: built-in look), defined with main and set once by it.
extern const VnTheme* g_theme;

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

// The scan command: options, walk, report.
Result logic_run(const std::vector<std::string>& args);
// The current scan state as the lines of one JSON document (the scan command's
// --json): `dir` as typed, `top` files listed; `inputs`, when given, the paths of the
// documents a merge combined.
void add_json_report(Result& r, const std::string& dir, std::int32_t top,
                     const std::vector<std::string>* inputs = nullptr);
// The text report of the scan state for `dir`, `top` files listed, and the summaries
// by directory when the state has them (report.cc).
void add_text_report(Result& r, const std::string& dir, std::int32_t top);
// The scan state's unreadable directories as `err` lines of `r` for the console
// ("tarnscan: cannot read P: reason", then how many more).
void add_unreadable_lines(Result& r);
// The merge command: the reports of `tarnscan --json` documents combined (merge.cc).
// `args` are the scan command's arguments, "--merge" among them.
Result merge_run(const std::vector<std::string>& args);
// What the common-options parser is told about the application: the option names it
// keeps for the application ("--x=" stands for every "--x=..."), and its usage line.
extern const std::vector<std::string> kTarnscanAppOptions;
extern const char kTarnscanUsageLine[];
// All out lines to stdout, flush, then all err lines to stderr, flush. false when
// standard output could not be written (errno says why).
bool print_result(const Result& r);
// Takes the last `out` line out of `r`, prints the rest as print_result does, then that
// line on standard output (the example's summary closes its output); returns the line.
// `written`, when given, is set as print_result's result.
std::string print_result_last_held(Result& r, bool* written = nullptr);
// What a console run does when print_result failed: "tarnscan: write error: <reason>"
// on standard error; returns the exit status 1.
int report_write_error(int err);

// Refuses, checks or drops the common options that reach the scan command. true: the
// run is over and `result` is final; false: go on with the kept `args`.
bool console_precheck_logic(std::vector<std::string>& args, Result& result);

// Built-in check on a temporary tree: PASS with rc 0, or FAIL lines with rc 1.
Result selftest_result();
// The report of a generated example tree, paths shown under "example", plus a
// summary line last.
Result mock_result();
// Makes a fresh private directory from `tmpl`, whose last six characters are "XXXXXX";
// on success `tmpl` names it. On failure errno is EEXIST (or EINVAL for a bad template).
bool make_temp_dir(std::string& tmpl);
