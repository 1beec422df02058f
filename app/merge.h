// The merge command's pieces: a document that `tarnscan --json` wrote, read back and
// checked (merge_parse), the reports of many documents combined (merge_reports), and
// a combined report put into the scan state so that the scan's own report prints it
// (merge_load). merge_run in merge.cc is the command itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/result.h"
#include "app/scan.h"

// One listed file of a document.
struct MergeFile {
  std::int32_t age_days;
  std::int64_t size;
  std::string path;  // exact bytes ("path_base64" when the document has it)
};

// Everything a report holds, as a document gives it.
struct MergeReport {
  std::vector<std::string> inputs;  // the trees scanned, in byte order
  std::int64_t now = 0;
  std::int64_t min_size = 0;
  std::int32_t top = 0;  // how many files the list may hold (0 or less: none)
  std::int32_t bcount[kBucketCount] = {};
  std::int64_t bbytes[kBucketCount] = {};
  std::vector<MergeFile> oldest;  // in listing order (cmp_age) after merge_reports
  bool has_by_dir = false;
  std::vector<DirSummary> by_dir;
  std::int64_t unreadable_count = 0;
  std::vector<UnreadableDir> unreadable;
};

// The largest document read, and the deepest nesting: far beyond what a scan writes.
constexpr std::size_t kMergeMaxBytes = 64u << 20;
constexpr int kMergeMaxDepth = 16;

// Reads one document. false, with `*error` saying what is wrong (not JSON, duplicate
// keys, another format, a count that is negative or no integer, ...).
bool merge_parse(const std::string& text, MergeReport* out, std::string* error);
// Combines reports: sums saturated as the scan's, the latest "now", the list cut to
// the smallest "top" (and to `limit` when it is 0 or more), rows added by path,
// unreadable counts added and the first kUnreadableShown of their lists by path. The
// order of `in` does not matter, and merging merged reports again gives the same.
MergeReport merge_reports(const std::vector<MergeReport>& in, std::int32_t limit);
// Replaces the scan state with `m` (the records copied). false when memory ran out.
bool merge_load(const MergeReport& m);
// The inputs joined with ", ", as the report's first line names them.
std::string merge_title(const MergeReport& m);
// The merge command: the reports of `tarnscan --json` documents combined (merge.cc).
// `args` are the scan command's arguments, "--merge" among them.
Result merge_run(const std::vector<std::string>& args);
