// The scan command: reads its arguments, walks the directory and turns the scan state
// into the text report. Also the console printer.
// Start reading at logic_run().
#include "app/report.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <utility>

#include "app/console_options.h"
#include "app/format.h"
#include "app/merge.h"
#include "app/mft_scan.h"
#include "app/result.h"
#include "app/scan.h"
#include "app/selftest.h"
#include "platform/console.h"
#include "platform/name_case.h"

namespace {

// Runs the scan command from arguments to finished lines, and prints such lines. logic_run parses
// the options into WalkParams, lets walk or mft_scan_command fill the global scan state, then has
// the report functions format that state into a Result's `out` and `err` lines. Nothing is written
// to the console on that path; print_result and print_result_last_held do so afterwards and hand
// back write failures through their result and errno, which report_write_error can put into words.
const char* const kHelpText[] = {
    "tarnscan - files by age on a disk: what is old and big",
    "Usage: tarnscan [PATH] [-n N] [--min-size SIZE]",
    "  PATH        tree to scan (default .)",
    "  -n N        oldest files to list (default 10)",
    "  --min-size  only list files at least SIZE (e.g. 1M)",
    "  --selftest  run built-in checks on a temp tree",
    "Buckets files by mtime age and lists the oldest files, so stale",
    "bulk (old ISOs, forgotten downloads) is easy to spot.",
    "common console options:",
    "  --help                 show this help and exit 0",
    "  --version              print app name + version and exit 0",
    ("  --logging FILE.csv     not supported by this app: one-shot scan/report on a "
     "user-supplied path; no time series"),
    "  --interval SECONDS     validated (default 5, must be > 0); no logging to sample",
    "  --verbose / --quiet    common-option diagnostics",
    "more options:",
    "  --one-file-system  stay on PATH's file system (no other device or volume)",
    "  --no-follow        follow no symbolic link; a link counts as nothing",
    "  --by-dir           after the list, where the old data is, by subdirectory",
    "  --json             the whole result as one JSON document instead",
    "  --mft              read PATH's NTFS volume (or image) table in one pass",
    "  --exclude PATTERN  leave out names (or, with a '/', paths below PATH) matching PATTERN",
    "  --merge FILE...    one report from documents written by --json (with -n, --json)",
};

// The report of the current scan state for `dir` (lines 1 to 12, then `top` files).
void add_report(Result& r, const std::string& dir, std::int32_t top) {
  const ScanState& s = scan_state();
  r.out.push_back(fmt("age distribution in %s (by mtime):", dir.c_str()));
  r.out.push_back(fmt("%-14s %10s %12s", "AGE", "FILES", "BYTES"));
  std::int32_t total_count = 0;
  std::int64_t total_bytes = 0;
  for (int b = 0; b < kBucketCount; ++b) {
    r.out.push_back(fmt("%-14s %10ld %12s", bnames[b], static_cast<long>(s.bcount[b]),
                        human_size(s.bbytes[b]).c_str()));
    // The totals go through the saturating adds because the sum of several buckets can exceed what
    // the type of one bucket holds.
    total_count = add_count_saturated(total_count, s.bcount[b]);
    total_bytes = add_saturated(total_bytes, s.bbytes[b]);
  }
  r.out.push_back(fmt("%-14s %10ld %12s", "TOTAL", static_cast<long>(total_count),
                      human_size(total_bytes).c_str()));
  // Only the listed files need their order.
  scan_sort_top(top > 0 ? static_cast<std::uint64_t>(top) : 0);
  r.out.push_back("");
  r.out.push_back("oldest files:");
  r.out.push_back(fmt("%8s %10s  %s", "AGE(days)", "SIZE", "FILE"));
  // With -n 0 or a negative number the headings above still appear, but no file rows follow.
  if (top <= 0) return;
  // Fewer files than asked for may have been recorded: top 10 with 4 records lists 4. Casting
  // `top` to unsigned is sound only after the test above has removed negative values.
  const std::uint64_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(top), s.nfiles);
  for (std::uint64_t i = 0; i < n; ++i) {
    const FileEntry& e = s.files[i];
    r.out.push_back(
        fmt("%8ld %10s  %s", static_cast<long>(e.age_days), human_size(e.size).c_str(), e.path));
  }
}

