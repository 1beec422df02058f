// A fresh directory for one test, removed with everything in it when the test ends.
#pragma once

#include <string>

namespace testsupport {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + rel
  std::string sub(const std::string& rel) const { return path_ + "/" + rel; }

  // Writes `size` bytes of 'x' to rel (creating parent folders); returns the full path.
  std::string write_file(const std::string& rel, long long size) const;
  std::string make_dir(const std::string& rel) const;

 private:
  std::string path_;
};

}  // namespace testsupport
