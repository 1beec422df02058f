// The age map window of `tarnscan --map [PATH]`: a squarified treemap of a directory,
// coloured by the age of each tile's median byte, with a title line, a legend and a
// status line; it scans on a worker thread and shows the progress meanwhile.
#pragma once

#include <string>

struct VnTheme;

// Scans `path` and shows its age map until Escape or the window manager's close
// request: 0 then; 1 when the display cannot be opened. Each zoom prints "map: DIR" on
// standard output, and the finished scan prints the report of `tarnscan PATH --by-dir`.
int map_main(const std::string& path, const VnTheme* theme);
