// Names from several scripts for the tests that open, create or list files by name, and
// a listing that reads names back as UTF-8 (through the wide API on Windows), so that
// a test sees exactly which name the program created.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct ScriptName {
  const char* script;
  const char* name;  // UTF-8
};

// Latin with accents, Cyrillic, CJK, and characters outside the Basic Multilingual
// Plane (a pair of UTF-16 surrogates each on Windows).
extern const ScriptName kScriptNames[4];

// The names in the directory `dir` (UTF-8), sorted; empty when it cannot be read.
std::vector<std::string> dir_names(const std::string& dir);

// Whether `path` (UTF-8) names a regular file, and its size in `size`.
bool file_size_of(const std::string& path, long long& size);

}  // namespace testsupport
