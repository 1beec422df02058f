// DirCursor over FindFirstFileW/FindNextFileW. The cursor keeps the absolute "\\?\"
// path of the current directory, so depth and length are bounded only by the file
// system; no handle stays open between calls. Identities come from
// GetFileInformationByHandle (volume serial and file index), as the C runtime's stat
// reports no inode numbers on Windows.
#include "platform/win32.h"

#include <new>

#include "platform/dir_cursor.h"

struct DirCursor {
  std::wstring path;         // "\\?\" path of the current directory
  std::vector<size_t> lens;  // path length of each level, top first
  std::wstring child;        // scratch: the path of an entry being looked at
};

namespace {

// Seconds since 1970 from a FILETIME (100 ns units since 1601), rounded down.
std::int64_t unix_from_filetime(const FILETIME& ft) {
  const std::int64_t ticks = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  std::int64_t secs = ticks / 10000000LL;
  if (ticks % 10000000LL < 0) --secs;
  return secs - 11644473600LL;
}

// Status of `path`, following links: opening a handle resolves every reparse point.
bool status_of(const std::wstring& path, BY_HANDLE_FILE_INFORMATION* info) {
  HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BOOL ok = GetFileInformationByHandle(h, info);
  CloseHandle(h);
  return ok != 0;
}

bool identify_dir(const std::wstring& path, DirId* id) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!status_of(path, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  id->volume = info.dwVolumeSerialNumber;
  id->index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

// `dir` + '\' + `name` into `out` (no doubled separator after a drive root).
void join(const std::wstring& dir, const wchar_t* name, size_t len, std::wstring& out) {
  out = dir;
  if (out.empty() || out.back() != L'\\') out += L'\\';
  out.append(name, len);
}

}  // namespace

DirCursor* dir_cursor_create() {
  return new (std::nothrow) DirCursor();
}

void dir_cursor_free(DirCursor* c) {
  delete c;
}

bool dir_cursor_open_top(DirCursor* c, const char* path, DirId* id) {
  c->lens.clear();
  c->path.clear();
  std::wstring wide;
  if (!win32_long_path(path, wide) || !identify_dir(wide, id)) return false;
  c->path = wide;
  c->lens.push_back(c->path.size());
  return true;
}

bool dir_cursor_enter(DirCursor* c, const char* name, DirId* id) {
  if (c->lens.empty()) return false;
  std::wstring wname;
  if (!win32_widen(name, std::char_traits<char>::length(name), wname)) return false;
  join(c->path, wname.data(), wname.size(), c->child);
  if (!identify_dir(c->child, id)) return false;
  c->path.swap(c->child);
  c->lens.push_back(c->path.size());
  return true;
}

bool dir_cursor_read(DirCursor* c, DirListing* out) {
  out->clear();
  if (c->lens.empty()) return false;
  join(c->path, L"*", 1, c->child);
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(c->child.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return false;
  std::string name;
  do {
    const wchar_t* w = fd.cFileName;
    if ((w[0] == L'.' && w[1] == 0) || (w[0] == L'.' && w[1] == L'.' && w[2] == 0)) continue;
    const size_t wlen = std::char_traits<wchar_t>::length(w);
    DWORD attrs = fd.dwFileAttributes;
    std::uint64_t size = (static_cast<std::uint64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
    FILETIME mtime = fd.ftLastWriteTime;
    if (attrs & FILE_ATTRIBUTE_REPARSE_POINT) {
      // NOTE: the listing describes a link itself; the walk wants its target.
      BY_HANDLE_FILE_INFORMATION info;
      join(c->path, w, wlen, c->child);
      if (!status_of(c->child, &info)) continue;  // dangling link
      attrs = info.dwFileAttributes;
      size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
      mtime = info.ftLastWriteTime;
    }
    if (attrs & FILE_ATTRIBUTE_DEVICE) continue;
    // NOTE: a name with an unpaired surrogate does not survive UTF-8 and back, so such
    // a directory is counted by name but cannot be entered.
    if (!win32_narrow(w, wlen, name)) continue;
    DirEntry e{static_cast<std::uint32_t>(out->names.size()),
               static_cast<std::uint32_t>(name.size()),
               (attrs & FILE_ATTRIBUTE_DIRECTORY) ? kDirEntryDir : kDirEntryFile,
               static_cast<std::int64_t>(size), unix_from_filetime(mtime)};
    out->names.append(name.c_str(), name.size() + 1);
    out->entries.push_back(e);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return true;
}

void dir_cursor_leave(DirCursor* c) {
  if (c->lens.empty()) return;
  c->lens.pop_back();
  c->path.resize(c->lens.empty() ? 0 : c->lens.back());
}
