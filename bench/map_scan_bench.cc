// The age map's scan without its window, for the comparison with `tarnscan PATH --by-dir`
// (bench/run_map_bench.sh): the same walk with the map's per-directory sink, the tree of
// directories built from it, and the report printed as the map prints it. Usage:
//   map_scan_bench PATH
// Prints the number of directories in the tree and the time its building took on
// standard error.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>

#include "app/map_data.h"
#include "app/report.h"
#include "app/result.h"
#include "app/scan.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: map_scan_bench PATH\n");
    return 2;
  }
  const std::string top = argv[1];
  MapSink sink;
  ScanState& s = scan_state();
  s.stop.store(false);
  WalkParams params;
  params.map_sink = &sink;
  const Result report = logic_run({top, "--by-dir"}, params);
  const auto built = std::chrono::steady_clock::now();
  const MapTree tree = map_tree_build(sink, top);
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - built;
  if (!print_result(report)) report_write_error(errno);
  std::fprintf(stderr, "map_scan_bench: %zu directories, tree built in %.1f ms\n", tree.dirs.size(),
               took.count());
  return 0;
}
