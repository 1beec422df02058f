// Whether the file system compares names without regard to case, for matching names
// the way the system looks them up (the scan's --exclude patterns).
#pragma once

// true on Windows (NTFS and FAT look names up case-insensitively), false on POSIX
// systems, where "A" and "a" are two names.
bool platform_names_fold_case();
