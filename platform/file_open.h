// Opening files by their UTF-8 names (the wide API on Windows). A file that has to be a
// regular one (the CSV log) is opened without waiting, as an open would on a FIFO
// without a writer or on some devices, and whatever is not a regular file is turned
// away before a byte is read or written.
#pragma once

#include <cstdio>

// Opens `path` for reading (binary) or, with `append`, for appending (text mode,
// created when missing) and returns the stream in `out`. False when that fails, with
// errno set, or when `path` names something other than a regular file: `not_regular`
// is then true (a directory keeps its own errno, EISDIR or EACCES, and leaves it false).
bool platform_file_open_regular(const char* path, bool append, std::FILE*& out, bool& not_regular);

// Creates `path` for writing as raw bytes (no line-end translation): a new file only,
// refused with EEXIST when anything is there already (a link is not followed). The
// stream is returned in `out`; false with errno set when that fails.
bool platform_file_create_new(const char* path, std::FILE*& out);
