#include "support/golden.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace testsupport {

std::string golden_text(const std::string& name) {
  // TARNSCAN_GOLDEN_DIR comes from tests/CMakeLists.txt, in the form this build's
  // programs open (a Windows drive path for the build that runs under Wine).
  const std::string path = std::string(TARNSCAN_GOLDEN_DIR) + "/" + name;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (!in || text.str().empty()) {
    ADD_FAILURE() << "cannot read the expected text " << path;
    return std::string();
  }
  return text.str();
}

std::vector<std::string> golden_lines(const std::string& name) {
  const std::string text = golden_text(name);
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

}  // namespace testsupport
