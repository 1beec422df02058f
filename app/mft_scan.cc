// The master-file-table scan. Workers take the table in large sequential chunks, ask
// for the chunks well ahead of them to be read into the system's cache, and parse the
// records; a file is reduced at once to the counts of its parent directory and, when
// it may still be listed, a candidate (age, size, parent, name). Directories are kept
// (parent, name) in one shared table; once the pass is over every directory is
// resolved to the top, and the counts of those under it, the summaries and the
// candidates' paths follow. Every directory and every file name passes through
// admit(), the one place a name filter applies. Start reading at mft_scan().
#include "app/mft_scan.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "app/format.h"
#include "app/mft_candidates.h"
#include "app/mft_volume.h"
#include "app/oldest.h"
#include "app/result.h"
#include "app/scan.h"
#include "app/scan_hooks.h"
#include "platform/cpu_count.h"

namespace {

constexpr std::size_t kChunkBytes = 1u << 20;  // one sequential read of the table
// Every 32 chunks a worker asks for the 32 after the next ones to be read ahead, so that
// the device always has large reads queued beyond those the workers wait on.
constexpr std::uint64_t kPrefetchChunks = 32;
constexpr std::uint64_t kRootRecord = 5;        // the volume's root directory
constexpr std::uint64_t kFirstUserRecord = 24;  // below: the file system's own files
constexpr int kMaxWorkers = 64;
constexpr std::size_t kMaxListBytes = 1u << 24;  // an attribute list larger is damage
constexpr std::size_t kMaxExtensions = 4096;     // extension records of one file
constexpr std::size_t kDirBatch = 256;           // directories handed to the table at once
// Tests ask for a number of workers through the environment (the command line has no
// option for it).
constexpr const char* kWorkersVariable = "TARNSCAN_WORKERS";

enum DirState : std::uint8_t {
  kUnknown,  // not resolved yet
  kUnder,    // under the top: its files count
  kOutside,  // outside the top, a link, the file system's own, or refused by admit()
  kBroken,   // in a parent loop, or its parent is missing: a damaged record
  kCut,      // under a broken directory
};

struct DirNode {
  std::uint16_t seq = 0;
  bool link = false;
  DirState state = kUnknown;
  bool visiting = false;
  std::uint64_t parent = 0;  // full reference
  std::uint64_t part = 0;    // the top's entry it lies under (0: the top itself)
  std::string name;
};

// The files of one directory, as far as one worker has seen them.
struct DirCounts {
  std::int64_t count[kBucketCount] = {};
  std::int64_t bytes[kBucketCount] = {};
  std::int32_t newest = -1;
};

// One worker's counts once the pass is over, added up by the directories' places.
struct Folded {
  std::int64_t count[kBucketCount] = {};
  std::int64_t bytes[kBucketCount] = {};
  std::unordered_map<std::uint64_t, DirSummary> parts;  // by the top's entry
  std::uint64_t bad = 0;                                // files of broken directories
};

struct Shared {
  ScanState* state = nullptr;
  const WalkParams* params = nullptr;
  MftVolume vol;
  std::uint64_t top = kRootRecord;
  std::uint64_t chunks = 0;
  std::uint64_t per_chunk = 0;  // records
  std::atomic<std::uint64_t> next{0};
  std::atomic<std::uint64_t> bad{0};
  std::atomic<std::uint64_t> floor{0};  // candidates below this key cannot be listed
  OldestList oldest;
  std::mutex dirs_mu;
  std::unordered_map<std::uint64_t, DirNode> dirs;  // by record number
};

struct Worker {
  Shared* sh = nullptr;
  std::vector<std::uint8_t> chunk;
  std::vector<std::uint8_t> ext;
  std::vector<std::uint8_t> list;
  std::vector<MftListEntry> entries;
  MftRecord rec;
  std::unordered_map<std::uint64_t, DirCounts> counts;  // by the parent's full reference
  // Files whose name matches the last segment of a path pattern, by parent and mask:
  // whether they are left out is known once the parent's path is.
  std::map<std::pair<std::uint64_t, std::uint64_t>, DirCounts> masked;
  std::vector<MftCandidate> cands;
  std::size_t prune_at = 0;
  std::vector<std::pair<std::uint64_t, DirNode>> dir_batch;
  std::uint64_t bad = 0;
  Folded folded;
};

// Whether a directory or a file name is let in by the name patterns of --exclude; the
// path patterns are checked once the directory's path is known (masked_out, resolve).
bool admit(const Shared& sh, const std::string& name) {
  return !exclude_by_name(sh.params->exclude, name);
}

// The path of directory `rec`, known to be under the top, below the top: "/a/b" (empty
// for the top). Called with dirs_mu held, or after the pass.
std::string path_below_top(const Shared& sh, std::uint64_t rec) {
  std::vector<const std::string*> names;
  while (rec != sh.top) {
    const auto it = sh.dirs.find(rec);
    if (it == sh.dirs.end()) break;  // NOTE: resolve() found the whole chain; never here
    names.push_back(&it->second.name);
    rec = mft_ref_record(it->second.parent);
  }
  std::string path;
  for (std::size_t i = names.size(); i-- > 0;) {
    path += '/';
    path += *names[i];
  }
  return path;
}

// The same path as --exclude matches it: "a/b", empty for the top.
std::string rel_below_top(const Shared& sh, std::uint64_t rec) {
  std::string path = path_below_top(sh, rec);
  if (!path.empty()) path.erase(0, 1);
  return path;
}

// Whether files of the masked kind in directory `rec` (under the top) are left out.
bool masked_out(const Shared& sh, std::uint64_t mask, std::uint64_t rec) {
  return mask && exclude_dir_matches(sh.params->exclude, mask, rel_below_top(sh, rec));
}

// Where directory `rec` stands, walking up its parents, and the same for every
// directory met on the way; with `final` (the pass is over) a missing parent is damage,
// before that it is only not known yet. Called with dirs_mu held, or after the pass.
DirState resolve(Shared& sh, std::uint64_t rec, bool final) {
  std::vector<std::pair<std::uint64_t, DirNode*>> chain;  // rec first, then its parents
  DirState st = kUnknown;  // what the end of the chain says for the last one on it
  std::uint64_t base_part = 0;
  std::size_t loop_from = 0;  // with a loop: where it starts on the chain
  bool loop = false;
  std::uint64_t cur = rec;
  std::int32_t want_seq = -1;  // the sequence the child's parent reference names
  for (;;) {
    if (cur == sh.top) {
      st = kUnder;
      break;
    }
    if (cur < kFirstUserRecord) {
      st = kOutside;
      break;
    }
    auto it = sh.dirs.find(cur);
    if (it == sh.dirs.end() || (want_seq >= 0 && it->second.seq != want_seq)) {
      st = final ? kBroken : kUnknown;
      break;
    }
    DirNode& n = it->second;
    if (n.state != kUnknown) {
      st = n.state == kBroken ? kCut : n.state;
      base_part = n.part;
      if (chain.empty()) return n.state;
      break;
    }
    if (n.visiting) {
      loop = true;
      for (loop_from = 0; chain[loop_from].second != &n; ++loop_from) {
      }
      break;
    }
    if (n.link || !admit(sh, n.name)) {
      n.state = kOutside;
      st = kOutside;
      if (chain.empty()) return kOutside;
      break;
    }
    n.visiting = true;
    chain.emplace_back(cur, &n);
    want_seq = mft_ref_seq(n.parent);
    cur = mft_ref_record(n.parent);
  }
  if (chain.empty()) return st;
  for (std::size_t i = chain.size(); i-- > 0;) {
    DirNode& n = *chain[i].second;
    n.visiting = false;
    if (loop) {
      n.state = i >= loop_from ? kBroken : kCut;
    } else if (st == kBroken) {
      n.state = i + 1 == chain.size() ? kBroken : kCut;  // the one whose parent is missing
    } else if (st != kUnknown) {
      n.state = st;
    }
    // A directory that a path pattern leaves out takes its subtree with it.
    if (n.state == kUnder && !sh.params->exclude.paths.empty()) {
      if ((i + 1 < chain.size() && chain[i + 1].second->state == kOutside) ||
          excluded(sh.params->exclude, n.name, rel_below_top(sh, chain[i].first)))
        n.state = kOutside;
    }
    if (n.state == kUnder) {
      if (mft_ref_record(n.parent) == sh.top)
        n.part = chain[i].first;
      else
        n.part = i + 1 == chain.size() ? base_part : chain[i + 1].second->part;
    }
  }
  return chain[0].second->state;
}

// The state of the directory a file's name refers to (a full reference).
DirState parent_state(Shared& sh, std::uint64_t ref, bool final, DirNode** node) {
  const std::uint64_t r = mft_ref_record(ref);
  *node = nullptr;
  if (r == sh.top) return kUnder;
  auto it = sh.dirs.find(r);
  if (r >= kFirstUserRecord && it != sh.dirs.end() && it->second.seq != mft_ref_seq(ref))
    return final ? kBroken : kUnknown;
  const DirState st = resolve(sh, r, final);
  if (st == kUnder && r != sh.top) *node = &sh.dirs.find(r)->second;
  return st;
}

void flush_dirs(Worker& w) {
  if (w.dir_batch.empty()) return;
  std::lock_guard<std::mutex> lock(w.sh->dirs_mu);
  for (auto& d : w.dir_batch) w.sh->dirs.emplace(d.first, std::move(d.second));
  w.dir_batch.clear();
}

// Drops the candidates that can no longer be listed: those of directories known to be
// outside the top; of those known to be under it, which get their paths now, all but
// the first `keep` in listing order; and those below the key of the keep-th of these.
// With `final` (the pass is over) every directory is known.
void prune(Worker& w, bool final) {
  Shared& sh = *w.sh;
  flush_dirs(w);
  {
    // After the pass the table is only read: workers fold at once without the lock.
    std::unique_lock<std::mutex> lock(sh.dirs_mu, std::defer_lock);
    if (!final) lock.lock();
    std::size_t out = 0;
    for (MftCandidate& c : w.cands) {
      DirNode* node;
      const DirState st = c.placed ? kUnder : parent_state(sh, c.parent, final, &node);
      if (st != kUnder && (final || st == kOutside || st == kCut)) continue;
      if (st == kUnder && !c.placed) {
        if (masked_out(sh, c.mask, mft_ref_record(c.parent))) continue;
        std::string path = path_below_top(sh, mft_ref_record(c.parent));
        path += '/';
        path += c.name;
        c.name = std::move(path);
        c.placed = true;
      }
      if (out != static_cast<std::size_t>(&c - w.cands.data())) w.cands[out] = std::move(c);
      ++out;
    }
    w.cands.resize(out);
  }
  const std::uint64_t k =
      mft_candidates_trim(w.cands, sh.oldest.keep, sh.floor.load(std::memory_order_relaxed));
  std::uint64_t cur = sh.floor.load(std::memory_order_relaxed);
  while (k > cur && !sh.floor.compare_exchange_weak(cur, k, std::memory_order_relaxed)) {
  }
  w.prune_at = std::max<std::size_t>(w.prune_at, 2 * w.cands.size());
}

// Gathers the attributes the list places in extension records. False: damaged.
bool follow_list(Worker& w, std::uint64_t index) {
  const MftVolume& v = w.sh->vol;
  MftRecord& rec = w.rec;
  const std::vector<std::uint8_t>* list = &rec.list;
  if (rec.list.empty() && rec.list_size) {
    if (rec.list_size > kMaxListBytes) return false;
    w.list.resize(static_cast<std::size_t>(rec.list_size));
    if (!mft_volume_read_data(v, rec.list_runs, 0, w.list.size(), w.list.data())) return false;
    list = &w.list;
  }
  w.entries.clear();
  if (!mft_list_parse(list->data(), list->size(), &w.entries)) return false;
  std::vector<std::uint64_t> seen;
  for (const MftListEntry& e : w.entries) {
    const std::uint64_t r = mft_ref_record(e.ref);
    if (r == index || std::find(seen.begin(), seen.end(), r) != seen.end()) continue;
    if (seen.size() == kMaxExtensions) return false;
    seen.push_back(r);
    w.ext.resize(v.geo.record_size);
    std::uint64_t base = 0;
    if (!mft_volume_read_record(v, r, w.ext.data()) ||
        mft_record_merge(w.ext.data(), w.ext.size(), &rec, false, v.geo.total_clusters, &base) !=
            kMftParsed ||
        mft_ref_record(base) != index || mft_ref_seq(base) != rec.seq)
      return false;
  }
  return true;
}

void count_name(Worker& w, std::int32_t days, std::int64_t size, const MftName& n) {
  const WalkParams& p = *w.sh->params;
  if (!admit(*w.sh, n.name)) return;
  const std::uint64_t parent_rec = mft_ref_record(n.parent);
  if (parent_rec < kFirstUserRecord && parent_rec != w.sh->top) return;  // the system's
  const std::int32_t age = days < 0 ? 0 : days;
  const int b = bucket_of_days(days);
  const std::uint64_t mask = exclude_last_mask(p.exclude, n.name);
  DirCounts& d = mask ? w.masked[{n.parent, mask}] : w.counts[n.parent];
  ++d.count[b];
  d.bytes[b] = add_saturated(d.bytes[b], size);
  if (d.newest < 0 || age < d.newest) d.newest = age;
  if (size < p.minsize) return;
  const std::uint64_t key = oldest_key(age, size);
  if (!oldest_may_enter(w.sh->oldest, key) || key < w.sh->floor.load(std::memory_order_relaxed))
    return;
  MftCandidate c;
  c.key = key;
  c.age = age;
  c.size = size;
  c.parent = n.parent;
  c.mask = mask;
  c.name = n.name;
  w.cands.push_back(std::move(c));
  if (w.cands.size() >= w.prune_at) prune(w, false);
}

// One record of the table, at `index`, in `p`.
void parse_record(Worker& w, std::uint64_t index, std::uint8_t* p) {
  Shared& sh = *w.sh;
  MftRecord& rec = w.rec;
  const MftParse r =
      mft_record_parse(p, sh.vol.geo.record_size, &rec, false, sh.vol.geo.total_clusters);
  if (r == kMftDamaged) ++w.bad;
  if (r != kMftParsed || rec.base != 0) return;  // unused, or an extension of another
  if (index < kFirstUserRecord && index != sh.top) return;
  if (rec.has_list && !follow_list(w, index)) {
    ++w.bad;
    return;
  }
  if (!rec.has_si || rec.names.empty()) {
    ++w.bad;
    return;
  }
  if (rec.is_dir) {
    if (index == sh.top) return;
    DirNode n;
    n.seq = rec.seq;
    n.link = rec.link;
    n.parent = rec.names[0].parent;
    n.name = std::move(rec.names[0].name);
    w.dir_batch.emplace_back(index, std::move(n));
    if (w.dir_batch.size() == kDirBatch) flush_dirs(w);
    return;
  }
  if (rec.link) return;
  const std::int32_t days = age_in_days(sh.state->now_t, mft_time_to_unix(rec.mtime));
  const std::int64_t size = rec.has_data && rec.data_size > 0 ? rec.data_size : 0;
  for (const MftName& n : rec.names) count_name(w, days, size, n);
}

void run_worker(Worker& w) {
  Shared& sh = *w.sh;
  const std::uint32_t rs = sh.vol.geo.record_size;
  try {
    w.chunk.resize(static_cast<std::size_t>(sh.per_chunk) * rs);
    for (;;) {
      const std::uint64_t c = sh.next.fetch_add(1, std::memory_order_relaxed);
      if (c >= sh.chunks) break;
      if (c % kPrefetchChunks == 0 && c + kPrefetchChunks < sh.chunks) {
        const std::uint64_t from = (c + kPrefetchChunks) * sh.per_chunk * rs;
        mft_volume_prefetch(sh.vol, sh.vol.mft_runs, from,
                            static_cast<std::size_t>(kPrefetchChunks * sh.per_chunk * rs));
      }
      const std::uint64_t first = c * sh.per_chunk;
      const std::uint64_t n = std::min(sh.per_chunk, sh.vol.records - first);
      if (!mft_volume_read_data(sh.vol, sh.vol.mft_runs, first * rs,
                                static_cast<std::size_t>(n * rs), w.chunk.data())) {
        w.bad += n;
        continue;
      }
      for (std::uint64_t i = 0; i < n; ++i) parse_record(w, first + i, w.chunk.data() + i * rs);
    }
    flush_dirs(w);
  } catch (const std::bad_alloc&) {
    w.dir_batch.clear();
  }
  std::vector<std::uint8_t>().swap(w.chunk);
}

int worker_count() {
  int wanted = scan_hooks().workers;
  if (wanted <= 0) {
    const char* env = std::getenv(kWorkersVariable);
    wanted = env ? std::atoi(env) : 0;
  }
  if (wanted <= 0) wanted = platform_usable_cpus();
  return std::max(1, std::min(wanted, kMaxWorkers));
}

// After the pass, on the worker's own thread, every directory known: its counts of the
// directories under the top into its totals and its summaries of the top's entries,
// and its candidates, with their paths, into the list.
void fold(Worker& w, const std::string& top) {
  Shared& sh = *w.sh;
  const bool by_dir = sh.params->summarize_dirs;
  Folded& f = w.folded;
  // Files that only a path pattern can leave out join their directory's counts unless
  // it does.
  for (auto& kv : w.masked) {
    DirNode* node;
    if (parent_state(sh, kv.first.first, true, &node) == kUnder &&
        masked_out(sh, kv.first.second, mft_ref_record(kv.first.first)))
      continue;
    DirCounts& d = w.counts[kv.first.first];
    for (int b = 0; b < kBucketCount; ++b) {
      d.count[b] += kv.second.count[b];
      d.bytes[b] = add_saturated(d.bytes[b], kv.second.bytes[b]);
    }
    if (d.newest < 0 || (kv.second.newest >= 0 && kv.second.newest < d.newest))
      d.newest = kv.second.newest;
  }
  std::map<std::pair<std::uint64_t, std::uint64_t>, DirCounts>().swap(w.masked);
  for (auto& kv : w.counts) {
    DirNode* node;
    const DirState st = parent_state(sh, kv.first, true, &node);
    const DirCounts& d = kv.second;
    DirSummary one{std::string(), d.newest, 0, 0, 0, 0};
    for (int b = 0; b < kBucketCount; ++b) {
      one.files = add_saturated(one.files, d.count[b]);
      one.bytes = add_saturated(one.bytes, d.bytes[b]);
      if (b >= bucket_of_days(90)) one.bytes_over_90 = add_saturated(one.bytes_over_90, d.bytes[b]);
      if (b >= bucket_of_days(365))
        one.bytes_over_365 = add_saturated(one.bytes_over_365, d.bytes[b]);
    }
    if (st == kBroken) f.bad += static_cast<std::uint64_t>(one.files);
    if (st != kUnder) continue;
    for (int b = 0; b < kBucketCount; ++b) {
      f.count[b] = add_count_saturated(f.count[b], d.count[b]);
      f.bytes[b] = add_saturated(f.bytes[b], d.bytes[b]);
    }
    if (!by_dir) continue;
    const std::uint64_t part = node ? node->part : 0;
    auto it = f.parts.try_emplace(part, DirSummary{std::string(), -1, 0, 0, 0, 0}).first;
    dir_summary_add(it->second, one);
  }
  std::unordered_map<std::uint64_t, DirCounts>().swap(w.counts);
  prune(w, true);
  std::vector<OldestCandidate> batch;
  for (MftCandidate& c : w.cands) {
    OldestCandidate oc;
    oc.age_days = c.age;
    oc.size = c.size;
    oc.path = top + c.name;
    batch.push_back(std::move(oc));
    if (batch.size() == 1024) {
      oldest_add(sh.oldest, batch.data(), batch.size());
      batch.clear();
    }
  }
  oldest_add(sh.oldest, batch.data(), batch.size());
  std::vector<MftCandidate>().swap(w.cands);
}

void fold_caught(Worker& w, const std::string& top) {
  try {
    fold(w, top);
  } catch (const std::bad_alloc&) {
    w.folded.parts.clear();
  }
}

// After the pass: every directory resolved, then each worker's counts and candidates
// folded on a thread of its own (the table is only read from then on), then the
// workers' totals and summaries added up.
void finish(Shared& sh, std::vector<Worker>& ws, const std::string& top) {
  ScanState& s = *sh.state;
  std::uint64_t bad = 0;
  for (auto& kv : sh.dirs) {
    if (kv.second.state == kUnknown) resolve(sh, kv.first, true);
  }
  for (auto& kv : sh.dirs)
    if (kv.second.state == kBroken) ++bad;
  {
    std::vector<std::thread> threads;
    std::size_t next = 1;
    try {
      for (; next < ws.size(); ++next) threads.emplace_back(fold_caught, std::ref(ws[next]), top);
    } catch (const std::system_error&) {
    }
    for (std::size_t i = next; i < ws.size(); ++i) fold_caught(ws[i], top);
    fold_caught(ws[0], top);
    for (std::thread& t : threads) t.join();
  }
  std::unordered_map<std::uint64_t, DirSummary> parts;
  for (Worker& w : ws) {
    const Folded& f = w.folded;
    for (int b = 0; b < kBucketCount; ++b) {
      s.bcount[b] = add_count_saturated(s.bcount[b], f.count[b]);
      s.bbytes[b] = add_saturated(s.bbytes[b], f.bytes[b]);
    }
    bad += f.bad;
    for (const auto& kv : f.parts) {
      auto it = parts.try_emplace(kv.first, DirSummary{std::string(), -1, 0, 0, 0, 0}).first;
      dir_summary_add(it->second, kv.second);
    }
  }
  sh.bad.fetch_add(bad, std::memory_order_relaxed);
  if (!sh.params->summarize_dirs) return;
  for (auto& kv : parts) {
    kv.second.path = kv.first == 0 ? top : top + path_below_top(sh, kv.first);
    s.by_dir.push_back(std::move(kv.second));
  }
  dir_summaries_sort(s.by_dir);
}

}  // namespace

