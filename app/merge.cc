// The merge command (--merge FILE...): reads documents that `tarnscan --json` wrote,
// combines their reports and prints the result the way a scan prints its own, as
// text or as a document that can be merged again. Every part combines exactly: the
// buckets add, the list is the first N of the union, the rows by directory add by
// path. Start reading at merge_run().
#include "app/merge.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "app/format.h"
#include "app/report.h"
#include "app/result.h"
#include "app/scan.h"
#include "app/scan_hooks.h"
#include "platform/file_open.h"

namespace {

// The three keys leave a tie only between entries equal in every field, so the cut list comes out
// the same whatever order the inputs arrive in.
bool file_before(const MergeFile& a, const MergeFile& b) {
  if (a.age_days != b.age_days) return a.age_days > b.age_days;
  if (a.size != b.size) return a.size > b.size;
  return a.path < b.path;
}

// The error text breaks ties between equal paths, so cutting the sorted list does not depend on
// input order either.
bool unreadable_before(const UnreadableDir& a, const UnreadableDir& b) {
  return a.path != b.path ? a.path < b.path : a.error < b.error;
}

// The whole of file `path`, up to one byte past the largest document read. false
// with the reason.
bool read_whole(const std::string& path, std::string* text, std::string* error) {
  std::FILE* f = nullptr;
  bool not_regular = false;
  if (!platform_file_open_regular(path.c_str(), false, f, not_regular)) {
    *error =
        not_regular ? "not a regular file" : std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    text->append(buf, n);
    // The text may pass the limit by up to one buffer. merge_parse then refuses it for its size,
    // so a document cut short here is never parsed.
    if (text->size() > kMergeMaxBytes) break;
  }
  // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart,
  // and it must be asked before fclose ends the stream.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) *error = "cannot read it";
  return !failed;
}

}  // namespace

MergeReport merge_reports(const std::vector<MergeReport>& in, std::int32_t limit) {
  MergeReport m;
  if (in.empty()) return m;
  // "now" may be negative, so the maximum starts from a real value and not from 0. min_size comes
  // from the first report alone: the caller must have checked that all of them agree, as merge_run
  // does.
  m.now = in[0].now;
  m.min_size = in[0].min_size;
  m.top = std::numeric_limits<std::int32_t>::max();
  std::map<std::string, DirSummary> rows;
  for (const MergeReport& r : in) {
    m.inputs.insert(m.inputs.end(), r.inputs.begin(), r.inputs.end());
    m.now = std::max(m.now, r.now);
    // A negative top means an empty list, the same as 0. Tops of 20 and 5 give 5: past its fifth
    // file the second input says nothing about what it left out.
    m.top = std::min(m.top, std::max<std::int32_t>(r.top, 0));
    for (int b = 0; b < kBucketCount; ++b) {
      m.bcount[b] = add_count_saturated(m.bcount[b], r.bcount[b]);
      m.bbytes[b] = add_saturated(m.bbytes[b], r.bbytes[b]);
    }
    m.oldest.insert(m.oldest.end(), r.oldest.begin(), r.oldest.end());
    m.has_by_dir = m.has_by_dir || r.has_by_dir;
    for (const DirSummary& d : r.by_dir) {
      // A new path gets a copy of the row. For a known path try_emplace changes nothing and
      // reports false, and the figures are added to the row already there.
      auto it = rows.try_emplace(d.path, d);
      if (!it.second) dir_summary_add(it.first->second, d);
    }
    m.unreadable_count = add_saturated(m.unreadable_count, r.unreadable_count);
    m.unreadable.insert(m.unreadable.end(), r.unreadable.begin(), r.unreadable.end());
  }
  // The limit can only shorten the list: with a smallest top of 5, a limit of 3 gives 3 and a
  // limit of 10 still gives 5.
  if (limit >= 0) m.top = std::min(m.top, limit);
  std::sort(m.inputs.begin(), m.inputs.end());
  // Each input lists its first `top` files, so the union's first min(top) are exact.
  const std::size_t keep = std::min<std::size_t>(m.oldest.size(), static_cast<std::size_t>(m.top));
  // Only the first `keep` places end up sorted; what follows them is in no set order and is cut
  // off next.
  std::partial_sort(m.oldest.begin(), m.oldest.begin() + static_cast<std::ptrdiff_t>(keep),
                    m.oldest.end(), file_before);
  m.oldest.resize(keep);
  for (auto& kv : rows) m.by_dir.push_back(std::move(kv.second));
  dir_summaries_sort(m.by_dir);
  std::sort(m.unreadable.begin(), m.unreadable.end(), unreadable_before);
  // Only the list is cut. unreadable_count keeps the full sum, so it may exceed the number of
  // directories listed.
  if (m.unreadable.size() > kUnreadableShown) m.unreadable.resize(kUnreadableShown);
  return m;
}

