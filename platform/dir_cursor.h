// Directory enumeration with file status for the tree walk. A DirCursor stands on one
// directory of a descent from a top directory: it enters a child, reads the child's
// entries (status included, symbolic links followed) and goes back up. It never keeps
// a directory stream open across a descent, and keeps only a few directory handles
// ("anchors") open, so neither deep trees nor long paths exhaust the process limits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What makes a directory the same directory: device and inode on POSIX; volume serial
// and file index on Windows.
struct DirId {
  std::uint64_t volume;
  std::uint64_t index;
};

inline bool operator==(const DirId& a, const DirId& b) {
  return a.volume == b.volume && a.index == b.index;
}

enum DirEntryKind : std::uint8_t {
  kDirEntryFile = 1,  // a regular file (or a link to one)
  kDirEntryDir = 2,   // a directory (or a link to one)
};

// One entry of a listing. Entries of any other kind, and entries whose status could
// not be read, are left out of the listing.
struct DirEntry {
  std::uint32_t name_off;  // offset of the name in DirListing::names
  std::uint32_t name_len;
  DirEntryKind kind;
  std::int64_t size;   // bytes (files)
  std::int64_t mtime;  // modification time, seconds since 1970-01-01 UTC (files)
};

// The entries of one directory, in the order the platform enumerates them; never
// "." or "..". Names are UTF-8, each followed by a NUL in `names`.
struct DirListing {
  std::string names;
  std::vector<DirEntry> entries;

  const char* name(const DirEntry& e) const { return names.data() + e.name_off; }
  void clear() {
    names.clear();
    entries.clear();
  }
};

struct DirCursor;

// A cursor standing nowhere; null when memory runs out. Free it with dir_cursor_free,
// which also closes whatever it still holds.
DirCursor* dir_cursor_create();
void dir_cursor_free(DirCursor* c);

// Makes directory `path` the current (top) directory and stores its identity.
// false: it does not exist, is not a directory or cannot be opened.
bool dir_cursor_open_top(DirCursor* c, const char* path, DirId* id);

// Makes the child directory `name` of the current directory the current one.
// false: nothing changed (the child cannot be opened or is not a directory).
bool dir_cursor_enter(DirCursor* c, const char* name, DirId* id);

// Reads the entries of the current directory into `out` (cleared first). Call it at
// most once per directory entered. false: the directory cannot be read.
bool dir_cursor_read(DirCursor* c, DirListing* out);

// Goes back to the parent of the current directory (from the top: to nowhere).
void dir_cursor_leave(DirCursor* c);
