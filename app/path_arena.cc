// The path arena: blocks of about a mebibyte, filled front to back; a request larger
// than a block gets a block of its own size. A block, once allocated, never moves, so
// the paths and records handed out stay valid until the blocks are released.
#include "app/path_arena.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// NOTE: a block this size lies above malloc's mapping threshold, so it comes straight
// from the kernel and its untouched tail costs no memory.
constexpr std::size_t kBlockBytes = (std::size_t{1} << 20) - 64;
constexpr std::size_t kAlign = alignof(std::max_align_t);
constexpr std::size_t kHeader = (sizeof(PathBlock) + kAlign - 1) / kAlign * kAlign;

char* block_data(PathBlock* b) {
  return reinterpret_cast<char*>(b) + kHeader;
}

// `n` bytes at `align` in the newest block, or in a new one.
char* take(PathArena* a, std::size_t n, std::size_t align) {
  PathBlock* b = a->blocks;
  if (b) {
    const std::size_t at = (b->used + align - 1) / align * align;
    if (at <= b->cap && b->cap - at >= n) {
      b->used = at + n;
      return block_data(b) + at;
    }
  }
  if (n > std::numeric_limits<std::size_t>::max() - kHeader - kBlockBytes) return nullptr;
  const std::size_t cap = n > kBlockBytes - kHeader ? n : kBlockBytes - kHeader;
  b = static_cast<PathBlock*>(a->alloc(nullptr, kHeader + cap));
  if (!b) return nullptr;
  b->next = a->blocks;
  b->used = n;
  b->cap = cap;
  a->blocks = b;
  return block_data(b);
}

}  // namespace

char* path_arena_join(PathArena* a, const char* dir, std::size_t dir_len, const char* name,
                      std::size_t name_len) {
  if (dir_len > std::numeric_limits<std::size_t>::max() - name_len - 2) return nullptr;
  char* p = take(a, dir_len + 1 + name_len + 1, 1);
  if (!p) return nullptr;
  std::memcpy(p, dir, dir_len);
  p[dir_len] = '/';
  std::memcpy(p + dir_len + 1, name, name_len);
  p[dir_len + 1 + name_len] = '\0';
  return p;
}

void* path_arena_take(PathArena* a, std::size_t n) {
  return take(a, n, kAlign);
}

void path_blocks_free(PathBlock* list) {
  while (list) {
    PathBlock* next = list->next;
    std::free(list);
    list = next;
  }
}

PathBlock* path_blocks_join(PathBlock* front, PathBlock* back) {
  if (!front) return back;
  PathBlock* last = front;
  while (last->next) last = last->next;
  last->next = back;
  return front;
}