bool merge_load(const MergeReport& m) {
  scan_reset();
  ScanState& s = scan_state();
  for (int b = 0; b < kBucketCount; ++b) {
    s.bcount[b] = m.bcount[b];
    s.bbytes[b] = m.bbytes[b];
  }
  s.now_t = m.now;
  s.minsize = m.min_size;
  // An empty list skips the allocation, because a request for 0 bytes may return null and would
  // pass for a lack of memory.
  if (!m.oldest.empty()) {
    s.files = static_cast<FileEntry*>(
        scan_hooks().realloc_fn(nullptr, m.oldest.size() * sizeof(FileEntry)));
    if (!s.files) return false;
    s.capfiles = m.oldest.size();
    for (const MergeFile& f : m.oldest) {
      char* p = static_cast<char*>(scan_hooks().realloc_fn(nullptr, f.path.size() + 1));
      if (!p) return false;
      std::memcpy(p, f.path.c_str(), f.path.size() + 1);
      // nfiles grows only once the path is copied, so a failure midway leaves no counted entry
      // without its path.
      s.files[s.nfiles++] = FileEntry{p, f.size, f.age_days};
    }
  }
  s.has_by_dir = m.has_by_dir;
  s.by_dir = m.by_dir;
  s.unreadable_count = m.unreadable_count;
  s.unreadable = m.unreadable;
  return true;
}

std::string merge_title(const MergeReport& m) {
  std::string title;
  for (const std::string& p : m.inputs) title += (title.empty() ? "" : ", ") + p;
  return title;
}

Result merge_run(const std::vector<std::string>& args) {
  Result r;
  std::vector<std::string> files;
  std::int32_t limit = -1;  // no -n: the inputs' own tops
  bool json = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") return logic_run({"--help"});
    if (a == "--merge") continue;
    if (a.compare(0, 8, "--merge=") == 0) {
      files.push_back(a.substr(8));
    } else if (a == "-n" && i + 1 < args.size()) {
      // A negative N becomes 0, since -1 stands for no limit given. A "-n" with nothing after it
      // misses this branch and is refused below as an option.
      limit = std::max<std::int32_t>(read_count(args[++i].c_str()), 0);
    } else if (a == "--json") {
      json = true;
    } else if (!a.empty() && a[0] == '-') {
      r.err.push_back(fmt("tarnscan: --merge takes FILE..., -n N and --json, not %s", a.c_str()));
      r.rc = 2;
      return r;
    } else {
      files.push_back(a);
    }
  }
  if (files.empty()) {
    r.err.push_back("tarnscan: --merge needs at least one FILE (written by tarnscan --json)");
    r.rc = 2;
    return r;
  }
  std::vector<MergeReport> reports(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string text, why;
    // Each step runs only if the one before succeeded, and each failure leaves its reason in
    // `why`, so an empty `why` means success. Report 0 is compared with itself and passes.
    if (read_whole(files[i], &text, &why) && merge_parse(text, &reports[i], &why) &&
        reports[i].min_size != reports[0].min_size)
      why = fmt("min_size %lld differs from %lld in %s: the lists do not combine",
                static_cast<long long>(reports[i].min_size),
                static_cast<long long>(reports[0].min_size), files[0].c_str());
    if (!why.empty()) {
      r.err.push_back(fmt("tarnscan: --merge: %s: %s", files[i].c_str(), why.c_str()));
      r.rc = 2;
      return r;
    }
  }
  const MergeReport m = merge_reports(reports, limit);
  if (!merge_load(m)) {
    // merge_load may have stopped with the state half filled, so it is emptied before returning.
    scan_reset();
    r.err.push_back("tarnscan: --merge: out of memory");
    r.rc = 1;
    return r;
  }
  if (json) {
    // The inputs go into the document too, so a later merge can name the original trees.
    add_json_report(r, merge_title(m), m.top, &m.inputs);
  } else {
    add_text_report(r, merge_title(m), m.top);
  }
  add_unreadable_lines(r);
  return r;
}
