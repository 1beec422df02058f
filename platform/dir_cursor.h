// Directory enumeration with file status for the tree walk. A DirTop holds the top
// directory of a walk open; a DirReader reads one directory below it at a time, entry
// by entry (status included, symbolic links followed), opened either by its path
// relative to the top (any length) or as a child of the directory it has open. A
// DirCursor is the older, listing-at-once view: it stands on one directory of a
// descent, enters a child, reads the child's entries and goes back up. Neither keeps
// more than a few directory handles open, so deep trees and long paths are fine.
#pragma once

#include <cstddef>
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

// ---- reading entry by entry ----

// One entry as a DirReader hands it out. Entries of any other kind, and entries whose
// status could not be read, are never handed out; neither are "." and "..".
struct DirItem {
  const char* name;  // UTF-8, NUL-terminated; valid until the next call on the reader
  std::uint32_t name_len;
  DirEntryKind kind;
  std::int64_t size;   // bytes (files only)
  std::int64_t mtime;  // modification time, seconds since 1970-01-01 UTC (files only)
};

struct DirTop;
struct DirReader;

// Opens directory `path` as the top of a walk and stores its identity. null: it does
// not exist, is not a directory, cannot be opened, or memory ran out.
DirTop* dir_top_open(const char* path, DirId* id);
void dir_top_close(DirTop* top);

// A reader with nothing open; null when memory runs out. Free it with
// dir_reader_free, which also closes what it has open. One reader per thread.
DirReader* dir_reader_create();
void dir_reader_free(DirReader* r);

// Opens the directory `rel` (names joined by '/', relative to `top`; empty: the top
// itself) for reading, closing what `r` had open, and stores its identity. Any length.
// false: it cannot be opened or is not a directory; `r` then has nothing open.
bool dir_reader_open(DirReader* r, const DirTop* top, const char* rel, std::size_t rel_len,
                     DirId* id);
// Opens the child directory `name` of the directory `r` has open, then closes that
// parent. false: as dir_reader_open.
bool dir_reader_open_child(DirReader* r, const char* name, DirId* id);
// The next entry of the open directory, in the order the platform enumerates them.
// false: no more entries (or nothing is open).
bool dir_reader_next(DirReader* r, DirItem* item);
void dir_reader_close(DirReader* r);
// How many readers may be open at once (each holds up to two handles while it opens a
// child), leaving most of the process's handles to the rest of the program. At least 1.
int dir_reader_limit();

// ---- the cursor: a whole listing at a time ----

// One entry of a listing.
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
