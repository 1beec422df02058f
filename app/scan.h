// The scan: the process-wide scan state (scan.cc) and the walk that fills it (walk.cc,
// with dir_claims.cc and oldest.cc). The report (app/report.h), the self-test and the
// example data (app/selftest.h) read the state.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/exclude.h"

struct MapSink;  // app/map_data.h

// One recorded file. `path` was allocated with the scan's allocator (app/scan_hooks.h)
// and is released with std::free on reset.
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

// What one walk is told: which files it records, what it enters, what it leaves out
// and what it collects besides the counts. The scan command builds one (from the
// map's, which holds its collector) and hands it to walk or to the MFT scan; the
// self-test walks with the defaults.
struct WalkParams {
  std::int64_t minsize = 0;  // record only files at least this large
  std::int64_t keep = 10;    // how many files the list can show; none when 0 or less
  // No directory on another device or volume than the top's; no link at all (a link
  // counts as nothing, the top included).
  bool one_file_system = false;
  bool no_follow = false;
  // Fill the state's `by_dir`: one summary per part of the top.
  bool summarize_dirs = false;
  ExcludeList exclude;  // what the walk leaves out (--exclude)
  // The age map's collector (app/map_data.h): when set, the walk adds every directory
  // it reads with the counts of its own files.
  MapSink* map_sink = nullptr;
};

// The process-wide scan state: what walk found, read by the report, the self-test and
// the example data. One scan at a time; walk's worker threads keep their own counts,
// which the thread that called walk adds in at the end, and hand the files that may
// be listed to the records under a lock.
struct ScanState {
  std::int32_t bcount[kBucketCount] = {};
  std::int64_t bbytes[kBucketCount] = {};
  // The recorded files: the first WalkParams::keep in listing order (cmp_age) of those
  // at least `minsize` large, sorted so after a walk.
  FileEntry* files = nullptr;
  std::uint64_t nfiles = 0;
  std::uint64_t capfiles = 0;  // grows by doubling from 128, up to `keep`
  std::int64_t minsize = 0;    // the size the records were chosen by (the walk's minsize)
  std::int64_t now_t = 0;      // reference time, seconds since 1970-01-01 UTC; set first
  // Whether `by_dir` holds the summaries (the walk was asked for them): one per part
  // of the top, sorted by bytes_over_365, largest first, then by path in byte order.
  bool has_by_dir = false;
  std::vector<DirSummary> by_dir;
  // How far the running walk is: files and bytes counted so far, published by the
  // workers after each directory for whoever shows progress; zeroed by reset.
  std::atomic<std::int64_t> seen_files{0};
  std::atomic<std::int64_t> seen_bytes{0};
  // Set from another thread to end a walk early: its workers read no further directory.
  // Kept by reset; whoever sets it clears it before the next walk.
  std::atomic<bool> stop{false};
  // The directories that could not be opened or listed, the top included: how many,
  // and the first kUnreadableShown in the walk's order (the entry points in the order
  // they are walked, then by path in byte order). Zeroed by reset.
  std::int64_t unreadable_count = 0;
  std::vector<UnreadableDir> unreadable;
};

ScanState& scan_state();
// Zeroes the buckets and the counters, releases the records and empties the lists
// (now_t and stop are kept).
void scan_reset();

// Walks the tree under directory `path` as `params` say, adding to the scan state
// (read first: now_t). Every directory is read once, however many paths lead to it:
// under the path that passes the fewest links to directories, and among those the
// smallest in byte order (a mount point shows its file system after the tree around
// it); links to files are followed. The counts and the records do not depend on how
// the workers' work interleaves.
void walk(const char* path, const WalkParams& params = WalkParams());
// Ascending-sort comparison, the listing order: older first, then larger first, then
// by path in byte order; 0 only for the same path.
int cmp_age(const FileEntry& a, const FileEntry& b);
// Sorts the recorded files with cmp_age.
void scan_sort_files();
// Puts the first min(n, nfiles) files in cmp_age order at the front of the records,
// without sorting the rest (the order of the others is left unfixed).
void scan_sort_top(std::uint64_t n);
// Adds the counts of `b` to `a`, two summaries of one part (saturated; the newest age
// is the smaller, and -1 stands for no file yet).
void dir_summary_add(DirSummary& a, const DirSummary& b);
// Sorts summaries as by_dir lists them: most bytes over a year first, then by path.
void dir_summaries_sort(std::vector<DirSummary>& rows);
// Bucket 0..5 of a file `days` old.
int bucket_of_days(std::int32_t days);
// Whole days from `mtime` to `now` (seconds since 1970), truncated toward zero, clamped
// to 32 bits.
std::int32_t age_in_days(std::int64_t now, std::int64_t mtime);
