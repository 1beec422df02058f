#!/usr/bin/env bash
# The age map's benchmark: its scan (bench/map_scan_bench: the walk with the map's
# per-directory sink and the tree built from it) against `tarnscan PATH --by-dir` on one
# tree, warm cache, with hyperfine (the commands alternate) and /usr/bin/time -v for the
# peak RSS; then the layout and repaint cases of bench/map_window_bench on an Xvfb of its
# own. Prints the figures and the ratios the map is held to.
#
# Usage: bench/run_map_bench.sh TREE [BUILD_DIR]
#   TREE       a tree made by bench/gen_tree.py (the large one: --files 3000000 --dirs 66000)
#   BUILD_DIR  the bench preset's build (default build/bench; built here)
# Results go to bench/out/map-*.{json,txt}.
set -euo pipefail

root_dir=$(cd "$(dirname "$0")/.." && pwd)
[[ $# -ge 1 && -d "$1" ]] || { echo "usage: $0 TREE [BUILD_DIR]" >&2; exit 2; }
tree=$(realpath -- "$1")
[[ "$tree" != *"'"* ]] || { echo "run_map_bench: the tree path may not contain a single quote" >&2; exit 2; }
build=${2:-$root_dir/build/bench}
out="$root_dir/bench/out"
mkdir -p "$out"
if [[ $# -lt 2 ]]; then
  cmake --preset bench > "$out/map-build.log"
  cmake --build "$build" -j"$(nproc)" --target tarnscan map_scan_bench map_window_bench >> "$out/map-build.log"
fi
tarnscan="$build/tarnscan"
scan="$build/bench/map_scan_bench"

echo "== load: $(cut -d' ' -f1-3 /proc/loadavg)"
hyperfine -N --warmup 2 --runs 10 --export-json "$out/map-scan.json" \
  "$tarnscan '$tree' --by-dir" "$scan '$tree'" > "$out/map-scan.txt"

peak() {  # the median of three peak RSS figures, in KiB
  for _ in 1 2 3; do
    /usr/bin/time -v "$@" 2>&1 > /dev/null | awk '/Maximum resident/ {print $6}'
  done | sort -n | sed -n 2p
}
rss_by_dir=$(peak "$tarnscan" "$tree" --by-dir)
rss_map=$(peak "$scan" "$tree")

python3 - "$out/map-scan.json" "$rss_by_dir" "$rss_map" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["results"]
by_dir, mapped = (r["median"] for r in runs)
spread = ["%.3f .. %.3f s" % (r["min"], r["max"]) for r in runs]
rss = [int(sys.argv[2]) / 1024, int(sys.argv[3]) / 1024]
print("| command | median wall | min .. max | peak RSS |")
print("|---|---:|---:|---:|")
for name, med, sp, r in zip(("tarnscan --by-dir", "the map's scan"), (by_dir, mapped), spread, rss):
    print("| %s | %.3f s | %s | %.1f MiB |" % (name, med, sp, r))
ratio = mapped / by_dir
print("map scan wall / --by-dir wall: %.3f (<= 1.15: %s)" % (ratio, "met" if ratio <= 1.15 else "MISSED"))
print("map scan peak RSS: %.1f MiB (<= 64: %s)" % (rss[1], "met" if rss[1] <= 64 else "MISSED"))
PY

# The layout and the repaint, on a display of their own.
disp=:$((90 + RANDOM % 400))
Xvfb "$disp" -screen 0 1600x1000x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null' EXIT
sleep 1
DISPLAY=$disp TARNSCAN_MAP_TREE=$tree "$build/bench/map_window_bench" \
  --benchmark_out="$out/map-window.json" --benchmark_out_format=json | tee "$out/map-window.txt"
