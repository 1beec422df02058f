// The scan command's --mft: the scan state filled from an NTFS volume's master file
// table in one sequential pass instead of a walk of its directories.
#pragma once

#include <cstdint>
#include <string>

#include "app/result.h"
#include "app/scan.h"

// Reads the table of the volume (or image) at `path` into the scan state the way walk
// fills it for a tree with no_follow set: the same buckets, records and summaries,
// paths shown under `path`. Reads the state's now_t, and minsize, keep, summarize_dirs
// and exclude of `params` (the links and the file systems it does not look at).
// False when the volume cannot be read, with `why`; `bad` gets the number of records
// skipped as damaged.
bool mft_scan(const char* path, const WalkParams& params, std::string* why, std::uint64_t* bad);

// mft_scan for the scan command: false when the volume cannot be read, with the error
// line in `r` and rc 1; otherwise true, with a line for skipped records in `r`'s err.
bool mft_scan_command(const std::string& dir, const WalkParams& params, Result& r);
