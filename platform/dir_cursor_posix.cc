// DirTop and DirReader over openat, getdents64 and statx. The top stays open for the
// whole walk and every directory is opened relative to it (a path past kChunkBytes is
// opened a piece at a time), or relative to its open parent, so paths handed to the
// kernel stay far below PATH_MAX and a reader holds at most two descriptors. The type
// the listing gives spares the status call for subdirectories and for entries that
// are neither file, directory nor link; each file or link costs one statx.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/dir_cursor.h"

namespace {

constexpr std::size_t kChunkBytes = 2048;
constexpr std::size_t kDentBytes = 64 * 1024;
constexpr int kOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;
constexpr int kHandlesPerReader = 8;  // two in use, the rest left to the program

// Set once a statx call reports that the kernel has none (very old kernels, some
// sandboxes); from then on fstatat serves.
std::atomic<bool> g_no_statx{false};

bool identify(int fd, DirId* id) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  id->volume = static_cast<std::uint64_t>(st.st_dev);
  id->index = static_cast<std::uint64_t>(st.st_ino);
  return true;
}

// Size, mtime and mode of `name` in directory `dfd`, following links.
bool read_status(int dfd, const char* name, mode_t* mode, DirItem* item) {
  if (!g_no_statx.load(std::memory_order_relaxed)) {
    struct statx sx;
    if (statx(dfd, name, 0, STATX_TYPE | STATX_SIZE | STATX_MTIME, &sx) == 0) {
      if (!(sx.stx_mask & STATX_TYPE)) return false;
      *mode = sx.stx_mode;
      item->size = static_cast<std::int64_t>(sx.stx_size);
      item->mtime = static_cast<std::int64_t>(sx.stx_mtime.tv_sec);
      return true;
    }
    if (errno != ENOSYS) return false;
    g_no_statx.store(true, std::memory_order_relaxed);
  }
  struct stat st;
  if (fstatat(dfd, name, &st, 0) != 0) return false;
  *mode = st.st_mode;
  item->size = static_cast<std::int64_t>(st.st_size);
  item->mtime = static_cast<std::int64_t>(st.st_mtime);
  return true;
}

// Status of `name` in directory `dfd` into `item`. false: it cannot be read or is
// neither a regular file nor a directory.
bool status_at(int dfd, const char* name, DirItem* item) {
  mode_t mode;
  if (!read_status(dfd, name, &mode, item)) return false;
  if (S_ISREG(mode)) {
    item->kind = kDirEntryFile;
    return true;
  }
  if (S_ISDIR(mode)) {
    item->kind = kDirEntryDir;
    return true;
  }
  return false;
}

}  // namespace

struct DirTop {
  int fd;
};

struct DirReader {
  int fd = -1;
  char* dents = nullptr;  // getdents64 records, kDentBytes
  std::size_t len = 0;    // bytes of records in dents
  std::size_t pos = 0;    // next record
  std::string piece;      // scratch: one piece of a long relative path
};

namespace {

// Takes `fd` (an opened directory, or -1) as the one `r` reads.
bool take_open(DirReader* r, int fd, DirId* id) {
  if (fd < 0) return false;
  if (!identify(fd, id)) {
    close(fd);
    return false;
  }
  r->fd = fd;
  return true;
}

}  // namespace

DirTop* dir_top_open(const char* path, DirId* id) {
  const int fd = open(path, kOpenFlags);
  if (fd < 0) return nullptr;
  DirTop* top = identify(fd, id) ? new (std::nothrow) DirTop{fd} : nullptr;
  if (!top) close(fd);
  return top;
}

void dir_top_close(DirTop* top) {
  if (!top) return;
  close(top->fd);
  delete top;
}

DirReader* dir_reader_create() {
  DirReader* r = new (std::nothrow) DirReader();
  if (!r) return nullptr;
  r->dents = static_cast<char*>(std::malloc(kDentBytes));
  if (!r->dents) {
    delete r;
    return nullptr;
  }
  return r;
}

void dir_reader_free(DirReader* r) {
  if (!r) return;
  dir_reader_close(r);
  std::free(r->dents);
  delete r;
}

void dir_reader_close(DirReader* r) {
  if (r->fd >= 0) close(r->fd);
  r->fd = -1;
  r->len = 0;
  r->pos = 0;
}

bool dir_reader_open(DirReader* r, const DirTop* top, const char* rel, std::size_t rel_len,
                     DirId* id) {
  dir_reader_close(r);
  if (rel_len == 0) return take_open(r, openat(top->fd, ".", kOpenFlags), id);
  int base = top->fd;
  // NOTE: the kernel refuses paths of PATH_MAX bytes and more, so a long path is
  // walked down in pieces that end at a '/'.
  while (rel_len >= kChunkBytes) {
    std::size_t cut = kChunkBytes - 1;
    while (cut > 0 && rel[cut] != '/') --cut;
    int next = -1;
    if (cut > 0) {
      r->piece.assign(rel, cut);
      next = openat(base, r->piece.c_str(), kOpenFlags);
    }
    if (base != top->fd) close(base);
    if (next < 0) return false;
    base = next;
    rel += cut + 1;
    rel_len -= cut + 1;
  }
  r->piece.assign(rel, rel_len);
  const int fd = openat(base, r->piece.c_str(), kOpenFlags);
  if (base != top->fd) close(base);
  return take_open(r, fd, id);
}

bool dir_reader_open_child(DirReader* r, const char* name, DirId* id) {
  const int parent = r->fd;
  r->fd = -1;
  dir_reader_close(r);
  if (parent < 0) return false;
  const int fd = openat(parent, name, kOpenFlags);
  close(parent);
  return take_open(r, fd, id);
}

bool dir_reader_next(DirReader* r, DirItem* item) {
  if (r->fd < 0) return false;
  for (;;) {
    if (r->pos >= r->len) {
      const ssize_t n = getdents64(r->fd, r->dents, kDentBytes);
      if (n <= 0) return false;
      r->len = static_cast<std::size_t>(n);
      r->pos = 0;
    }
    const struct dirent64* d = reinterpret_cast<const struct dirent64*>(r->dents + r->pos);
    r->pos += d->d_reclen;
    const char* name = d->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    switch (d->d_type) {
      case DT_DIR:
        item->kind = kDirEntryDir;
        item->size = 0;
        item->mtime = 0;
        break;
      case DT_REG:
      case DT_LNK:
      case DT_UNKNOWN:
        if (!status_at(r->fd, name, item)) continue;
        break;
      default:
        continue;  // devices, pipes, sockets
    }
    item->name = name;
    item->name_len = static_cast<std::uint32_t>(std::strlen(name));
    return true;
  }
}

int dir_reader_limit() {
  struct rlimit lim;
  if (getrlimit(RLIMIT_NOFILE, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return 1 << 16;
  const rlim_t n = lim.rlim_cur / kHandlesPerReader;
  return n < 1 ? 1 : n > (1 << 16) ? (1 << 16) : static_cast<int>(n);
}
