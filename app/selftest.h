// The built-in self-test, the example data, and the private temporary trees both
// are made in (selftest.cc).
#pragma once

#include <string>

#include "app/result.h"

// Built-in check on a temporary tree: PASS with rc 0, or FAIL lines with rc 1.
Result selftest_result();
// The report of a generated example tree, paths shown under "example", plus a
// summary line last.
Result mock_result();
// Makes a fresh private directory from `tmpl`, whose last six characters are "XXXXXX";
// on success `tmpl` names it. On failure errno is EEXIST (or EINVAL for a bad template).
bool make_temp_dir(std::string& tmpl);
