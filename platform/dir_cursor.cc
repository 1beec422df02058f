// DirCursor over DirTop and DirReader, on every platform: the cursor keeps the path of
// the current directory relative to the top and opens each directory it enters by that
// path, so it keeps only the top and one directory open, at any depth.
#include "platform/dir_cursor.h"

#include <new>

struct DirCursor {
  DirTop* top = nullptr;
  DirReader* cur = nullptr;       // the current directory, while it has not been read
  DirReader* spare = nullptr;     // where a child is opened before it becomes current
  bool readable = false;          // `cur` has the current directory open, unread
  std::string rel;                // path of the current directory relative to the top
  std::vector<std::size_t> lens;  // rel's length at each level, top first
};

namespace {

void close_all(DirCursor* c) {
  dir_reader_close(c->cur);
  dir_reader_close(c->spare);
  dir_top_close(c->top);
  c->top = nullptr;
  c->readable = false;
  c->rel.clear();
  c->lens.clear();
}

}  // namespace

DirCursor* dir_cursor_create() {
  DirCursor* c = new (std::nothrow) DirCursor();
  if (!c) return nullptr;
  c->cur = dir_reader_create();
  c->spare = dir_reader_create();
  if (!c->cur || !c->spare) {
    dir_cursor_free(c);
    return nullptr;
  }
  return c;
}

void dir_cursor_free(DirCursor* c) {
  if (!c) return;
  close_all(c);
  dir_reader_free(c->cur);
  dir_reader_free(c->spare);
  delete c;
}

bool dir_cursor_open_top(DirCursor* c, const char* path, DirId* id) {
  close_all(c);
  c->top = dir_top_open(path, id);
  if (!c->top) return false;
  DirId same;
  c->readable = dir_reader_open(c->cur, c->top, "", 0, &same);
  c->lens.push_back(0);
  return true;
}

bool dir_cursor_enter(DirCursor* c, const char* name, DirId* id) {
  if (c->lens.empty()) return false;
  const std::size_t old_len = c->rel.size();
  if (old_len > 0) c->rel += '/';
  c->rel += name;
  if (!dir_reader_open(c->spare, c->top, c->rel.data(), c->rel.size(), id)) {
    c->rel.resize(old_len);
    return false;
  }
  dir_reader_close(c->cur);
  DirReader* t = c->cur;
  c->cur = c->spare;
  c->spare = t;
  c->readable = true;
  c->lens.push_back(c->rel.size());
  return true;
}

bool dir_cursor_read(DirCursor* c, DirListing* out) {
  out->clear();
  if (!c->readable) return false;
  c->readable = false;
  DirItem item;
  while (dir_reader_next(c->cur, &item)) {
    out->entries.push_back(DirEntry{static_cast<std::uint32_t>(out->names.size()), item.name_len,
                                    item.kind, item.size, item.mtime});
    out->names.append(item.name, item.name_len + 1);
  }
  dir_reader_close(c->cur);
  return true;
}

void dir_cursor_leave(DirCursor* c) {
  if (c->lens.empty()) return;
  dir_reader_close(c->cur);
  c->readable = false;
  c->lens.pop_back();
  if (c->lens.empty()) {
    close_all(c);
    return;
  }
  c->rel.resize(c->lens.back());
}
