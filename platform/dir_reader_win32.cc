// DirTop and DirReader over FindFirstFileExW/FindNextFileW. Every directory is named by
// its absolute "\\?\" path, so depth and length are bounded only by the file system,
// and a reader holds one search handle at most. Identities come from
// GetFileInformationByHandle (volume serial and file index), as the C runtime's stat
// reports no inode numbers on Windows. A folder mounted elsewhere is reached through
// a reparse point, which the walk treats as a link, so no directory is a mount root.
#include "platform/win32.h"

#include <new>
#include <string>

#include "platform/dir_reader.h"

struct DirTop {
  std::wstring path;  // "\\?\" path of the top directory
  bool follow;        // reparse points that are links are followed
};

struct DirReader {
  std::wstring path;  // "\\?\" path of the open directory
  HANDLE find = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW data;
  bool have = false;   // `data` holds an entry not handed out yet
  std::wstring child;  // scratch: the path of an entry being looked at
  std::string name;    // the UTF-8 name of the last entry handed out
  bool follow = true;  // the top's
  DWORD error = 0;     // why the last open or listing failed (GetLastError), or 0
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

DirOpenStatus failed_open() {
  const DWORD err = GetLastError();
  return err == ERROR_TOO_MANY_OPEN_FILES || err == ERROR_NO_SYSTEM_RESOURCES ? kDirNoHandles
                                                                              : kDirOpenFailed;
}

// What directory `path` is. false, with the reason in GetLastError: missing, not a
// directory, or its status is unreadable.
bool identify_dir(const std::wstring& path, DirInfo* out) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!status_of(path, &info)) return false;
  if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    SetLastError(ERROR_DIRECTORY);
    return false;
  }
  out->id.volume = info.dwVolumeSerialNumber;
  out->id.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  out->mount_root = false;
  return true;
}

// A reparse point that leads elsewhere: a symbolic link, or a junction (which is also
// how a volume is mounted in a folder). Other tags (cloud placeholders, deduplicated
// files) mark the entry itself.
bool is_link_tag(DWORD tag) {
  return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT;
}

// `dir` + '\' + `name` into `out` (no doubled separator after a drive root).
void join(const std::wstring& dir, const wchar_t* name, size_t len, std::wstring& out) {
  out = dir;
  if (out.empty() || out.back() != L'\\') out += L'\\';
  out.append(name, len);
}

// Starts reading `r->path` after its identity was taken.
DirOpenStatus start_search(DirReader* r) {
  join(r->path, L"*", 1, r->child);
  // NOTE: the basic information level skips the short names and a large fetch asks
  // for bigger batches; systems before Windows 7 refuse both, and get the plain call.
  r->find = FindFirstFileExW(r->child.c_str(), FindExInfoBasic, &r->data, FindExSearchNameMatch,
                             nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (r->find == INVALID_HANDLE_VALUE && GetLastError() == ERROR_INVALID_PARAMETER)
    r->find = FindFirstFileW(r->child.c_str(), &r->data);
  if (r->find != INVALID_HANDLE_VALUE) {
    r->have = true;
    return kDirOpened;
  }
  // NOTE: the root of an empty drive has no "." entry, so finding nothing is no error.
  if (GetLastError() == ERROR_FILE_NOT_FOUND) return kDirOpened;
  r->error = GetLastError();
  return failed_open();
}

DirOpenStatus open_path(DirReader* r, DirInfo* info) {
  if (!identify_dir(r->path, info)) {
    r->error = GetLastError();
    return failed_open();
  }
  return start_search(r);
}

}  // namespace

