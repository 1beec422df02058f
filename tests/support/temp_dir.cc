/*
 * Creates a uniquely named directory under the system's temporary folder, fills it on request and
 * deletes the whole tree on destruction. The constructor stores the location in path_, which the
 * other methods build on. Returned paths stop being valid once the object is destroyed.
 */
#include "support/temp_dir.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace testsupport {

namespace fs = std::filesystem;

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path p = base / ("tarnscan-unit-" + std::to_string(stamp) + "-" +
                         std::to_string(counter.fetch_add(1)));
    std::error_code ec;
    // create_directory returns false for a name that already exists, so an existing folder is not
    // adopted; the next attempt takes a new counter value.
    if (fs::create_directory(p, ec)) {
      path_ = p.generic_string();
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave unreadable folders behind; make them removable first.
  for (auto it = fs::recursive_directory_iterator(
           path_, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Permissions are added before increment descends, so a locked folder can be entered. Links
    // are skipped because fs::permissions follows them and would change a target outside the tree.
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::string TempDir::write_file(const std::string& rel, long long size) const {
  fs::path p = fs::path(path_) / rel;
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  std::string chunk(4096, 'x');
  while (size > 0) {
    long long n = size < 4096 ? size : 4096;
    f.write(chunk.data(), static_cast<std::streamsize>(n));
    size -= n;
  }
  return p.generic_string();
}

std::string TempDir::make_dir(const std::string& rel) const {
  fs::path p = fs::path(path_) / rel;
  std::error_code ec;
  fs::create_directories(p, ec);
  return p.generic_string();
}

}  // namespace testsupport
