// The expected texts that several suites compare output with, one file each under
// tests/golden/ (the end-to-end suites read the same files): a change of text is one
// file's diff.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// The whole of tests/golden/<name>, byte for byte. A missing or unreadable file fails
// the calling test and gives "".
std::string golden_text(const std::string& name);

// The same file as lines without their ends (the form Result::out holds).
std::vector<std::string> golden_lines(const std::string& name);

}  // namespace testsupport