// After the list: for each part of the top, where its old data is.
void add_by_dir(Result& r) {
  const ScanState& s = scan_state();
  r.out.push_back("");
  r.out.push_back("by directory (most bytes older than 1 year first):");
  r.out.push_back(fmt("%15s %10s %12s %12s %12s  %s", "UNTOUCHED(days)", "FILES", "BYTES",
                      "> 90 DAYS", "> 1 YEAR", "DIRECTORY"));
  // Rows come out in the order by_dir already has; nothing here sorts them to match the heading.
  for (const DirSummary& d : s.by_dir)
    r.out.push_back(fmt("%15ld %10lld %12s %12s %12s  %s", static_cast<long>(d.newest_days),
                        static_cast<long long>(d.files), human_size(d.bytes).c_str(),
                        human_size(d.bytes_over_90).c_str(), human_size(d.bytes_over_365).c_str(),
                        d.path.c_str()));
}

// An empty argument does not count as an option, so logic_run takes it as the path; a lone "-"
// does count and is rejected there.
bool starts_with_dash(const std::string& a) {
  return !a.empty() && a[0] == '-';
}

// Adds --exclude's `pattern` to `exclude`; false with the error in `r`.
bool take_exclude(Result& r, ExcludeList& exclude, const std::string& pattern) {
  std::string why;
  if (exclude_add(exclude, pattern, &why)) return true;
  r.err.push_back(fmt("tarnscan: error: --exclude '%s': %s", pattern.c_str(), why.c_str()));
  r.rc = 2;
  return false;
}

}  // namespace

void add_text_report(Result& r, const std::string& dir, std::int32_t top) {
  add_report(r, dir, top);
  if (scan_state().has_by_dir) add_by_dir(r);
}

void add_unreadable_lines(Result& r) {
  const ScanState& s = scan_state();
  const std::size_t before = r.err.size();
  for (const UnreadableDir& d : s.unreadable)
    r.err.push_back(fmt("tarnscan: cannot read %s: %s", d.path.c_str(), d.error.c_str()));
  // unreadable_count covers all failures while the vector holds only those kept with their
  // details. With 25 counted and 20 kept, 20 lines are followed by one saying 5 more.
  const std::int64_t more = s.unreadable_count - static_cast<std::int64_t>(s.unreadable.size());
  if (more > 0)
    r.err.push_back(fmt("tarnscan: %lld more %s could not be read", static_cast<long long>(more),
                        more == 1 ? "directory" : "directories"));
  // Counts just the lines added here, the closing "more" line included, so 21 in that case; err
  // lines that were there before are left out.
  r.console_err += r.err.size() - before;
}

Result logic_run(const std::vector<std::string>& args, const WalkParams& base) {
  std::vector<std::string> a(args);
  Result r;
  // True means the common console options have already settled the outcome, so `r` is returned
  // before the scan state is reset.
  if (console_precheck_logic(a, r)) return r;
  scan_reset();
  std::string dir = ".";
  std::int32_t top = 10;
  bool json = false;
  bool mft = false;
  // The flags below are only ever switched on and exclude patterns are added to those of `base`,
  // so what the caller set there stays in force; --min-size replaces its value.
  WalkParams p = base;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::string& arg = a[i];
    // An option that needs a value but stands last matches none of the value branches and falls
    // through to the unknown option error, so "-n" at the end exits with 2.
    const bool has_value = i + 1 < a.size();
    // Arguments are handled from left to right and the first one that returns decides: an unknown
    // option before --help gives the error, one after it is not looked at.
    if (arg == "--help" || arg == "-h") {
      r.out.assign(std::begin(kHelpText), std::end(kHelpText));
      r.rc = 0;
      return r;
    }
    if (arg == "--selftest") return selftest_result();
    // merge_run gets the whole argument list, not the rest of it, so options that stood before
    // --merge reach it as well.
    if (arg == "--merge" || arg.compare(0, 8, "--merge=") == 0) return merge_run(a);
    if (arg == "-n" && has_value) {
      top = read_count(a[++i].c_str());
    } else if (arg == "--min-size" && has_value) {
      p.minsize = read_size(a[++i].c_str());
    } else if (arg == "--one-file-system") {
      p.one_file_system = true;
    } else if (arg == "--no-follow") {
      p.no_follow = true;
    } else if (arg == "--by-dir") {
      p.summarize_dirs = true;
    } else if (arg == "--json") {
      json = true;
    } else if (arg == "--mft") {
      mft = true;
    } else if (arg == "--exclude" && has_value) {
      // take_exclude has already put the message and status 2 into `r`, so a bad pattern ends the
      // command before anything is walked.
      if (!take_exclude(r, p.exclude, a[++i])) return r;
    } else if (arg.compare(0, 10, "--exclude=") == 0) {
      // Skips the 10 characters of "--exclude=", so "--exclude=*.iso" passes "*.iso". This form
      // has to be tested before the general dash test, which would reject it.
      if (!take_exclude(r, p.exclude, arg.substr(10))) return r;
    } else if (starts_with_dash(arg)) {
      r.err.push_back(fmt("unknown option: %s (see --help)", arg.c_str()));
      r.rc = 2;
      return r;
    } else {
      // When several paths are given, the last one wins.
      dir = arg;
    }
  }
  scan_state().now_t = static_cast<std::int64_t>(std::time(nullptr));
  p.keep = top;
  p.exclude.fold_case = platform_names_fold_case();
  // A false return from mft_scan_command means no report is to be made; `r` goes back as that call
  // left it, without the rc = 0 below.
  if (!mft)
    walk(dir.c_str(), p);
  else if (!mft_scan_command(dir, p, r))
    return r;
  if (json) {
    add_json_report(r, dir, top);
  } else {
    add_text_report(r, dir, top);
  }
  add_unreadable_lines(r);
  // Directories that could not be read are reported as err lines but do not change the exit
  // status.
  r.rc = 0;
  return r;
}

