// Paths and small records packed into large blocks, so that a recorded file costs no
// allocation of its own and a scan's paths are released together. One arena per
// thread; a finished arena's blocks can be handed to another owner as a list.
#pragma once

#include <cstddef>

// One block: this header, then `cap` bytes of which `used` are taken.
struct PathBlock {
  PathBlock* next;
  std::size_t used;
  std::size_t cap;
};

struct PathArena {
  PathBlock* blocks = nullptr;  // newest first
  // Allocator of the blocks (realloc semantics); they are released with std::free.
  void* (*alloc)(void*, std::size_t) = nullptr;
};

// `dir` + '/' + `name` + NUL, copied into the arena; null when memory runs out.
char* path_arena_join(PathArena* a, const char* dir, std::size_t dir_len, const char* name,
                      std::size_t name_len);
// `n` bytes aligned for any record; null when memory runs out.
void* path_arena_take(PathArena* a, std::size_t n);
// Releases every block of a list.
void path_blocks_free(PathBlock* list);
// The list `front` with the list `back` after it.
PathBlock* path_blocks_join(PathBlock* front, PathBlock* back);
