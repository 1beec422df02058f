/* The floor for the scan benchmark: the least a walker can do for the same report.
 * getdents64 + fstatat relative to the open directory, six age buckets, one record
 * (path copy, size, age) per regular file, one qsort at the end; -j N walks with N
 * threads over a shared stack of directories. Build: cc -O2 -pthread floor_walker.c
 *
 * Usage: floor_walker [-j THREADS] [-n TOP] [DIR]
 * With -n 0 (or less) it records nothing: it only stats every file and counts it.
 * Links are followed like the scan does; a directory that is already an ancestor on
 * the way down is not entered again, so link loops end. Directories are opened by
 * their full path, so one whose path exceeds PATH_MAX is skipped. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <inttypes.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

enum { kBuckets = 6, kDentBuf = 64 * 1024, kMaxThreads = 256 };

static const char* const kBucketNames[kBuckets] = {"< 1 day",    "1-7 days",    "7-30 days",
                                                   "30-90 days", "90-365 days", "> 1 year"};

/* The kernel's record as getdents64 returns it. */
struct dent64 {
  uint64_t d_ino;
  int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

struct rec {
  char* path; /* malloc'd copy of the joined path */
  int64_t size;
  int32_t age_days; /* never below 0 */
};

/* One directory on the way down from the top; used to refuse entering an ancestor. */
struct anc {
  dev_t dev;
  ino_t ino;
  const struct anc* up;
};

struct job {
  char* path;
  const struct anc* anc; /* the directory itself, linked to its ancestors */
};

/* Everything one thread gathers; merged on the main thread after the join. */
struct worker {
  int64_t bcount[kBuckets];
  int64_t bbytes[kBuckets];
  struct rec* recs;
  size_t nrecs, caprecs;
  char* path; /* joined-path buffer */
  size_t pathcap;
  struct job* subs; /* subdirectories found in the current directory */
  size_t nsubs, capsubs;
  uint64_t* dents; /* getdents64 buffer, 8-byte aligned */
  pthread_t thread;
};

/* ---- shared directory stack ---- */

static pthread_mutex_t g_mu = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t g_cv = PTHREAD_COND_INITIALIZER;
static struct job* g_jobs;
static size_t g_njobs, g_capjobs;
static int g_active; /* workers inside a directory right now */
static int64_t g_now;
static int g_record = 1; /* 0: count only, with -n 0 */

static void* xrealloc(void* p, size_t n) {
  void* q = realloc(p, n);
  if (!q) {
    fputs("floor_walker: out of memory\n", stderr);
    exit(1);
  }
  return q;
}

/* Grows *buf (of *cap elements of size elem) to hold at least need elements. */
static void grow(void** buf, size_t* cap, size_t need, size_t elem) {
  if (need <= *cap) return;
  size_t c = *cap ? *cap : 128;
  while (c < need) c *= 2;
  *buf = xrealloc(*buf, c * elem);
  *cap = c;
}

static void jobs_push_locked(const struct job* js, size_t n) {
  grow((void**)&g_jobs, &g_capjobs, g_njobs + n, sizeof *g_jobs);
  if (n) memcpy(g_jobs + g_njobs, js, n * sizeof *js);
  g_njobs += n;
}

/* Takes the next directory; returns 0 when the stack is empty and nobody can add to it. */
static int jobs_pop(struct job* out) {
  pthread_mutex_lock(&g_mu);
  while (g_njobs == 0 && g_active > 0) pthread_cond_wait(&g_cv, &g_mu);
  if (g_njobs == 0) {
    pthread_cond_broadcast(&g_cv);
    pthread_mutex_unlock(&g_mu);
    return 0;
  }
  *out = g_jobs[--g_njobs];
  g_active++;
  pthread_mutex_unlock(&g_mu);
  return 1;
}

/* Hands back the subdirectories of a finished directory. */
static void jobs_finish(const struct job* subs, size_t n) {
  pthread_mutex_lock(&g_mu);
  jobs_push_locked(subs, n);
  g_active--;
  if (n > 1 || g_active == 0)
    pthread_cond_broadcast(&g_cv);
  else if (n == 1)
    pthread_cond_signal(&g_cv);
  pthread_mutex_unlock(&g_mu);
}

/* ---- the walk ---- */

static int is_ancestor(const struct anc* a, const struct stat* st) {
  for (; a; a = a->up)
    if (a->dev == st->st_dev && a->ino == st->st_ino) return 1;
  return 0;
}

static void count_file(struct worker* w, const struct stat* st, size_t pathlen) {
  int64_t size = (int64_t)st->st_size;
  int32_t days = (int32_t)((g_now - (int64_t)st->st_mtime) / 86400);
  int b = days <= 0 ? 0 : days < 7 ? 1 : days < 30 ? 2 : days < 90 ? 3 : days < 365 ? 4 : 5;
  w->bcount[b]++;
  w->bbytes[b] += size;
  if (!g_record) return;
  grow((void**)&w->recs, &w->caprecs, w->nrecs + 1, sizeof *w->recs);
  struct rec* r = &w->recs[w->nrecs++];
  r->path = xrealloc(NULL, pathlen + 1);
  memcpy(r->path, w->path, pathlen + 1);
  r->size = size;
  r->age_days = days < 0 ? 0 : days;
}

static void add_subdir(struct worker* w, const struct stat* st, const struct anc* up,
                       size_t pathlen) {
  struct anc* a = xrealloc(NULL, sizeof *a); /* lives until the process ends */
  a->dev = st->st_dev;
  a->ino = st->st_ino;
  a->up = up;
  grow((void**)&w->subs, &w->capsubs, w->nsubs + 1, sizeof *w->subs);
  struct job* j = &w->subs[w->nsubs++];
  j->path = xrealloc(NULL, pathlen + 1);
  memcpy(j->path, w->path, pathlen + 1);
  j->anc = a;
}

static void walk_dir(struct worker* w, const struct job* job) {
  w->nsubs = 0;
  int fd = open(job->path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    size_t base = strlen(job->path);
    grow((void**)&w->path, &w->pathcap, base + 258, 1);
    memcpy(w->path, job->path, base);
    w->path[base++] = '/';
    long n;
    while ((n = syscall(SYS_getdents64, fd, w->dents, kDentBuf)) > 0) {
      for (long off = 0; off < n;) {
        const struct dent64* d = (const struct dent64*)((const char*)w->dents + off);
        off += d->d_reclen;
        const char* name = d->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        struct stat st;
        if (fstatat(fd, name, &st, 0) != 0) continue;
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
        size_t len = strlen(name);
        memcpy(w->path + base, name, len + 1);
        if (S_ISREG(st.st_mode))
          count_file(w, &st, base + len);
        else if (!is_ancestor(job->anc, &st))
          add_subdir(w, &st, job->anc, base + len);
      }
    }
    close(fd);
  }
  jobs_finish(w->subs, w->nsubs);
}

static void* worker_main(void* arg) {
  struct worker* w = arg;
  w->dents = xrealloc(NULL, kDentBuf);
  struct job j;
  while (jobs_pop(&j)) {
    walk_dir(w, &j);
    free(j.path);
  }
  return NULL;
}

/* ---- merge, sort, print ---- */

static int rec_cmp(const void* pa, const void* pb) {
  const struct rec *a = pa, *b = pb;
  if (a->age_days != b->age_days) return a->age_days > b->age_days ? -1 : 1;
  if (a->size != b->size) return a->size > b->size ? -1 : 1;
  return 0;
}

static void print_report(const char* dir, const struct worker* total, long top) {
  printf("age distribution in %s (by mtime):\n", dir);
  printf("%-14s %10s %14s\n", "AGE", "FILES", "BYTES");
  int64_t nall = 0, ball = 0;
  for (int b = 0; b < kBuckets; b++) {
    printf("%-14s %10" PRId64 " %14" PRId64 "\n", kBucketNames[b], total->bcount[b],
           total->bbytes[b]);
    nall += total->bcount[b];
    ball += total->bbytes[b];
  }
  printf("%-14s %10" PRId64 " %14" PRId64 "\n\noldest files:\n", "TOTAL", nall, ball);
  printf("%8s %14s  %s\n", "AGE(days)", "SIZE", "FILE");
  for (size_t i = 0; top > 0 && i < total->nrecs && i < (size_t)top; i++) {
    const struct rec* r = &total->recs[i];
    printf("%8" PRId32 " %14" PRId64 "  ", r->age_days, r->size);
    fputs(r->path, stdout);
    putchar('\n');
  }
}

static int usage(void) {
  fputs("usage: floor_walker [-j THREADS] [-n TOP] [DIR]\n", stderr);
  return 2;
}

int main(int argc, char** argv) {
  long threads = 1, top = 10;
  int opt;
  char* end;
  while ((opt = getopt(argc, argv, "j:n:h")) != -1) {
    if (opt == 'j') {
      threads = strtol(optarg, &end, 10);
      if (*end || threads < 1 || threads > kMaxThreads) return usage();
    } else if (opt == 'n') {
      top = strtol(optarg, &end, 10);
      if (*end) return usage();
    } else {
      return usage();
    }
  }
  if (argc - optind > 1) return usage();
  const char* dir = optind < argc ? argv[optind] : ".";

  g_now = (int64_t)time(NULL);
  g_record = top > 0;
  struct stat st;
  if (stat(dir, &st) == 0 && S_ISDIR(st.st_mode)) {
    struct anc* top_anc = xrealloc(NULL, sizeof *top_anc);
    top_anc->dev = st.st_dev;
    top_anc->ino = st.st_ino;
    top_anc->up = NULL;
    struct job root = {strdup(dir), top_anc};
    jobs_push_locked(&root, 1);
  }

  struct worker* ws = calloc((size_t)threads, sizeof *ws);
  if (!ws) return 1;
  for (long i = 1; i < threads; i++)
    if (pthread_create(&ws[i].thread, NULL, worker_main, &ws[i]) != 0) {
      fputs("floor_walker: cannot start a thread\n", stderr);
      return 1;
    }
  worker_main(&ws[0]);
  for (long i = 1; i < threads; i++) pthread_join(ws[i].thread, NULL);

  /* Worker 0 becomes the total; the others' records are appended to its array. */
  struct worker* t = &ws[0];
  for (long i = 1; i < threads; i++) {
    for (int b = 0; b < kBuckets; b++) {
      t->bcount[b] += ws[i].bcount[b];
      t->bbytes[b] += ws[i].bbytes[b];
    }
    grow((void**)&t->recs, &t->caprecs, t->nrecs + ws[i].nrecs, sizeof *t->recs);
    if (ws[i].nrecs) memcpy(t->recs + t->nrecs, ws[i].recs, ws[i].nrecs * sizeof *t->recs);
    t->nrecs += ws[i].nrecs;
    free(ws[i].recs);
  }
  if (t->nrecs) qsort(t->recs, t->nrecs, sizeof *t->recs, rec_cmp);
  print_report(dir, t, top);
  return 0;
}
