// The parallel tree walk. Directories still to read wait on one shared stack; a worker
// takes one, reads it entry by entry (counting and recording its files at once), hands
// all its subdirectories but the first to the stack and goes on into that first one
// through the open parent, so a deep chain costs one open per level. Each directory
// carries the chain of identities from the top down to it: the cycle guard.
// Start reading at walk_parallel().
#include "app/walk_parallel.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "platform/dir_cursor.h"

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::uint64_t kFirstCapacity = 128;

// A directory on the way down from the top, linked to its parent's.
struct Node {
  DirId id;
  const Node* up;
};

// A directory to read: its joined path, and the chain of the directories above it.
struct Task {
  const char* path;
  std::size_t len;
  const Node* up;
};

// What every worker shares: the job, the top, and the stack of directories to read.
struct Shared {
  const WalkJob* job;
  const DirTop* top;
  std::size_t top_len;  // paths relative to the top begin after top_len + 1 bytes
  std::mutex mu;
  std::condition_variable cv;
  std::vector<Task> tasks;
  int active = 0;   // workers that hold a task
  int waiting = 0;  // workers waiting for one
};

struct Worker {
  Shared* sh = nullptr;
  WalkPart* part = nullptr;
  DirReader* reader = nullptr;
  PathArena records;         // the recorded paths (the job's allocator)
  PathArena tasks;           // task paths and chain nodes, released after the walk
  std::string path;          // joined path of the directory being read
  std::string subs;          // its subdirectories' names, each followed by a NUL
  std::vector<Task> handed;  // scratch: the tasks one directory hands out
};

// The allocator hook of the scan state is a plain function that tests replace with
// counting ones; the workers call it one at a time.
std::mutex g_alloc_mu;
void* (*g_alloc_hook)(void*, std::size_t) = nullptr;

void* locked_alloc(void* p, std::size_t n) {
  std::lock_guard<std::mutex> lock(g_alloc_mu);
  return g_alloc_hook(p, n);
}