namespace {

// One line and its line end on `stream`, as UTF-16 when that is a Windows console.
// Keeps the errno of the first failure in `*first_err` (left alone while none failed).
void put_text_line(std::FILE* stream, const std::string& line, int* first_err) {
  std::string text = line;
  text += '\n';
  // Zero in *first_err stands for "no failure", so a failed write that left errno at 0 is recorded
  // as EIO; otherwise it would go unnoticed by flushed().
  if (!platform_console_write(stream, text.data(), text.size()) && *first_err == 0)
    *first_err = errno ? errno : EIO;
}

// Flushes `stream`; false when it or an earlier write failed, with errno saying why.
bool flushed(std::FILE* stream, int first_err) {
  const bool ok = std::fflush(stream) == 0 && !std::ferror(stream) && first_err == 0;
  // The first failed write is nearer the cause than whatever the flush reported, so its errno
  // takes precedence.
  if (first_err != 0) errno = first_err;
  return ok;
}

}  // namespace

bool print_result(const Result& r) {
  int out_err = 0;
  for (const std::string& line : r.out) put_text_line(stdout, line, &out_err);
  // NOTE: a full disk or a closed descriptor shows only once the buffer is written
  // out, so the flush tells, and errno still says why.
  const bool written = flushed(stdout, out_err);
  // Saved because writing the err lines can change errno, which the caller reads to explain a
  // failed stdout. Failures on stderr do not affect the result.
  const int err = errno;
  int err_err = 0;
  for (const std::string& line : r.err) put_text_line(stderr, line, &err_err);
  std::fflush(stderr);
  errno = err;
  return written;
}

std::string print_result_last_held(Result& r, bool* written) {
  std::string held;
  if (!r.out.empty()) {
    held = std::move(r.out.back());
    r.out.pop_back();
  }
  // print_result writes the err lines too, so the held line comes after them in time. `r` has lost
  // that line for good; the caller gets it as the return value.
  bool ok = print_result(r);
  int err = errno;
  int held_err = 0;
  put_text_line(stdout, held, &held_err);
  if (!flushed(stdout, held_err)) {
    // Only a first failure sets the reason. If print_result had already failed, its errno is kept,
    // since the stream's error flag can make this flush fail again with a less telling one.
    if (ok) err = errno;
    ok = false;
  }
  errno = err;
  if (written) *written = ok;
  return held;
}

// Takes the error as a number because errno may have changed since the failed print. A failure to
// write this message is ignored, as there is nowhere left to report it.
int report_write_error(int err) {
  const std::string line = fmt("tarnscan: write error: %s", std::strerror(err));
  int ignored = 0;
  put_text_line(stderr, line, &ignored);
  std::fflush(stderr);
  return 1;
}
