// DirCursor over openat, fdopendir and fstatat. The cursor keeps the path of the
// current directory relative to the top; every directory is opened relative to the
// nearest anchor (an open descriptor kept for a directory every kAnchorLevels levels,
// or when the relative path grows past kAnchorBytes), so paths handed to the kernel
// stay far below PATH_MAX and about depth/32 descriptors are open.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include "platform/dir_cursor.h"

namespace {

constexpr int kAnchorLevels = 32;
constexpr size_t kAnchorBytes = 1024;

struct Anchor {
  int fd;
  size_t offset;  // where paths relative to this anchor begin in DirCursor::path
};

struct Level {
  size_t path_len;   // length of DirCursor::path before this level was entered
  bool anchor;       // this level owns the last anchor
  int below_anchor;  // levels between the nearest anchor and this one
};

}  // namespace

struct DirCursor {
  std::string path;  // names from the top down, joined by '/'
  std::vector<Anchor> anchors;
  std::vector<Level> levels;
  int cur_fd = -1;         // descriptor of the current directory, not read yet
  bool cur_owned = false;  // cur_fd is not an anchor's (read or leave closes it)
};

namespace {

bool identify(int fd, DirId* id) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  id->volume = static_cast<std::uint64_t>(st.st_dev);
  id->index = static_cast<std::uint64_t>(st.st_ino);
  return true;
}

void drop_current(DirCursor* c) {
  if (c->cur_fd >= 0 && c->cur_owned) close(c->cur_fd);
  c->cur_fd = -1;
  c->cur_owned = false;
}

}  // namespace

DirCursor* dir_cursor_create() {
  return new (std::nothrow) DirCursor();
}

void dir_cursor_free(DirCursor* c) {
  if (!c) return;
  while (!c->levels.empty()) dir_cursor_leave(c);
  delete c;
}

bool dir_cursor_open_top(DirCursor* c, const char* path, DirId* id) {
  while (!c->levels.empty()) dir_cursor_leave(c);
  int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  if (!identify(fd, id)) {
    close(fd);
    return false;
  }
  c->path.clear();
  c->anchors.push_back({fd, 0});
  c->levels.push_back({0, true, 0});
  c->cur_fd = fd;
  c->cur_owned = false;
  return true;
}

bool dir_cursor_enter(DirCursor* c, const char* name, DirId* id) {
  if (c->levels.empty()) return false;
  const Anchor& base = c->anchors.back();
  const size_t old_len = c->path.size();
  if (old_len > 0) c->path += '/';
  c->path += name;
  const char* rel = c->path.c_str() + base.offset;
  int fd = openat(base.fd, rel, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || !identify(fd, id)) {
    if (fd >= 0) close(fd);
    c->path.resize(old_len);
    return false;
  }
  drop_current(c);  // the parent's unread stream, if any
  const int below = c->levels.back().below_anchor + 1;
  const bool anchor = below >= kAnchorLevels || c->path.size() - base.offset >= kAnchorBytes;
  if (anchor) {
    // Paths below this one start after its name and the '/' that will follow it.
    c->anchors.push_back({fd, c->path.size() + 1});
    c->levels.push_back({old_len, true, 0});
    c->cur_owned = false;
  } else {
    c->levels.push_back({old_len, false, below});
    c->cur_owned = true;
  }
  c->cur_fd = fd;
  return true;
}

bool dir_cursor_read(DirCursor* c, DirListing* out) {
  out->clear();
  if (c->cur_fd < 0) return false;
  int fd = c->cur_owned ? c->cur_fd : dup(c->cur_fd);
  c->cur_fd = -1;
  c->cur_owned = false;
  if (fd < 0) return false;
  DIR* d = fdopendir(fd);
  if (!d) {
    close(fd);
    return false;
  }
  const int dfd = dirfd(d);
  while (struct dirent* de = readdir(d)) {
    const char* name = de->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    struct stat st;
    if (fstatat(dfd, name, &st, 0) != 0) continue;
    DirEntryKind kind;
    if (S_ISREG(st.st_mode))
      kind = kDirEntryFile;
    else if (S_ISDIR(st.st_mode))
      kind = kDirEntryDir;
    else
      continue;
    const size_t len = std::strlen(name);
    DirEntry e{static_cast<std::uint32_t>(out->names.size()), static_cast<std::uint32_t>(len), kind,
               static_cast<std::int64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtime)};
    out->names.append(name, len + 1);
    out->entries.push_back(e);
  }
  closedir(d);
  return true;
}

void dir_cursor_leave(DirCursor* c) {
  if (c->levels.empty()) return;
  drop_current(c);
  const Level lv = c->levels.back();
  c->levels.pop_back();
  if (lv.anchor) {
    close(c->anchors.back().fd);
    c->anchors.pop_back();
  }
  c->path.resize(lv.path_len);
}
