// What a scan leaves out (--exclude): glob patterns matched against the name of every
// file and directory the walk meets, or, for a pattern with a '/', against its path
// below the top. Both walks (the directory reader's and any other) ask excluded() for
// each entry before they count it or enter it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The patterns of one scan, checked when they were added.
struct ExcludeList {
  std::vector<std::string> names;  // matched against an entry's name
  std::vector<std::string> paths;  // matched against its path below the top, segment by segment
  bool fold_case = false;          // ASCII letters match either case (Windows)
};

// Checks `pattern` and adds it to `list`. false when it is malformed (an unclosed
// '[', or nothing to match), with `*error` saying why. A leading '/' only anchors the
// pattern at the top, as every path pattern is.
bool exclude_add(ExcludeList& list, const std::string& pattern, std::string* error);
inline bool exclude_empty(const ExcludeList& list) {
  return list.names.empty() && list.paths.empty();
}
// Whether an entry named `name`, at `rel_path` below the top (names joined by '/',
// ending in `name`), is left out. `rel_path` is read only when there are path patterns.
bool excluded(const ExcludeList& list, std::string_view name, std::string_view rel_path);

// The same question in two halves, for a scan that meets a file before it knows the
// path of its directory (the table reader): which path patterns' last segment `name`
// matches (bit i for list.paths[i]; the first kExcludeMaskPatterns patterns only), and
// later whether one of those patterns' leading segments matches `dir_rel`, the
// directory's path below the top ("" for the top). excluded() holds exactly when
// exclude_by_name() does or exclude_dir_matches() does for the mask.
constexpr std::size_t kExcludeMaskPatterns = 64;
bool exclude_by_name(const ExcludeList& list, std::string_view name);
std::uint64_t exclude_last_mask(const ExcludeList& list, std::string_view name);
bool exclude_dir_matches(const ExcludeList& list, std::uint64_t mask, std::string_view dir_rel);

// Whether `text` matches the glob `pattern` as a whole: '*' any run of characters, '?'
// one character, "[...]" one of a set ("a-z" ranges, "[!...]" or "[^...]" outside it,
// a ']' first is one of the set); neither matches '/', which only a '/' matches. Any
// other character matches itself. Characters are UTF-8 sequences (a byte that is not
// part of one is a character of its own). With `fold_case`, A-Z and a-z match each
// other; other letters match only themselves. A malformed '[' matches itself.
bool glob_match(std::string_view pattern, std::string_view text, bool fold_case);
