// The tree walk on several threads. Every directory is read once: the first worker to
// open it claims its identity, and a directory claimed already is passed by. What
// decides which path a directory is read under is the order in which the walk starts
// from its entry points, never the workers' timing:
//  - the top, then every mount point met (a file system, or a folder mounted a second
//    time) and, one round after that, every link to a directory, since only these
//    lead to a directory that another path reaches too;
//  - the entry points of a round are walked one after another, smallest path first;
//    within one, directories can be met by one path only.
// A worker takes a directory from the shared stack, reads it entry by entry (counting
// its files at once), hands all its subdirectories but the first to the stack and goes
// on into that first one through the open parent, so a deep chain costs one open per
// level. Start reading at walk().
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "app/dir_claims.h"
#include "app/format.h"
#include "app/map_data.h"
#include "app/oldest.h"
#include "app/scan.h"
#include "app/scan_hooks.h"
#include "platform/cpu_count.h"
#include "platform/dir_reader.h"

namespace {

// More threads than this gain nothing on one tree and cost descriptors. Reads that
// wait on the disk gain from more threads than processors, up to this many.
constexpr int kMaxWorkers = 64;
constexpr int kWorkersPerCpu = 4;
// Files handed to the oldest-files list at once: more when the list is long, so that
// workers seldom queue for it.
constexpr std::size_t kSmallBatch = 64;
constexpr std::size_t kLargeBatch = 1024;
constexpr std::int64_t kPublishEvery = 4096;  // files between two updates of the progress
// When the process has no descriptor left, a worker waits for one this long at most
// (other workers give theirs back after every directory).
constexpr int kHandleWaits = 2000;
constexpr auto kHandleWait = std::chrono::milliseconds(1);

// A directory to read: its joined path, the volume of the directory it was found in,
// and whether it is an entry point (the top, a mount point or a link's target).
struct Task {
  std::string path;
  std::uint64_t parent_volume;
  bool entry;
};

// A directory that could not be read, with the key that orders the report's list.
struct BadDir {
  std::uint64_t point;  // the entry point it lies under, in walking order
  std::string path;
  int error;
  bool operator<(const BadDir& o) const {
    return point != o.point ? point < o.point : path < o.path;
  }
};

// What every worker shares.
struct Shared {
  ScanState* state;
  const WalkParams* params;
  const ScanHooks* hooks;
  const DirTop* top;
  std::size_t top_len;  // paths relative to the top begin after top_len + 1 bytes
  std::uint64_t top_volume;
  DirClaims claims;
  OldestList oldest;
  std::mutex mu;  // the stack and the counters below
  std::condition_variable cv;
  std::vector<Task> tasks;
  int active = 0;  // workers that hold a task
  bool quit = false;
  std::mutex points_mu;              // the two sets of entry points
  std::set<std::string> this_round;  // mount points met, still to walk
  std::set<std::string> next_round;  // links to directories met
  std::uint64_t point = 0;           // entry points walked so far (set between them)
  std::mutex bad_mu;                 // the directories that could not be read:
  std::int64_t bad_count = 0;        //  how many,
  std::vector<BadDir> bad;           //  the first kUnreadableShown in the walk's order
};

struct Worker {
  Shared* sh = nullptr;
  DirReader* reader = nullptr;
  bool coordinator = false;  // the calling thread: it stops when its entry point is done
  std::uint64_t bcount[kBucketCount] = {};
  std::int64_t bbytes[kBucketCount] = {};
  std::string path;          // joined path of the directory being read
  std::string subs;          // its subdirectories' names, each followed by a NUL
  std::string rel;           // scratch: an entry's path below the top
  std::vector<Task> handed;  // scratch: the tasks one directory hands out
  std::vector<OldestCandidate> batch;
  std::size_t nbatch = 0;
  std::size_t batch_size = kSmallBatch;
  // With summaries: the parts of the top met, by the name of the top's entry they lie
  // under ("" for the top's own files), and the one of the directory being read.
  std::unordered_map<std::string, DirSummary> parts;
  DirSummary* part = nullptr;
  std::int64_t dir_files = 0;  // counted since progress last heard of it
  std::int64_t dir_bytes = 0;
  MapCounts own;  // with a map sink: the own files of the directory being read
};

// Adds what was counted since the last time to the counters that progress reads.
void publish(Worker& w) {
  ScanState& s = *w.sh->state;
  s.seen_files.fetch_add(w.dir_files, std::memory_order_relaxed);
  s.seen_bytes.fetch_add(w.dir_bytes, std::memory_order_relaxed);
  w.dir_files = 0;
  w.dir_bytes = 0;
}

void flush_batch(Worker& w) {
  if (w.nbatch == 0) return;
  oldest_add(w.sh->oldest, w.batch.data(), w.nbatch);
  w.nbatch = 0;
}

// The summary of the part of the top that the directory being read lies in.
DirSummary* part_of(Worker& w) {
  const std::size_t top_len = w.sh->top_len;
  std::string key;
  if (w.path.size() > top_len) {
    const std::size_t end = w.path.find('/', top_len + 1);
    key.assign(w.path, top_len + 1,
               end == std::string::npos ? std::string::npos : end - top_len - 1);
  }
  auto it = w.parts.try_emplace(std::move(key), DirSummary{std::string(), -1, 0, 0, 0, 0}).first;
  return &it->second;
}

void summarize_file(Worker& w, std::int32_t age, int bucket, std::int64_t size) {
  if (!w.part) w.part = part_of(w);
  DirSummary& d = *w.part;
  if (d.newest_days < 0 || age < d.newest_days) d.newest_days = age;
  ++d.files;
  d.bytes = add_saturated(d.bytes, size);
  if (bucket >= bucket_of_days(90)) d.bytes_over_90 = add_saturated(d.bytes_over_90, size);
  if (bucket >= bucket_of_days(365)) d.bytes_over_365 = add_saturated(d.bytes_over_365, size);
}

// Counts one regular file into its bucket, and offers it to the oldest-files list
// when it is large enough and could get in.
void count_file(Worker& w, const DirItem& item) {
  const ScanState& s = *w.sh->state;
  const WalkParams& p = *w.sh->params;
  const std::int32_t days = age_in_days(s.now_t, item.mtime);
  const int b = bucket_of_days(days);
  ++w.bcount[b];
  w.bbytes[b] = add_saturated(w.bbytes[b], item.size);
  w.dir_bytes = add_saturated(w.dir_bytes, item.size);
  if (++w.dir_files == kPublishEvery) publish(w);
  const std::int32_t age = days < 0 ? 0 : days;
  if (p.summarize_dirs) summarize_file(w, age, b, item.size);
  if (p.map_sink) map_counts_add(w.own, b, age, item.size);
  if (item.size < p.minsize) return;
  if (!oldest_may_enter(w.sh->oldest, oldest_key(age, item.size))) return;
  if (w.nbatch == w.batch.size()) w.batch.resize(w.batch_size);
  OldestCandidate& c = w.batch[w.nbatch++];
  c.age_days = age;
  c.size = item.size;
  c.path.assign(w.path);
  c.path += '/';
  c.path.append(item.name, item.name_len);
  if (w.nbatch == w.batch_size) flush_batch(w);
}

// Takes the next directory to read. false: the coordinator's entry point is done (for
// the coordinator), or the walk is over (for the others).
bool take_task(Worker& w, Task* t) {
  Shared& sh = *w.sh;
  std::unique_lock<std::mutex> lock(sh.mu);
  while (sh.tasks.empty()) {
    if (w.coordinator ? sh.active == 0 : sh.quit) return false;
    sh.cv.wait(lock);
  }
  *t = std::move(sh.tasks.back());
  sh.tasks.pop_back();
  ++sh.active;
  return true;
}

void finish_task(Shared& sh) {
  std::lock_guard<std::mutex> lock(sh.mu);
  --sh.active;
  if (sh.active == 0 && sh.tasks.empty()) sh.cv.notify_all();
}

void push_tasks(Shared& sh, std::vector<Task>& tasks) {
  if (tasks.empty()) return;
  std::lock_guard<std::mutex> lock(sh.mu);
  for (Task& t : tasks) sh.tasks.push_back(std::move(t));
  if (tasks.size() > 1)
    sh.cv.notify_all();
  else
    sh.cv.notify_one();
  tasks.clear();
}

// Puts every subdirectory of the directory just read but the first on the stack.
void hand_out(Worker& w, std::uint64_t volume) {
  const char* name = w.subs.data();
  const char* end = name + w.subs.size();
  name += std::char_traits<char>::length(name) + 1;  // the first one stays here
  for (; name < end; name += std::char_traits<char>::length(name) + 1) {
    w.handed.push_back(Task{w.path, volume, false});
    w.handed.back().path += '/';
    w.handed.back().path += name;
  }
  push_tasks(*w.sh, w.handed);
}

void add_point(Shared& sh, std::set<std::string> Shared::*which, const std::string& path) {
  std::lock_guard<std::mutex> lock(sh.points_mu);
  (sh.*which).insert(path);
}

// Notes that directory `path` could not be read, keeping only the first few. One
// that is gone was removed while the walk ran: it is no longer part of the tree.
void note_unreadable(Shared& sh, const std::string& path, int error) {
  if (dir_error_missing(error)) return;
  std::lock_guard<std::mutex> lock(sh.bad_mu);
  sh.bad_count = add_saturated(sh.bad_count, 1);
  BadDir d{sh.point, path, error};
  if (sh.bad.size() == kUnreadableShown && !(d < sh.bad.back())) return;
  sh.bad.insert(std::upper_bound(sh.bad.begin(), sh.bad.end(), d), std::move(d));
  if (sh.bad.size() > kUnreadableShown) sh.bad.pop_back();
}

// Whether --exclude leaves the entry out.
bool left_out(Worker& w, const DirItem& item) {
  const ExcludeList& ex = w.sh->params->exclude;
  if (exclude_empty(ex)) return false;
  const std::string_view name(item.name, item.name_len);
  w.rel.clear();
  if (!ex.paths.empty()) {
    if (w.path.size() > w.sh->top_len) w.rel.assign(w.path, w.sh->top_len + 1).push_back('/');
    w.rel.append(name);
  }
  return excluded(ex, name, w.rel);
}

// Opens the directory at joined path `path`, waiting for a descriptor while the
// process has none.
DirOpenStatus open_path(Worker& w, const std::string& path, DirInfo* info) {
  const Shared& sh = *w.sh;
  const std::size_t rel_len = path.size() > sh.top_len ? path.size() - sh.top_len - 1 : 0;
  const char* rel = path.data() + (rel_len ? sh.top_len + 1 : path.size());
  DirOpenStatus st = dir_reader_open(w.reader, sh.top, rel, rel_len, info);
  for (int i = 0; st == kDirNoHandles && i < kHandleWaits; ++i) {
    std::this_thread::sleep_for(kHandleWait);
    st = dir_reader_open(w.reader, sh.top, rel, rel_len, info);
  }
  return st;
}

// Reads the directory of task `t` and then, one level at a time, its first
// subdirectory, until a directory has none, cannot be read, was read already or is
// an entry point of its own.
void run_task(Worker& w, Task& t) {
  Shared& sh = *w.sh;
  w.path.swap(t.path);
  if (sh.state->stop.load(std::memory_order_relaxed)) return;
  DirInfo info;
  DirOpenStatus st = open_path(w, w.path, &info);
  std::uint64_t parent_volume = t.parent_volume;
  bool entry = t.entry;
  while (st == kDirOpened) {
    if (sh.state->stop.load(std::memory_order_relaxed)) return;
    if (sh.params->one_file_system && info.id.volume != sh.top_volume) return;
    if (!entry && (info.mount_root || info.id.volume != parent_volume)) {
      add_point(sh, &Shared::this_round, w.path);
      return;
    }
    if (!sh.claims.claim(info.id)) return;
    if (sh.hooks->on_dir_read) sh.hooks->on_dir_read(w.path, info.id.volume, info.id.index);
    w.subs.clear();
    w.part = nullptr;
    DirItem item;
    while (dir_reader_next(w.reader, &item)) {
      if (left_out(w, item)) continue;
      if (item.kind == kDirEntryFile) {
        count_file(w, item);
      } else if (item.link) {
        add_point(sh, &Shared::next_round, w.path + '/' + item.name);
      } else {
        w.subs.append(item.name, item.name_len + 1);
      }
    }
    if (const int error = dir_reader_error(w.reader)) note_unreadable(sh, w.path, error);
    if (sh.params->map_sink) map_sink_add(*sh.params->map_sink, w.path, w.own);
    flush_batch(w);
    publish(w);
    if (w.subs.empty()) return;
    const std::uint64_t volume = info.id.volume;
    hand_out(w, volume);
    const char* first = w.subs.c_str();
    w.path += '/';
    w.path += first;
    st = dir_reader_open_child(w.reader, first, &info);
    // NOTE: the child needs a second descriptor while the parent is open; without
    // one, it is opened by its path once the parent is closed.
    if (st == kDirNoHandles) st = open_path(w, w.path, &info);
    parent_volume = volume;
    entry = false;
  }
  note_unreadable(sh, w.path, dir_reader_error(w.reader));
}

void run_worker(Worker& w) {
  Task t;
  while (take_task(w, &t)) {
    // NOTE: the strings and vectors of a worker throw when memory runs out; the
    // directory is then left half read, like one that cannot be read.
    try {
      run_task(w, t);
      flush_batch(w);
    } catch (const std::bad_alloc&) {
      w.nbatch = 0;
      w.own = MapCounts{};
    }
    dir_reader_close(w.reader);
    finish_task(*w.sh);
  }
}

// Walks the entry points of one round after another, smallest path first; the
// workers after the first wait on the stack meanwhile.
void walk_points(Shared& sh, Worker& coordinator) {
  for (;;) {
    std::string point;
    {
      std::lock_guard<std::mutex> lock(sh.points_mu);
      if (sh.this_round.empty()) {
        if (sh.next_round.empty()) return;
        sh.this_round.swap(sh.next_round);
      }
      point = *sh.this_round.begin();
      sh.this_round.erase(sh.this_round.begin());
    }
    {
      std::lock_guard<std::mutex> lock(sh.mu);
      ++sh.point;
      sh.tasks.push_back(Task{std::move(point), 0, true});
    }
    run_worker(coordinator);
  }
}

int worker_count(const ScanHooks& hooks) {
  const int wanted = hooks.workers > 0 ? hooks.workers : kWorkersPerCpu * platform_usable_cpus();
  return std::max(1, std::min({wanted, kMaxWorkers, dir_reader_limit()}));
}

// Starts the workers after the first on threads of their own, walks with the first on
// this one, then stops and waits for all. Fewer threads run when the system refuses
// more.
void run_all(Shared& sh, std::vector<Worker>& ws) {
  std::vector<std::thread> threads;
  try {
    threads.reserve(ws.size());
    for (std::size_t i = 1; i < ws.size(); ++i) threads.emplace_back(run_worker, std::ref(ws[i]));
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  try {
    walk_points(sh, ws[0]);
  } catch (const std::bad_alloc&) {
  }
  {
    std::lock_guard<std::mutex> lock(sh.mu);
    sh.quit = true;
  }
  sh.cv.notify_all();
  for (std::thread& th : threads) th.join();
}

// The workers' summaries, part by part, into the state's list, in its order.
void merge_parts(ScanState& s, std::vector<Worker>& ws, const std::string& top) {
  std::unordered_map<std::string, DirSummary> all;
  for (Worker& w : ws) {
    for (auto& kv : w.parts) {
      auto it = all.try_emplace(kv.first, kv.second);
      if (!it.second) dir_summary_add(it.first->second, kv.second);
    }
    w.parts.clear();
  }
  for (auto& kv : all) {
    kv.second.path = kv.first.empty() ? top : top + '/' + kv.first;
    s.by_dir.push_back(std::move(kv.second));
  }
  dir_summaries_sort(s.by_dir);
}

// The directories that could not be read, with their reasons, into the state.
void keep_unreadable(ScanState& s, std::int64_t count, const std::vector<BadDir>& bad) {
  s.unreadable_count = add_saturated(s.unreadable_count, count);
  for (const BadDir& d : bad) {
    if (s.unreadable.size() == kUnreadableShown) break;
    s.unreadable.push_back(UnreadableDir{d.path, dir_error_text(d.error)});
  }
}

// Adds the workers' counts to the buckets, held at the limits of their types.
void merge_counts(ScanState& s, const std::vector<Worker>& ws) {
  for (const Worker& w : ws) {
    for (int b = 0; b < kBucketCount; ++b) {
      s.bcount[b] = add_count_saturated(
          s.bcount[b], static_cast<std::int64_t>(std::min<std::uint64_t>(
                           w.bcount[b], std::numeric_limits<std::int64_t>::max())));
      s.bbytes[b] = add_saturated(s.bbytes[b], w.bbytes[b]);
    }
  }
}

}  // namespace

void walk(const char* path, const WalkParams& params) {
  ScanState& s = scan_state();
  const ScanHooks& hooks = scan_hooks();
  s.minsize = params.minsize;
  s.has_by_dir = params.summarize_dirs;
  DirInfo top_info;
  int error = 0;
  DirTop* top = dir_top_open(path, !params.no_follow, &top_info, &error);
  if (!top) {
    // A top left alone on purpose (a link, with --no-follow) is no failure.
    try {
      if (error != 0) keep_unreadable(s, 1, {BadDir{0, path, error}});
    } catch (const std::bad_alloc&) {
    }
    return;
  }
  Shared sh;
  sh.state = &s;
  sh.params = &params;
  sh.hooks = &hooks;
  sh.top = top;
  sh.top_len = std::char_traits<char>::length(path);
  sh.top_volume = top_info.id.volume;
  oldest_open(sh.oldest, s, params.keep, hooks.realloc_fn);
  std::vector<Worker> ws;
  try {
    ws.resize(static_cast<std::size_t>(worker_count(hooks)));
    for (std::size_t i = 0; i < ws.size(); ++i) {
      ws[i].sh = &sh;
      ws[i].batch_size = sh.oldest.keep > kLargeBatch ? kLargeBatch : kSmallBatch;
      ws[i].reader = dir_reader_create();
      if (!ws[i].reader) {
        ws.resize(i);
        break;
      }
    }
    if (!ws.empty()) {
      ws[0].coordinator = true;
      sh.this_round.insert(path);
      run_all(sh, ws);
    }
  } catch (const std::bad_alloc&) {
  }
  merge_counts(s, ws);
  if (params.summarize_dirs) {
    try {
      merge_parts(s, ws, path);
    } catch (const std::bad_alloc&) {
      s.by_dir.clear();
    }
  }
  try {
    keep_unreadable(s, sh.bad_count, sh.bad);
  } catch (const std::bad_alloc&) {
  }
  for (Worker& w : ws) dir_reader_free(w.reader);
  oldest_close(sh.oldest);
  dir_top_close(top);
}
