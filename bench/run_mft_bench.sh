#!/usr/bin/env bash
# --mft benchmark: a tree of bench/gen_tree.py mirrored into an NTFS image (mkntfs,
# then the test image builder over libntfs-3g; files sparse past their first cluster,
# sizes and times as in the tree), then `tarnscan --mft IMAGE` against
# `tarnscan --no-follow TREE`, all cores, warm (or cold with --cold): median wall
# times, peak RSS, the rate of one sequential pass over the image's table against the
# parse rate, the ratios --mft is held to in one table, and both commands' file counts.
#
# Usage: bench/run_mft_bench.sh [--files N] [--dirs N] [--tree DIR] [--runs N]
#                               [--tarnscan BIN] [--builder BIN] [--out DIR] [--cold]
#   --files N, --dirs N  the tree (default 300000 files, 7562 directories); the
#                        targets are for --files 3000000 --dirs 66000
#   --tree DIR           where the tree is (default /tmp/tarnscan-bench-FILES); the
#                        image is DIR.ntfs beside it, both reused while the tree's
#                        manifest is older than the image
#   --runs N             rounds; each runs the walk, --mft and the sequential passes
#                        in turn (default 5)
#   --tarnscan BIN       the binary to measure (default: built in build/mft-bench)
#   --builder BIN        the image builder (default build/mft-bench/tests/mft_image_linux)
#   --cold               drop the page cache before every run (root only)
# Building the image runs at the builder's rate, printed first (files per second).
set -euo pipefail
root_dir=$(cd "$(dirname "$0")/.." && pwd)
files=300000
dirs=7562
runs=5
tree=""
tarnscan=""
builder=""
out="$root_dir/bench/out"
cold=0
while [[ $# -gt 0 ]]; do
  case "$1" in
    --files) files=$2; shift 2 ;;
    --dirs) dirs=$2; shift 2 ;;
    --tree) tree=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --tarnscan) tarnscan=$2; shift 2 ;;
    --builder) builder=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --cold) cold=1; shift ;;
    -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "run_mft_bench: unknown option: $1 (see --help)" >&2; exit 2 ;;
  esac
done
if [[ -z "$tarnscan" ]]; then
  cmake -S "$root_dir" -B "$root_dir/build/mft-bench" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$root_dir/build/mft-bench" -j6 --target tarnscan mft_image_linux >/dev/null
  tarnscan="$root_dir/build/mft-bench/tarnscan"
fi
builder=${builder:-$root_dir/build/mft-bench/tests/mft_image_linux}
mkdir -p "$out"
[[ -n "$tree" ]] || tree="/tmp/tarnscan-bench-$files"
tree=$(realpath -m -- "$tree")
image="$tree.ntfs"
[[ -f "$tree.manifest.json" ]] || python3 "$root_dir/bench/gen_tree.py" "$tree" --files "$files" --dirs "$dirs" --force >/dev/null
if [[ ! -f "$image" || "$tree.manifest.json" -nt "$image" ]]; then
  # Directories, files and hard links as the tree has them, links left out (--no-follow
  # counts none). NTFS holds UTF-16 names: a name that is not UTF-8 gets U+FFFD for its
  # bad bytes and its control characters (the description splits on tabs and lines),
  # and a "~N" when that makes it another name's twin, so every file is still there.
  python3 - "$tree" >"$image.desc" <<'PY'
import os, sys
root = os.fsencode(sys.argv[1])
def mirrored(names, taken):
    out = {}
    for n in sorted(names):
        m = "".join(c if c >= " " else "\ufffd" for c in n.decode("utf-8", "replace"))
        k, base = 1, m
        while m in taken:
            m, k = "%s~%d" % (base, k), k + 1
        taken.add(m)
        out[n] = m
    return out
seen = {}
where = {root: "."}
for d, subdirs, names in os.walk(root):
    rel = where[d]
    taken = set()
    subdirs[:] = [n for n in sorted(subdirs) if not os.path.islink(os.path.join(d, n))]
    for n, m in mirrored(subdirs, taken).items():
        where[os.path.join(d, n)] = os.path.normpath(os.path.join(rel, m))
        print("D\t" + where[os.path.join(d, n)])
    files = [n for n in names if os.path.isfile(os.path.join(d, n)) and
             not os.path.islink(os.path.join(d, n))]
    for n, m in mirrored(files, taken).items():
        st = os.lstat(os.path.join(d, n))
        r = os.path.normpath(os.path.join(rel, m))
        key = (st.st_dev, st.st_ino)
        if key in seen:
            print("L\t%s\t%s" % (r, seen[key]))
        else:
            seen[key] = r
            print("F\t%s\t%d\t%d" % (r, st.st_size, int(st.st_mtime)))
PY
  lines=$(wc -l <"$image.desc")
  rm -f "$image"
  truncate -s $(( (lines * 2048 / 1048576 + 256) * 1048576 * 4 )) "$image"
  /usr/sbin/mkntfs -q -F -f -s 512 -c 4096 -p 0 -H 0 -S 0 "$image" >/dev/null 2>&1
  t0=$(date +%s.%N)
  "$builder" "$image" <"$image.desc"
  t1=$(date +%s.%N)
  python3 -c "import sys; n,a,b=int(sys.argv[1]),float(sys.argv[2]),float(sys.argv[3]); print('image built: %d entries in %.1f s, %.0f entries/s' % (n, b-a, n/(b-a)))" "$lines" "$t0" "$t1" | tee "$out/mft-build.txt"
