// The tarnscan application: the scan state and the walk (scan.cc, walk_parallel.cc,
// path_arena.cc), the scan command
// and its report (report.cc), the console handling of common options
// (console_options.cc), the self-test and the example data (selftest.cc).
// Operations never print; they return a Result that the caller prints or shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct VnTheme;
struct PathBlock;

// What every application operation returns.
struct Result {
  std::vector<std::string> out;  // lines for standard output, without line ends
  std::vector<std::string> err;  // lines for standard error, without line ends
  std::int32_t rc = 0;           // 0 success, 1 failed self-test or set-up, 2 usage error
};

// One recorded file. `path` lives in one of the scan state's path blocks (released on
// reset).
struct FileEntry {
  char* path;
  std::int64_t size;
  std::int32_t age_days;  // whole days, never below 0
};

constexpr int kBucketCount = 6;
extern const char* const bnames[kBucketCount];

// The process-wide scan state: filled by walk, read by the report, the self-test and
// the example data. One scan at a time; walk's worker threads keep their own counts
// and records, and only the thread that called walk writes them into this state.
struct ScanState {
  std::int32_t bcount[kBucketCount];
  std::int64_t bbytes[kBucketCount];
  FileEntry* files;
  std::uint64_t nfiles;
  std::uint64_t capfiles;
  std::int64_t minsize;  // record only files at least this large
  std::int64_t now_t;    // reference time, seconds since 1970-01-01 UTC
  // Allocator of the record arrays and the blocks of path copies (realloc semantics);
  // tests swap it to simulate memory running out. walk's workers call it one at a time.
  void* (*realloc_fn)(void*, std::size_t);
  PathBlock* path_blocks;  // the blocks the recorded paths live in
  // Threads a walk uses, the calling one included; 0: one per usable processor. Kept
  // by reset; tests set it to compare one worker with many.
  std::int32_t workers;
};

ScanState& scan_state();
// Zeroes the buckets, releases the records, sets minsize to 0 (now_t is kept).
void scan_reset();

// Walks the tree under directory `path`, adding to the scan state. Files are met in no
// fixed order; what is counted and recorded is what a depth-first walk that never
// enters a directory already on its way down from the top would count and record.
void walk(const char* path);
// Ascending-sort comparison: older first, then larger first; 0 for equal.
int cmp_age(const FileEntry& a, const FileEntry& b);
// Sorts the recorded files with cmp_age.
void scan_sort_files();
// Puts the first min(n, nfiles) files in cmp_age order at the front of the records,
// without sorting the rest (the order of the others is left unfixed).
void scan_sort_top(std::uint64_t n);
// Bucket 0..5 of a file `days` old.
int bucket_of_days(std::int32_t days);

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
// What the common-options parser is told about the application: the option names it
// keeps for the application ("--x=" stands for every "--x=..."), and its usage line.
extern const std::vector<std::string> kTarnscanAppOptions;
extern const char kTarnscanUsageLine[];
// All out lines to stdout, flush, then all err lines to stderr, flush.
void print_result(const Result& r);
// Takes the last `out` line out of `r`, prints the rest as print_result does, then that
// line on standard output (the example's summary closes its output); returns the line.
std::string print_result_last_held(Result& r);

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
