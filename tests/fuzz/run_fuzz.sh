#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for a bounded time.
#
# Targets: the console's argument handling, size and count reading, and the --merge
# document reader.
# Usage: tests/fuzz/run_fuzz.sh [--build-dir DIR] [--seconds N] [TARGET...]
#   --build-dir DIR  where to configure and build (default build/fuzz)
#   --seconds N      run time per target (default 60)
#   TARGET           only these targets (default: every tests/fuzz/*_fuzz.cc)
# Corpora grow in DIR/fuzz-corpus/<target>; inputs that crash are written to
# DIR/fuzz-artifacts/. The last line is "fuzz: N targets, M failed".
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build/fuzz"
seconds=60
targets=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --build-dir) build=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    -h | --help) sed -n '2,/^set -uo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "run_fuzz: unknown option: $1 (see --help)" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[[ "$seconds" =~ ^[0-9]+$ && "$seconds" -ge 1 ]] || { echo "run_fuzz: --seconds wants a whole number >= 1" >&2; exit 2; }
if [[ ${#targets[@]} -eq 0 ]]; then
  for src in "$root"/tests/fuzz/*_fuzz.cc; do targets+=("$(basename "$src" .cc)"); done
fi

echo "== configure and build in $build"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARNSCAN_FUZZ=ON -DTARNSCAN_SANITIZE=ON >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >"$build.build.log" 2>&1 ||
  { grep -E 'error' -A3 "$build.build.log" | head -n 60; exit 1; }

# A few inputs that reach the interesting branches at once (arguments split by NUL).
seed() {  # seed <target> <name> <printf format>
  mkdir -p "$build/fuzz-corpus/$1"
  # shellcheck disable=SC2059
  printf -- "$3" >"$build/fuzz-corpus/$1/seed-$2"
}
seed console_fuzz scan '.\0-n\0005\0--min-size\0001K'
seed console_fuzz options '--verbose\0--interval\0002.5\0sub'
seed console_fuzz refused '--theme\0dark\0--logging\0x.csv'
seed console_fuzz help '--help\0-n'
seed numbers_fuzz size ' -12kB'
seed numbers_fuzz count '+2147483648x'
seed numbers_fuzz huge '99999999999999999999G'
mft_seed() {  # a record of a built image, when the NTFS tools are there
  command -v mkntfs >/dev/null || [ -x /usr/sbin/mkntfs ] || return 0
  local img="$build/fuzz-mft.img"
  rm -f "$img" && truncate -s 8M "$img" &&
    /usr/sbin/mkntfs -q -F -f -s 512 -c 4096 -p 0 -H 0 -S 0 "$img" >/dev/null 2>&1 || return 0
  mkdir -p "$build/fuzz-corpus/mft_record_fuzz"
  local lcn
  lcn=$(od -An -tu8 -j48 -N8 "$img" | tr -d ' ')
  for r in 0 5 11; do  # $MFT, the root directory, $Extend
    { printf '\001'; dd if="$img" bs=1024 skip=$((lcn * 4 + r)) count=1 2>/dev/null; } \
      >"$build/fuzz-corpus/mft_record_fuzz/seed-record-$r"
  done
}
mft_seed
seed merge_fuzz doc '{"format":"tarnscan-report/1","path":"a","now":9,"min_size":0,"top":2,"buckets":[{"name":"< 1 day","files":1,"bytes":5},{"name":"1-7 days","files":0,"bytes":0},{"name":"7-30 days","files":0,"bytes":0},{"name":"30-90 days","files":0,"bytes":0},{"name":"90-365 days","files":0,"bytes":0},{"name":"> 1 year","files":1,"bytes":7}],"total":{"files":2,"bytes":12},"oldest":[{"age_days":400,"size":7,"path":"a/\\u00e9","path_base64":"YS/p"}],"by_dir":[{"path":"a","untouched_days":0,"files":2,"bytes":12,"bytes_over_90_days":7,"bytes_over_1_year":7}],"unreadable":{"count":1,"first":[{"path":"a/x","error":"Permission denied"}]}}'
seed merge_fuzz dup '{"format":"tarnscan-report/1","format":1}'

failed=0
mkdir -p "$build/fuzz-artifacts"
for t in "${targets[@]}"; do
  echo "== $t for ${seconds} s"
  mkdir -p "$build/fuzz-corpus/$t"
  max_len=512
  [ "$t" = mft_record_fuzz ] && max_len=4200  # a record of up to 4096 bytes
  [ "$t" = merge_fuzz ] && max_len=4096        # a whole document
  if ! (cd "$build" && "./tests/fuzz/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
      -max_len="$max_len" -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$t-" \
      "$build/fuzz-corpus/$t") >"$build/fuzz-$t.log" 2>&1; then
    failed=$((failed + 1))
    echo "   FAILED (see $build/fuzz-$t.log; inputs in $build/fuzz-artifacts)"
    grep -E 'ERROR|SUMMARY|Test unit written' "$build/fuzz-$t.log" | head -n 5
  else
    grep -E '^stat::number_of_executed_units|^Done' "$build/fuzz-$t.log" | tr '\n' ' '
    echo
  fi
done
echo "fuzz: ${#targets[@]} targets, $failed failed"
[[ $failed -eq 0 ]]
