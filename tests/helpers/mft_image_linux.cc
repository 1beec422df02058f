// Test helper: writes a tree description into an NTFS image that mkntfs made, through
// libntfs-3g (no mount). One command a line on standard input, fields split by tabs,
// paths relative to the volume's root with '/':
//   D path                 a directory
//   F path size mtime      a file of `size` bytes (sparse past its first cluster),
//                          last written at `mtime` (seconds since 1970)
//   L path existing        another name (a hard link) for the file `existing`
//   S path target          a symbolic link (a file with a symlink reparse point)
//   J path target          a junction (a directory with a mount-point reparse point);
//                          an existing directory becomes one, keeping its entries
//   A path stream size     a named stream on `path`
//   X path                 deletes the file `path`
//   T path mtime           sets only $STANDARD_INFORMATION's times; the names keep theirs
// Usage: mft_image_linux IMAGE < description. Status 0, or 1 with the failing line.
// NOTE: the library's headers expect the system headers they use to come first (their
// own configuration is not installed).
// clang-format off
#include <sys/stat.h>
#include <sys/time.h>
#include <stdarg.h>
#include <time.h>
extern "C" {
#include <ntfs-3g/types.h>
#include <ntfs-3g/attrib.h>
#include <ntfs-3g/dir.h>
#include <ntfs-3g/inode.h>
#include <ntfs-3g/reparse.h>
#include <ntfs-3g/volume.h>
}
// clang-format on

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t kEpochTicks = 116444736000000000LL;  // 1601 to 1970 in 100 ns
constexpr std::uint32_t kTagSymlink = 0xA000000C;
constexpr std::uint32_t kTagMountPoint = 0xA0000003;

ntfs_volume* g_vol = nullptr;
std::map<std::string, std::uint64_t> g_records = {{"", FILE_root}};

std::vector<ntfschar> utf16(const std::string& s) {
  std::vector<ntfschar> out;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::uint32_t cp;
    int n;
    if (c < 0x80) {
      cp = c;
      n = 1;
    } else if (c < 0xE0) {
      cp = c & 0x1F;
      n = 2;
    } else if (c < 0xF0) {
      cp = c & 0x0F;
      n = 3;
    } else {
      cp = c & 0x07;
      n = 4;
    }
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = cp << 6 | (s[i + k] & 0x3F);
    i += n;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(cpu_to_le16(static_cast<std::uint16_t>(0xD800 + (cp >> 10))));
      out.push_back(cpu_to_le16(static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF))));
    } else {
      out.push_back(cpu_to_le16(static_cast<std::uint16_t>(cp)));
    }
  }
  return out;
}

std::string parent_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::string leaf_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

ntfs_inode* open_path(const std::string& path) {
  auto it = g_records.find(path);
  if (it == g_records.end()) return nullptr;
  return ntfs_inode_open(g_vol, it->second);
}

ntfs_inode* create(const std::string& path, mode_t type) {
  ntfs_inode* dir = open_path(parent_of(path));
  if (!dir) return nullptr;
  std::vector<ntfschar> name = utf16(leaf_of(path));
  ntfs_inode* ni =
      ntfs_create(dir, const_cpu_to_le32(0), name.data(), static_cast<u8>(name.size()), type);
  ntfs_inode_close(dir);
  if (ni) g_records[path] = ni->mft_no;
  return ni;
}

void set_times(ntfs_inode* ni, std::int64_t mtime, bool names_too) {
  const ntfs_time t = cpu_to_sle64(mtime * 10000000 + kEpochTicks);
  ni->creation_time = t;
  ni->last_data_change_time = t;
  ni->last_mft_change_time = t;
  ni->last_access_time = t;
  NInoSetDirty(ni);
  if (names_too) NInoFileNameSetDirty(ni);
}

bool set_size(ntfs_inode* ni, const ntfschar* stream, int stream_len, std::int64_t size) {
  if (stream_len && ntfs_attr_add(ni, AT_DATA, const_cast<ntfschar*>(stream),
                                  static_cast<u8>(stream_len), nullptr, 0) != 0)
    return false;
  ntfs_attr* na = ntfs_attr_open(ni, AT_DATA, const_cast<ntfschar*>(stream), stream_len);
  if (!na) return false;
  // The first bytes are written, the rest is left a hole.
  std::vector<char> head(static_cast<std::size_t>(size < 4096 ? size : 4096), 'x');
  bool ok = head.empty() || ntfs_attr_pwrite(na, 0, static_cast<s64>(head.size()), head.data()) ==
                                static_cast<s64>(head.size());
  if (ok && size > static_cast<std::int64_t>(head.size())) ok = ntfs_attr_truncate(na, size) == 0;
  ntfs_attr_close(na);
  return ok;
}

