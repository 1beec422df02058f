// File-system changes the application makes: private directories and file times.
// Paths are UTF-8 with '/' or (on Windows) '\' separators. Both functions return false
// and leave errno set when they fail, so callers can report strerror(errno).
#pragma once

#include <cstdint>
#include <string>

// Creates one directory that only its owner may enter (permission bits 0700).
bool platform_dir_make_private(const char* path);

// Creates one directory with the default permissions; every error (an existing
// directory included) is ignored.
void platform_dir_make(const char* path);

// Sets the access and the modification time of `path` to `when` (seconds since
// 1970-01-01 UTC).
bool platform_file_set_times(const char* path, std::int64_t when);

// Gives the file `from` the name `to`, replacing a file that has it (not a directory).
bool platform_file_rename(const char* from, const char* to);

// Removes the file `path` (not a directory).
bool platform_file_remove(const char* path);

// Whether `path` names a directory (a link to one included).
bool platform_is_directory(const char* path);

// The folder that holds the program's temporary trees, without a trailing separator:
// "/tmp" on POSIX; on Windows the user's temporary folder (there is no /tmp there),
// with '/' separators.
std::string platform_temp_root();
