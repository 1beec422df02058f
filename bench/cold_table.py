"""The cold-cache table of run_scan_bench.sh: reads <out>/cold-<key>.txt (one
"seconds peak-KiB" line per run, from /usr/bin/time) and prints the medians and the
ratios tarnscan is held to."""
import os
import statistics
import sys

out = sys.argv[1]
labels = {"tarnscan": "tarnscan (all cores)", "gdu": "gdu -n -p",
          "floor64": "floor walker, 64 threads, records nothing",
          "tarnscan_json": "tarnscan --by-dir --json"}
wall = {}
print()
print("| command | median wall | min .. max | peak RSS |")
print("|---|---:|---:|---:|")
for k in ("tarnscan", "tarnscan_json", "gdu", "floor64"):
    path = os.path.join(out, "cold-%s.txt" % k)
    rows = [l.split() for l in open(path)] if os.path.exists(path) else []
    rows = [r for r in rows if len(r) == 2]
    if not rows:
        print("| %s | - | - | - |" % labels[k])
        continue
    t = [float(a) for a, _ in rows]
    m = [int(b) / 1024.0 for _, b in rows]
    wall[k] = statistics.median(t)
    print("| %s | %.2f s | %.2f .. %.2f s | %.1f MiB |" % (labels[k], wall[k], min(t), max(t),
                                                          statistics.median(m)))
print()
print("| target | ratio | bound | |")
print("|---|---:|---:|---|")
for what, num, den, bound in (
        ("tarnscan wall / floor walker wall (cold)", "tarnscan", "floor64", 1.2),
        ("tarnscan wall / gdu wall (cold)", "tarnscan", "gdu", 0.7),
        ("tarnscan --by-dir --json wall / floor walker wall (cold)", "tarnscan_json", "floor64", 1.2),
        ("tarnscan --by-dir --json wall / gdu wall (cold)", "tarnscan_json", "gdu", 0.7)):
    if num in wall and den in wall:
        v = wall[num] / wall[den]
        print("| %s | %.3f | <= %.2f | %s |" % (what, v, bound, "met" if v <= bound else "NOT met"))
    else:
        print("| %s | - | <= %.2f | n/a |" % (what, bound))