DirTop* dir_top_open(const char* path, bool follow, DirInfo* info, int* error) {
  int unused;
  if (!error) error = &unused;
  std::wstring wide;
  if (!win32_long_path(path, wide)) {
    *error = ERROR_INVALID_NAME;
    return nullptr;
  }
  if (!identify_dir(wide, info)) {
    *error = static_cast<int>(GetLastError());
    return nullptr;
  }
  if (!follow) {
    WIN32_FIND_DATAW self;
    const HANDLE h = FindFirstFileW(wide.c_str(), &self);
    // NOTE: a drive's root has no entry of its own to describe; it is no link.
    if (h != INVALID_HANDLE_VALUE) {
      FindClose(h);
      if ((self.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && is_link_tag(self.dwReserved0)) {
        *error = 0;  // a link, left alone on purpose
        return nullptr;
      }
    }
  }
  DirTop* top = new (std::nothrow) DirTop();
  if (!top) {
    *error = ERROR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  top->path.swap(wide);
  top->follow = follow;
  return top;
}

void dir_top_close(DirTop* top) {
  delete top;
}

DirReader* dir_reader_create() {
  return new (std::nothrow) DirReader();
}

void dir_reader_free(DirReader* r) {
  if (!r) return;
  dir_reader_close(r);
  delete r;
}

void dir_reader_close(DirReader* r) {
  if (r->find != INVALID_HANDLE_VALUE) FindClose(r->find);
  r->find = INVALID_HANDLE_VALUE;
  r->have = false;
  r->error = 0;
}

DirOpenStatus dir_reader_open(DirReader* r, const DirTop* top, const char* rel, std::size_t rel_len,
                              DirInfo* info) {
  dir_reader_close(r);
  r->path = top->path;
  r->follow = top->follow;
  if (rel_len > 0) {
    std::wstring wrel;
    if (!win32_widen(rel, rel_len, wrel)) {
      r->error = ERROR_NO_UNICODE_TRANSLATION;
      return kDirOpenFailed;
    }
    for (wchar_t& ch : wrel)
      if (ch == L'/') ch = L'\\';
    join(top->path, wrel.data(), wrel.size(), r->path);
  }
  return open_path(r, info);
}

DirOpenStatus dir_reader_open_child(DirReader* r, const char* name, DirInfo* info) {
  dir_reader_close(r);
  std::wstring wname;
  if (!win32_widen(name, std::char_traits<char>::length(name), wname)) {
    r->error = ERROR_NO_UNICODE_TRANSLATION;
    return kDirOpenFailed;
  }
  join(r->path, wname.data(), wname.size(), r->child);
  r->path.swap(r->child);
  return open_path(r, info);
}

bool dir_reader_next(DirReader* r, DirItem* item) {
  while (r->have) {
    const WIN32_FIND_DATAW& fd = r->data;
    const wchar_t* w = fd.cFileName;
    const bool dots = (w[0] == L'.' && w[1] == 0) || (w[0] == L'.' && w[1] == L'.' && w[2] == 0);
    const size_t wlen = std::char_traits<wchar_t>::length(w);
    DWORD attrs = fd.dwFileAttributes;
    std::uint64_t size = (static_cast<std::uint64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
    FILETIME mtime = fd.ftLastWriteTime;
    const bool link = (attrs & FILE_ATTRIBUTE_REPARSE_POINT) && is_link_tag(fd.dwReserved0);
    bool keep = !dots && (r->follow || !link);
    // NOTE: without following, another kind of reparse point (a cloud placeholder,
    // say) is described by the listing, and opening it could fetch its contents.
    if (keep && (attrs & FILE_ATTRIBUTE_REPARSE_POINT) && r->follow) {
      // NOTE: the listing describes a link itself; the walk wants its target.
      BY_HANDLE_FILE_INFORMATION info = {};
      join(r->path, w, wlen, r->child);
      keep = status_of(r->child, &info);  // false: a dangling link, left out
      if (keep) {
        attrs = info.dwFileAttributes;
        size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        mtime = info.ftLastWriteTime;
      }
    }
    keep = keep && !(attrs & FILE_ATTRIBUTE_DEVICE);
    // NOTE: a name with an unpaired surrogate does not survive UTF-8 and back, so such
    // a directory is counted by name but cannot be entered.
    keep = keep && win32_narrow(w, wlen, r->name);
    if (keep) {
      item->name = r->name.c_str();
      item->name_len = static_cast<std::uint32_t>(r->name.size());
      item->kind = (attrs & FILE_ATTRIBUTE_DIRECTORY) ? kDirEntryDir : kDirEntryFile;
      item->link = link;
      item->size = static_cast<std::int64_t>(size);
      item->mtime = unix_from_filetime(mtime);
    }
    r->have = FindNextFileW(r->find, &r->data) != 0;
    if (!r->have && GetLastError() != ERROR_NO_MORE_FILES) r->error = GetLastError();
    if (keep) return true;
  }
  return false;
}

int dir_reader_error(const DirReader* r) {
  return static_cast<int>(r->error);
}

std::string dir_error_text(int error) {
  // NOTE: the texts of the C library's errno, so that a report reads the same on both
  // systems; the system's own texts are localised and end in a full stop.
  switch (static_cast<DWORD>(error)) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return "No such file or directory";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return "Permission denied";
    case ERROR_DIRECTORY:
      return "Not a directory";
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return "File name too long or invalid";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return "Cannot allocate memory";
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_NO_SYSTEM_RESOURCES:
      return "Too many open files";
    case ERROR_NO_UNICODE_TRANSLATION:
      return "Name is not valid Unicode";
    case ERROR_NOT_READY:
      return "Device not ready";
    case ERROR_CANT_ACCESS_FILE:
    case ERROR_CANT_RESOLVE_FILENAME:
      return "Cannot resolve the link";
    default:
      return "Windows error " + std::to_string(static_cast<unsigned long>(error));
  }
}

bool dir_error_missing(int error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

int dir_reader_limit() {
  return 1 << 16;  // a reader holds one search handle; Windows has no small limit on them
}
