// Directory enumeration with file status for the tree walk. A DirTop names the top
// directory of a walk; a DirReader reads one directory below it at a time, entry by
// entry (status included, symbolic links followed), opened either by its path
// relative to the top (any length) or as a child of the directory it has open. A
// reader holds at most two handles, so deep trees and long paths are fine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What makes a directory the same directory: device and inode on POSIX; volume serial
// and file index on Windows.
struct DirId {
  std::uint64_t volume;
  std::uint64_t index;
};

inline bool operator==(const DirId& a, const DirId& b) {
  return a.volume == b.volume && a.index == b.index;
}

// A directory as it was opened.
struct DirInfo {
  DirId id;
  // The root of a mount (a file system, or a folder mounted a second time elsewhere):
  // the one place where a directory can show up twice without a link leading there.
  bool mount_root;
};

enum DirEntryKind : std::uint8_t {
  kDirEntryFile = 1,  // a regular file (or a link to one)
  kDirEntryDir = 2,   // a directory (or a link to one)
};

// How an open went.
enum DirOpenStatus : std::uint8_t {
  kDirOpened = 0,
  kDirOpenFailed = 1,  // missing, not a directory, not readable, or memory ran out
  kDirNoHandles = 2,   // the process has no handle left for it; try again later
};

// One entry as a DirReader hands it out. Entries of any other kind, and entries whose
// status could not be read, are never handed out; neither are "." and "..", nor links
// when the top does not follow them.
struct DirItem {
  const char* name;  // UTF-8, NUL-terminated; valid until the next call on the reader
  std::uint32_t name_len;
  DirEntryKind kind;
  bool link;           // the entry itself is a symbolic link (Windows: a reparse point)
  std::int64_t size;   // bytes (files only)
  std::int64_t mtime;  // modification time, seconds since 1970-01-01 UTC (files only)
};

struct DirTop;
struct DirReader;

// Opens directory `path` as the top of a walk and stores what it is. With `follow`
// false, no link is followed below it, and `path` itself may not be one either.
// null: it does not exist, is not a directory, cannot be opened, or memory ran out;
// `error`, when given, then holds the reason (for dir_error_text), or 0 for a link
// that is not to be followed.
DirTop* dir_top_open(const char* path, bool follow, DirInfo* info, int* error = nullptr);
void dir_top_close(DirTop* top);

// A reader with nothing open; null when memory runs out. Free it with
// dir_reader_free, which also closes what it has open. One reader per thread.
DirReader* dir_reader_create();
void dir_reader_free(DirReader* r);

// Opens the directory `rel` (names joined by '/', relative to `top`; empty: the top
// itself) for reading, closing what `r` had open, and stores what it is. Any length.
// Anything but kDirOpened leaves `r` with nothing open.
DirOpenStatus dir_reader_open(DirReader* r, const DirTop* top, const char* rel, std::size_t rel_len,
                              DirInfo* info);
// Opens the child directory `name` of the directory `r` has open, then closes that
// parent (on every outcome).
DirOpenStatus dir_reader_open_child(DirReader* r, const char* name, DirInfo* info);
// The next entry of the open directory, in the order the platform enumerates them.
// false: no more entries (or nothing is open).
bool dir_reader_next(DirReader* r, DirItem* item);
// Why the last open of `r` failed, or why its listing ended early once dir_reader_next
// returned false: the system's error number (errno, or GetLastError on Windows); 0
// when nothing went wrong.
int dir_reader_error(const DirReader* r);
// The text of such an error number, the same on both systems for the common reasons
// ("No such file or directory", "Permission denied", "Not a directory"). Call it
// from one thread at a time.
std::string dir_error_text(int error);
// Whether such an error says that the directory is not there (any more).
bool dir_error_missing(int error);
void dir_reader_close(DirReader* r);
// How many readers may be open at once (each holds up to two handles while it opens a
// child), leaving most of the process's handles to the rest of the program. At least 1.
int dir_reader_limit();
