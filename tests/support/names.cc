// The names table and the UTF-8 listing of tests/support/names.h, over std::filesystem
// with UTF-8 paths (u8path), which takes the wide API on Windows.
#include "support/names.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace testsupport {

namespace fs = std::filesystem;

const ScriptName kScriptNames[4] = {
    {"latin",
     "M\xC3\xBCller-Gr\xC3\xBC\xC3\x9F"
     "e-\xC3\xA9"},
    {"cyrillic", "\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE"},
    {"cjk", "\xE8\xB3\x87\xE6\x96\x99-\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
    {"astral", "smile-\xF0\x9F\x98\x80-\xF0\xA0\x80\x80"},
};

std::vector<std::string> dir_names(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(fs::u8path(dir), ec), end; !ec && it != end; it.increment(ec))
    out.push_back(it->path().filename().u8string());
  std::sort(out.begin(), out.end());
  return out;
}

bool file_size_of(const std::string& path, long long& size) {
  std::error_code ec;
  const fs::path p = fs::u8path(path);
  if (!fs::is_regular_file(p, ec)) return false;
  size = static_cast<long long>(fs::file_size(p, ec));
  return !ec;
}

}  // namespace testsupport
