// Opening a file that has to be a regular one (the CSV log): the open never waits, as
// it would on a FIFO without a writer or on some devices, and whatever is not a regular
// file is turned away before a byte is read or written.
#pragma once

#include <cstdio>

// Opens `path` for reading (binary) or, with `append`, for appending (text mode,
// created when missing) and returns the stream in `out`. False when that fails, with
// errno set, or when `path` names something other than a regular file: `not_regular`
// is then true (a directory keeps its own errno, EISDIR or EACCES, and leaves it false).
bool platform_file_open_regular(const char* path, bool append, std::FILE*& out, bool& not_regular);
