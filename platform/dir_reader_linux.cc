// DirTop and DirReader over openat, getdents64 and statx (Linux). The top stays open
// for the whole walk and every directory is opened relative to it (a path past
// kChunkBytes is opened a piece at a time), or relative to its open parent, so paths
// handed to the kernel stay far below PATH_MAX and a reader holds at most two
// descriptors. When descriptors are so scarce that the top cannot keep one, it keeps
// only its path and every open starts from there. The type the listing gives spares
// the status call for subdirectories and for entries that are neither file, directory
// nor link; each file or link costs one statx.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/dir_reader.h"

namespace {

constexpr std::size_t kChunkBytes = 2048;
constexpr std::size_t kDentBytes = 32 * 1024;
constexpr int kOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;
constexpr int kHandlesPerReader = 8;  // two in use, the rest left to the program

// Set once a statx call reports that the kernel has none (very old kernels, some
// sandboxes); from then on fstat and fstatat serve.
std::atomic<bool> g_no_statx{false};

bool out_of_handles(int err) {
  return err == EMFILE || err == ENFILE;
}

DirOpenStatus failed_open() {
  return out_of_handles(errno) ? kDirNoHandles : kDirOpenFailed;
}

// What the open directory `fd` is. false, with errno set: not a directory, or its
// status is unreadable.
bool identify(int fd, DirInfo* info) {
  if (!g_no_statx.load(std::memory_order_relaxed)) {
    struct statx sx;
    if (statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_INO, &sx) == 0) {
      if (!(sx.stx_mask & STATX_TYPE) || !S_ISDIR(sx.stx_mode)) {
        errno = ENOTDIR;
        return false;
      }
      info->id.volume = static_cast<std::uint64_t>(makedev(sx.stx_dev_major, sx.stx_dev_minor));
      info->id.index = sx.stx_ino;
      info->mount_root = (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
                         (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
      return true;
    }
    if (errno != ENOSYS) return false;
    g_no_statx.store(true, std::memory_order_relaxed);
  }
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  info->id.volume = static_cast<std::uint64_t>(st.st_dev);
  info->id.index = static_cast<std::uint64_t>(st.st_ino);
  info->mount_root = false;  // the walk still sees a change of device
  return true;
}

// Size, mtime and mode of `name` in directory `dfd`; links followed unless `flags`
// holds AT_SYMLINK_NOFOLLOW.
bool read_status(int dfd, const char* name, int flags, mode_t* mode, DirItem* item) {
  if (!g_no_statx.load(std::memory_order_relaxed)) {
    struct statx sx;
    if (statx(dfd, name, flags, STATX_TYPE | STATX_SIZE | STATX_MTIME, &sx) == 0) {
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
  if (fstatat(dfd, name, &st, flags) != 0) return false;
  *mode = st.st_mode;
  item->size = static_cast<std::int64_t>(st.st_size);
  item->mtime = static_cast<std::int64_t>(st.st_mtime);
  return true;
}

// Status of `name` in directory `dfd` into `item`, following a link; `link` says
// whether the entry is one (unknown: ask). false: it cannot be read or is neither a
// regular file nor a directory.
bool status_at(int dfd, const char* name, int link, DirItem* item) {
  mode_t mode;
  if (link < 0) {
    if (!read_status(dfd, name, AT_SYMLINK_NOFOLLOW, &mode, item)) return false;
    link = S_ISLNK(mode) ? 1 : 0;
    if (link && !read_status(dfd, name, 0, &mode, item)) return false;
  } else if (!read_status(dfd, name, 0, &mode, item)) {
    return false;
  }
  item->link = link != 0;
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
  int fd;            // -1: descriptors are scarce, open from `path`
  std::string path;  // as given
  bool follow;       // links are followed
};

struct DirReader {
  int fd = -1;
  int open_flags = kOpenFlags;  // the top's: O_NOFOLLOW too when links are not followed
  bool follow = true;
  char* dents = nullptr;  // getdents64 records, kDentBytes
  std::size_t len = 0;    // bytes of records in dents
  std::size_t pos = 0;    // next record
  std::string piece;      // scratch: one piece of a long relative path
  std::string full;       // scratch: the top's path joined with a relative one
  int error = 0;          // why the last open or listing failed (errno), or 0
};

namespace {

// Takes `fd` (an opened directory, or -1 with errno set) as the one `r` reads.
DirOpenStatus take_open(DirReader* r, int fd, DirInfo* info) {
  if (fd < 0) {
    r->error = errno;
    return failed_open();
  }
  if (!identify(fd, info)) {
    r->error = errno;
    close(fd);
    return kDirOpenFailed;
  }
  r->fd = fd;
  return kDirOpened;
}

// Opens `rel` (rel_len bytes) under directory `base` (or the current one), a piece
// at a time past kChunkBytes. -1 with errno set when it cannot.
int open_under(DirReader* r, int base, const char* rel, std::size_t rel_len) {
  const int flags = r->open_flags;
  const int first = base;
  // NOTE: the kernel refuses paths of PATH_MAX bytes and more, so a long path is
  // walked down in pieces that end at a '/'.
  while (rel_len >= kChunkBytes) {
    std::size_t cut = kChunkBytes - 1;
    while (cut > 0 && rel[cut] != '/') --cut;
    int next = -1;
    if (cut > 0) {
      r->piece.assign(rel, cut);
      next = openat(base, r->piece.c_str(), flags);
    } else {
      errno = ENAMETOOLONG;
    }
    const int err = errno;
    if (base != first) close(base);
    errno = err;
    if (next < 0) return -1;
    base = next;
    rel += cut + 1;
    rel_len -= cut + 1;
  }
  r->piece.assign(rel, rel_len);
  const int fd = openat(base, r->piece.c_str(), flags);
  const int err = errno;
  if (base != first) close(base);
  errno = err;
  return fd;
}

}  // namespace

DirTop* dir_top_open(const char* path, bool follow, DirInfo* info, int* error) {
  int unused;
  if (!error) error = &unused;
  const int fd = open(path, kOpenFlags | (follow ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    // NOTE: O_NOFOLLOW refuses a link with ELOOP: a top left alone on purpose.
    *error = errno == ELOOP && !follow ? 0 : errno;
    return nullptr;
  }
  DirTop* top = nullptr;
  if (!identify(fd, info)) {
    *error = errno;
  } else {
    top = new (std::nothrow) DirTop{fd, std::string(), follow};
    if (!top) *error = ENOMEM;
  }
  if (!top) {
    close(fd);
    return nullptr;
  }
  // NOTE: descriptors are handed out lowest first, so every one below `fd` is taken;
  // when none is left above it either, a reader could open nothing while the top
  // holds one, and the top keeps its path instead.
  struct rlimit lim;
  if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY &&
      static_cast<rlim_t>(fd) + 2 >= lim.rlim_cur) {
    close(fd);
    top->fd = -1;
    try {
      top->path = path;
    } catch (const std::bad_alloc&) {
      delete top;
      *error = ENOMEM;
      return nullptr;
    }
  }
  return top;
}

void dir_top_close(DirTop* top) {
  if (!top) return;
  if (top->fd >= 0) close(top->fd);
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
  r->error = 0;
}

DirOpenStatus dir_reader_open(DirReader* r, const DirTop* top, const char* rel, std::size_t rel_len,
                              DirInfo* info) {
  dir_reader_close(r);
  r->follow = top->follow;
  r->open_flags = kOpenFlags | (top->follow ? 0 : O_NOFOLLOW);
  if (top->fd >= 0) {
    if (rel_len == 0) return take_open(r, openat(top->fd, ".", kOpenFlags), info);
    return take_open(r, open_under(r, top->fd, rel, rel_len), info);
  }
  try {
    r->full = top->path;
    if (rel_len > 0) {
      r->full += '/';
      r->full.append(rel, rel_len);
    }
  } catch (const std::bad_alloc&) {
    r->error = ENOMEM;
    return kDirOpenFailed;
  }
  return take_open(r, open_under(r, AT_FDCWD, r->full.data(), r->full.size()), info);
}

DirOpenStatus dir_reader_open_child(DirReader* r, const char* name, DirInfo* info) {
  const int parent = r->fd;
  r->fd = -1;
  dir_reader_close(r);
  if (parent < 0) {
    r->error = EBADF;
    return kDirOpenFailed;
  }
  const int fd = openat(parent, name, r->open_flags);
  const int err = errno;
  close(parent);
  errno = err;
  return take_open(r, fd, info);
}

bool dir_reader_next(DirReader* r, DirItem* item) {
  if (r->fd < 0) return false;
  for (;;) {
    if (r->pos >= r->len) {
      const ssize_t n = getdents64(r->fd, r->dents, kDentBytes);
      if (n <= 0) {
        r->error = n < 0 ? errno : 0;
        return false;
      }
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
        item->link = false;
        item->size = 0;
        item->mtime = 0;
        break;
      case DT_LNK:
        if (!r->follow) continue;
        if (!status_at(r->fd, name, 1, item)) continue;
        break;
      case DT_REG:
      case DT_UNKNOWN:
        if (!status_at(r->fd, name, d->d_type == DT_UNKNOWN ? -1 : 0, item)) continue;
        if (item->link && !r->follow) continue;
        break;
      default:
        continue;  // devices, pipes, sockets
    }
    item->name = name;
    item->name_len = static_cast<std::uint32_t>(std::strlen(name));
    return true;
  }
}

int dir_reader_error(const DirReader* r) {
  return r->error;
}

std::string dir_error_text(int error) {
  return std::strerror(error);
}

bool dir_error_missing(int error) {
  return error == ENOENT;
}

int dir_reader_limit() {
  struct rlimit lim;
  if (getrlimit(RLIMIT_NOFILE, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return 1 << 16;
  const rlim_t n = lim.rlim_cur / kHandlesPerReader;
  return n < 1 ? 1 : n > (1 << 16) ? (1 << 16) : static_cast<int>(n);
}