bool mft_scan(const char* path, const WalkParams& params, std::string* why, std::uint64_t* bad) {
  ScanState& s = scan_state();
  s.minsize = params.minsize;
  s.has_by_dir = params.summarize_dirs;
  *bad = 0;
  Shared sh;
  sh.state = &s;
  sh.params = &params;
  if (!mft_volume_open(path, &sh.vol, why)) {
    mft_volume_close(&sh.vol);
    return false;
  }
  if (sh.vol.info.top_index >= 0) sh.top = static_cast<std::uint64_t>(sh.vol.info.top_index);
  const std::uint32_t rs = sh.vol.geo.record_size;
  sh.per_chunk = std::max<std::uint64_t>(1, kChunkBytes / rs);
  sh.chunks = (sh.vol.records + sh.per_chunk - 1) / sh.per_chunk;
  oldest_open(sh.oldest, s, params.keep, scan_hooks().realloc_fn);
  std::vector<Worker> ws;
  try {
    ws.resize(static_cast<std::size_t>(worker_count()));
    for (Worker& w : ws) {
      w.sh = &sh;
      w.prune_at =
          static_cast<std::size_t>(std::min<std::uint64_t>(sh.oldest.keep, 1u << 20)) * 2 + 1024;
    }
    std::vector<std::thread> threads;
    try {
      for (std::size_t i = 1; i < ws.size(); ++i) threads.emplace_back(run_worker, std::ref(ws[i]));
    } catch (const std::system_error&) {
    }
    run_worker(ws[0]);
    for (std::thread& t : threads) t.join();
    finish(sh, ws, path);
  } catch (const std::bad_alloc&) {
  }
  for (const Worker& w : ws) sh.bad.fetch_add(w.bad, std::memory_order_relaxed);
  oldest_close(sh.oldest);
  mft_volume_close(&sh.vol);
  *bad = sh.bad.load();
  return true;
}

bool mft_scan_command(const std::string& dir, const WalkParams& params, Result& r) {
  std::string why;
  std::uint64_t bad = 0;
  if (params.exclude.paths.size() > kExcludeMaskPatterns) {
    r.err.push_back(fmt("tarnscan: --mft: at most %zu --exclude patterns may contain a '/'",
                        kExcludeMaskPatterns));
    r.rc = 2;
    return false;
  }
  if (!mft_scan(dir.c_str(), params, &why, &bad)) {
    r.err.push_back(
        fmt("tarnscan: --mft: cannot read the volume of %s: %s", dir.c_str(), why.c_str()));
    r.rc = 1;
    return false;
  }
  if (bad)
    r.err.push_back(fmt("tarnscan: --mft: %llu records could not be read",
                        static_cast<unsigned long long>(bad)));
  return true;
}