// Whole days from `mtime` to `now`, truncated toward zero, clamped to 32 bits.
std::int32_t age_in_days(std::int64_t now, std::int64_t mtime) {
  const std::int64_t neg = mtime == std::numeric_limits<std::int64_t>::min()
                               ? std::numeric_limits<std::int64_t>::max()
                               : -mtime;
  const std::int64_t days = add_saturated(now, neg) / kSecondsPerDay;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      days, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Appends a record with a copy of the file's joined path; nothing is kept when memory
// runs out.
void record_file(Worker& w, const DirItem& item, std::int32_t days) {
  WalkPart& p = *w.part;
  if (p.nfiles == p.capfiles) {
    const std::uint64_t cap = p.capfiles == 0 ? kFirstCapacity : p.nfiles * 2;
    if (cap > std::numeric_limits<std::size_t>::max() / sizeof(FileEntry)) return;
    void* grown = locked_alloc(p.files, static_cast<std::size_t>(cap) * sizeof(FileEntry));
    if (!grown) return;
    p.files = static_cast<FileEntry*>(grown);
    p.capfiles = cap;
  }
  char* copy = path_arena_join(&w.records, w.path.data(), w.path.size(), item.name, item.name_len);
  if (!copy) return;
  p.files[p.nfiles++] = FileEntry{copy, item.size, days < 0 ? 0 : days};
}

// Counts one regular file into its bucket and records it when it is large enough.
void count_file(Worker& w, const DirItem& item) {
  const std::int32_t days = age_in_days(w.sh->job->now_t, item.mtime);
  const int b = bucket_of_days(days);
  ++w.part->bcount[b];
  w.part->bbytes[b] = add_saturated(w.part->bbytes[b], item.size);
  if (item.size >= w.sh->job->minsize) record_file(w, item, days);
}

bool on_chain(const Node* n, const DirId& id) {
  for (; n; n = n->up)
    if (n->id == id) return true;
  return false;
}

// Takes the next directory to read; false when there is none and no worker can add
// one any more.
bool take_task(Shared& sh, Task* t) {
  std::unique_lock<std::mutex> lock(sh.mu);
  while (sh.tasks.empty() && sh.active > 0) {
    ++sh.waiting;
    sh.cv.wait(lock);
    --sh.waiting;
  }
  if (sh.tasks.empty()) {
    sh.cv.notify_all();
    return false;
  }
  *t = sh.tasks.back();
  sh.tasks.pop_back();
  ++sh.active;
  return true;
}

void finish_task(Shared& sh) {
  std::lock_guard<std::mutex> lock(sh.mu);
  --sh.active;
  if (sh.active == 0 && sh.tasks.empty()) sh.cv.notify_all();
}

// Puts every subdirectory of the directory just read but the first on the stack.
void hand_out(Worker& w, const Node* node) {
  w.handed.clear();
  const char* name = w.subs.data();
  const char* end = name + w.subs.size();
  name += std::char_traits<char>::length(name) + 1;  // the first one stays here
  for (; name < end; name += std::char_traits<char>::length(name) + 1) {
    const std::size_t len = std::char_traits<char>::length(name);
    char* path = path_arena_join(&w.tasks, w.path.data(), w.path.size(), name, len);
    if (!path) continue;
    w.handed.push_back(Task{path, w.path.size() + 1 + len, node});
  }
  if (w.handed.empty()) return;
  Shared& sh = *w.sh;
  std::lock_guard<std::mutex> lock(sh.mu);
  sh.tasks.insert(sh.tasks.end(), w.handed.begin(), w.handed.end());
  if (sh.waiting > 0) {
    if (w.handed.size() > 1)
      sh.cv.notify_all();
    else
      sh.cv.notify_one();
  }
}

// Reads the directory of task `t` and then, one level at a time, its first
// subdirectory, until a directory has none (or cannot be read, or is on its own way
// down from the top).
void run_task(Worker& w, const Task& t) {
  const Shared& sh = *w.sh;
  const std::size_t rel_len = t.len > sh.top_len ? t.len - sh.top_len - 1 : 0;
  DirId id;
  bool open =
      dir_reader_open(w.reader, sh.top, t.path + (rel_len ? sh.top_len + 1 : t.len), rel_len, &id);
  w.path.assign(t.path, t.len);
  const Node* up = t.up;
  while (open && !on_chain(up, id)) {
    Node* node = static_cast<Node*>(path_arena_take(&w.tasks, sizeof(Node)));
    if (!node) return;
    *node = Node{id, up};
    w.subs.clear();
    DirItem item;
    while (dir_reader_next(w.reader, &item)) {
      if (item.kind == kDirEntryFile)
        count_file(w, item);
      else
        w.subs.append(item.name, item.name_len + 1);
    }
    if (w.subs.empty()) return;
    hand_out(w, node);
    const char* first = w.subs.c_str();
    open = dir_reader_open_child(w.reader, first, &id);
    w.path += '/';
    w.path += first;
    up = node;
  }
}

void run_worker(Worker& w) {
  Task t;
  while (take_task(*w.sh, &t)) {
    // NOTE: the strings and vectors of a worker throw when memory runs out; the
    // directory is then left half read, like one that cannot be read.
    try {
      run_task(w, t);
    } catch (const std::bad_alloc&) {
    }
    dir_reader_close(w.reader);
    finish_task(*w.sh);
  }
}

// Starts the workers after the first on threads of their own, runs the first on this
// one and waits for all. Fewer threads run when the system refuses more.
void run_all(std::vector<Worker>& ws) {
  std::vector<std::thread> threads;
  try {
    threads.reserve(ws.size());
    for (std::size_t i = 1; i < ws.size(); ++i) threads.emplace_back(run_worker, std::ref(ws[i]));
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  run_worker(ws[0]);
  for (std::thread& th : threads) th.join();
}

void walk_with(const char* path, const DirTop* top, const WalkJob& job,
               std::vector<WalkPart>& parts, std::vector<Worker>& ws) {
  Shared sh;
  sh.job = &job;
  sh.top = top;
  sh.top_len = std::char_traits<char>::length(path);
  parts.assign(static_cast<std::size_t>(std::max(job.workers, 1)), WalkPart{});
  ws.resize(parts.size());
  for (std::size_t i = 0; i < ws.size(); ++i) {
    ws[i].sh = &sh;
    ws[i].part = &parts[i];
    ws[i].records.alloc = locked_alloc;
    ws[i].tasks.alloc = std::realloc;
    ws[i].reader = dir_reader_create();
    if (!ws[i].reader) {
      ws.resize(i);
      break;
    }
  }
  if (ws.empty()) return;
  sh.tasks.push_back(Task{path, sh.top_len, nullptr});
  run_all(ws);
}

}  // namespace

void walk_parallel(const char* path, const WalkJob& job, std::vector<WalkPart>& parts) {
  DirId top_id;
  DirTop* top = dir_top_open(path, &top_id);
  if (!top) return;
  g_alloc_hook = job.alloc;
  std::vector<Worker> ws;
  try {
    walk_with(path, top, job, parts, ws);
  } catch (const std::bad_alloc&) {
  }
  for (std::size_t i = 0; i < ws.size(); ++i) {
    parts[i].blocks = ws[i].records.blocks;
    path_blocks_free(ws[i].tasks.blocks);
    dir_reader_free(ws[i].reader);
  }
  dir_top_close(top);
}