fi
drop() { if [[ $cold -eq 1 ]]; then sync; echo 3 >/proc/sys/vm/drop_caches; fi; }
measure() {  # measure <name> <args...>: one run, its wall time and peak RSS appended
  local name=$1; shift
  local t0 t1
  drop
  t0=$(date +%s.%N)
  /usr/bin/time -f "%M" -o "$out/mft-time.txt" "$tarnscan" "$@" >/dev/null 2>&1
  t1=$(date +%s.%N)
  echo "$(python3 -c "import sys; print('%.4f' % (float(sys.argv[2]) - float(sys.argv[1])))" "$t0" "$t1") $(cat "$out/mft-time.txt")" >>"$out/mft-$name.txt"
}
drop
"$tarnscan" "$tree" --no-follow >/dev/null; "$tarnscan" --mft "$image" >/dev/null 2>&1 || true
# Both must count the same files: the mirror holds every file of the tree.
total() { "$tarnscan" "$@" -n 0 2>/dev/null | awk '$1 == "TOTAL" { print $2 }'; }
walk_total=$(total "$tree" --no-follow)
mft_total=$(total --mft "$image")
# The sequential read rate of the image's bytes that --mft reads: the table's size.
mft_bytes=$(python3 - "$image" <<'PY'
import struct, sys
with open(sys.argv[1], "rb") as f:
    b = f.read(512)
    cluster = struct.unpack_from("<H", b, 11)[0] * b[13]
    f.seek(struct.unpack_from("<Q", b, 0x30)[0] * cluster)
    rec = f.read(1024)
    pos = struct.unpack_from("<H", rec, 0x14)[0]
    while struct.unpack_from("<I", rec, pos)[0] != 0x80:
        pos += struct.unpack_from("<I", rec, pos + 4)[0]
    print(struct.unpack_from("<Q", rec, pos + 0x30)[0])
PY
)
mft_lcn_bytes=$(python3 -c "import struct,sys; b=open(sys.argv[1],'rb').read(512); print(struct.unpack_from('<Q',b,0x30)[0]*struct.unpack_from('<H',b,11)[0]*b[13])" "$image")
# One sequential pass over those bytes, the median of --runs: through the page cache
# (warm: from it; cold: dropped first, the kernel's read-ahead) and, cold, also in
# 64 MiB direct reads that leave the cache out; the faster is the limit the parse is
# held against.
seq_read() {  # seq_read <dd flags> <block>: seconds for one pass
  local t0 t1
  t0=$(date +%s.%N)
  dd if="$image" bs="$2" iflag="$1"skip_bytes,count_bytes skip="$mft_lcn_bytes" count="$mft_bytes" of=/dev/null 2>/dev/null
  t1=$(date +%s.%N)
  python3 -c "import sys; print(float(sys.argv[2]) - float(sys.argv[1]))" "$t0" "$t1"
}
# The commands take turns, --runs rounds, so that the machine's other work weighs on
# each alike.
buffered=""
direct=""
: >"$out/mft-walk.txt"
: >"$out/mft-mft.txt"
for _ in $(seq "$runs"); do
  measure walk "$tree" --no-follow
  measure mft --mft "$image"
  drop
  buffered+="$(seq_read "" 1M),"
  if [[ $cold -eq 1 ]]; then drop; direct+="$(seq_read direct, 64M),"; fi
done
python3 - "$out" "$mft_bytes" "$buffered" "$direct" "$cold" "$walk_total" "$mft_total" <<'PY' | tee "$out/mft-table$([[ $cold -eq 1 ]] && echo -cold).md"
import statistics, sys
median = lambda v: statistics.median([float(x) for x in v.split(",") if x] or [0])
out, nbytes, cold = sys.argv[1], int(sys.argv[2]), sys.argv[5] == "1"
buffered, direct = median(sys.argv[3]), median(sys.argv[4])
def load(name):
    rows = [l.split() for l in open("%s/mft-%s.txt" % (out, name)) if l.strip()]
    walls = [float(r[0]) for r in rows]
    return statistics.median(walls), max(int(r[1]) for r in rows) / 1024, min(walls), max(walls)
walk, mft = load("walk"), load("mft")
rate = lambda t: nbytes / max(t, 1e-6) / 2**20
read_rate = max(rate(buffered), rate(direct) if direct else 0)
parse_rate = nbytes / max(mft[0], 1e-6) / 2**20
print("| command | median wall | min .. max | peak RSS |")
print("|---|---:|---:|---:|")
for name, m in (("tarnscan --no-follow TREE", walk), ("tarnscan --mft IMAGE", mft)):
    print("| %s | %.3f s | %.3f .. %.3f s | %.1f MiB |" % (name, m[0], m[2], m[3], m[1]))
print()
print("table: %.1f MiB; sequential read %.0f MiB/s (buffered, 1 MiB reads%s); --mft %.0f MiB/s"
      % (nbytes / 2**20, rate(buffered),
         "; direct, 64 MiB reads: %.0f MiB/s" % rate(direct) if direct else "", parse_rate))
print()
print("| target | ratio | bound | |")
print("|---|---:|---:|---|")
bound = 0.4 if cold else 0.5
r = mft[0] / walk[0]
print("| --mft wall / walk wall%s | %.2f | %.2f | %s |" % (" (cold)" if cold else "", r, bound, "ok" if r <= bound else "MISSED"))
print("| --mft peak RSS (MiB) | %.1f | 64 | %s |" % (mft[1], "ok" if mft[1] <= 64 else "MISSED"))
r = parse_rate / read_rate
print("| --mft rate / fastest sequential read rate | %.2f | 0.70 | %s |" % (r, "ok" if r >= 0.7 else "MISSED"))
print()
print("count check: walk TOTAL %s files, --mft %s: %s" % (sys.argv[6], sys.argv[7],
      "same" if sys.argv[6] == sys.argv[7] else "DIFFERENT"))
PY