bool set_reparse(ntfs_inode* ni, std::uint32_t tag, const std::string& target) {
  std::vector<ntfschar> t = utf16(target);
  const std::size_t bytes = t.size() * 2;
  // REPARSE_DATA_BUFFER: tag, data length, reserved; then substitute and print name
  // offsets and lengths (and, for a symbolic link, flags), then both names.
  std::vector<char> v(8 + 8 + (tag == kTagSymlink ? 4 : 0) + 2 * bytes + 4, 0);
  const std::size_t head = 8 + (tag == kTagSymlink ? 12 : 8);
  const std::uint16_t data_len = static_cast<std::uint16_t>(v.size() - 8);
  std::memcpy(&v[0], &tag, 4);
  std::memcpy(&v[4], &data_len, 2);
  const std::uint16_t sub_len = static_cast<std::uint16_t>(bytes);
  const std::uint16_t print_off = static_cast<std::uint16_t>(bytes + 2);
  std::memcpy(&v[10], &sub_len, 2);
  std::memcpy(&v[12], &print_off, 2);
  std::memcpy(&v[14], &sub_len, 2);
  std::memcpy(&v[head], t.data(), bytes);
  std::memcpy(&v[head + bytes + 2], t.data(), bytes);
  v.resize(head + 2 * bytes + 4);
  return ntfs_set_ntfs_reparse_data(ni, v.data(), v.size(), 0) == 0;
}

bool run(const std::vector<std::string>& f) {
  const std::string& op = f[0];
  if (f.size() < 2) return false;
  const std::string& path = f[1];
  if (op == "D" || op == "J") {
    ntfs_inode* ni = op == "J" && g_records.count(path) ? open_path(path) : create(path, S_IFDIR);
    if (!ni) return false;
    const bool ok = op == "D" || (f.size() > 2 && set_reparse(ni, kTagMountPoint, f[2]));
    return ntfs_inode_close(ni) == 0 && ok;
  }
  if ((op == "F" && f.size() == 4) || (op == "S" && f.size() == 3)) {
    ntfs_inode* ni = create(path, S_IFREG);
    if (!ni) return false;
    bool ok = true;
    if (op == "F") {
      ok = set_size(ni, AT_UNNAMED, 0, std::atoll(f[2].c_str()));
      set_times(ni, std::atoll(f[3].c_str()), true);
    } else {
      ok = set_reparse(ni, kTagSymlink, f[2]);
    }
    return ntfs_inode_close(ni) == 0 && ok;
  }
  if (op == "L" && f.size() == 3) {
    ntfs_inode* ni = open_path(f[2]);
    ntfs_inode* dir = open_path(parent_of(path));
    std::vector<ntfschar> name = utf16(leaf_of(path));
    const bool ok = ni && dir && ntfs_link(ni, dir, name.data(), static_cast<u8>(name.size())) == 0;
    if (dir) ntfs_inode_close(dir);
    if (ni) ntfs_inode_close(ni);
    if (ok) g_records[path] = g_records[f[2]];
    return ok;
  }
  if (op == "A" && f.size() == 4) {
    ntfs_inode* ni = open_path(path);
    if (!ni) return false;
    std::vector<ntfschar> name = utf16(f[2]);
    const bool ok =
        set_size(ni, name.data(), static_cast<int>(name.size()), std::atoll(f[3].c_str()));
    return ntfs_inode_close(ni) == 0 && ok;
  }
  if (op == "T" && f.size() == 3) {
    ntfs_inode* ni = open_path(path);
    if (!ni) return false;
    set_times(ni, std::atoll(f[2].c_str()), false);
    return ntfs_inode_close(ni) == 0;
  }
  if (op == "X") {
    ntfs_inode* ni = open_path(path);
    ntfs_inode* dir = open_path(parent_of(path));
    if (!ni || !dir) return false;
    std::vector<ntfschar> name = utf16(leaf_of(path));
    // NOTE: ntfs_delete closes both inodes, whatever it returns.
    const bool ok =
        ntfs_delete(g_vol, nullptr, ni, dir, name.data(), static_cast<u8>(name.size())) == 0;
    g_records.erase(path);
    return ok;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mft_image_linux IMAGE < description\n");
    return 2;
  }
  g_vol = ntfs_mount(argv[1], NTFS_MNT_NONE);
  if (!g_vol) {
    std::fprintf(stderr, "mft_image_linux: cannot open %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  std::string line;
  int rc = 0;
  while (rc == 0 && std::getline(std::cin, line)) {
    if (line.empty()) continue;
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string field; std::getline(ss, field, '\t');) f.push_back(field);
    if (!run(f)) {
      std::fprintf(stderr, "mft_image_linux: failed: %s (%s)\n", line.c_str(),
                   std::strerror(errno));
      rc = 1;
    }
  }
  if (ntfs_umount(g_vol, FALSE) != 0) rc = 1;
  return rc;
}
