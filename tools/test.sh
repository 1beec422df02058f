#!/usr/bin/env bash
# Sets up, builds both platforms and runs every test:  tools/test.sh
#   Linux:   preset debug-asan (AddressSanitizer + UndefinedBehaviorSanitizer)
#   Windows: preset windows (mingw-w64), every program run under Wine
# One Xvfb serves the display tests of both builds, and one wineserver the Wine runs;
# both are started here and stopped by their PIDs. The last line is the case count of
# all suites together: "N passed, M failed".
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

tools/setup.sh test || exit 1

results="$root/build/test-results"
rm -rf "$results"
mkdir -p "$results"
build_failures=0

build() {  # build <preset>
  echo "== build $1"
  if ! cmake --preset "$1" -DTARNSCAN_WERROR=ON >"$results/$1-configure.log" 2>&1; then
    cat "$results/$1-configure.log"; return 1
  fi
  if ! cmake --build --preset "$1" -j"$jobs" >"$results/$1-build.log" 2>&1; then
    grep -E 'error|Error' -A3 "$results/$1-build.log" | head -n 80; return 1
  fi
}

xvfb_pid=""
wineserver_pid=""
cleanup() {
  [ -n "$wineserver_pid" ] && kill "$wineserver_pid" 2>/dev/null && wait "$wineserver_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT

start_xvfb() {
  local fifo="$results/xvfb.display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" 2>"$results/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$fifo" ] && break
    sleep 0.1
  done
  [ -s "$fifo" ] || { echo "Xvfb did not start"; cat "$results/xvfb.log"; return 1; }
  export DISPLAY=":$(head -n1 "$fifo")"
  echo "== Xvfb on $DISPLAY (pid $xvfb_pid)"
}

start_wine() {
  export WINEPREFIX="$root/build/windows/wineprefix"
  export WINEDEBUG=-all WINEARCH=win64
  export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
  mkdir -p "$WINEPREFIX"
  /usr/lib/wine/wineserver -f -p >"$results/wineserver.log" 2>&1 &
  wineserver_pid=$!
  # Prepare the prefix once, so that no test pays for it (or sees its messages).
  timeout 300 cmake/wine-run.sh wineboot --init >"$results/wineboot.log" 2>&1 || true
  echo "== wineserver pid $wineserver_pid, prefix $WINEPREFIX"
}

run_ctest() {  # run_ctest <preset>
  echo "== test $1"
  local xml="xml:$results/$1/"
  # NOTE: a Windows program takes "/dir/" as relative to its current folder; Wine maps
  # the Unix root to drive Z:, so it gets the folder in Windows form.
  [ "$1" = windows ] && xml="xml:Z:$(printf '%s' "$results/$1/" | tr / '\\')"
  TARNSCAN_RESULTS_DIR="$results/$1" GTEST_OUTPUT="$xml" \
    ctest --test-dir "build/$1" -j"$jobs" --output-on-failure --no-tests=error \
    >"$results/$1-ctest.log" 2>&1
  local rc=$?
  tail -n 40 "$results/$1-ctest.log"
  # A test program that died before writing its counts still counts as a failure.
  grep -E '^\s*[0-9]+/[0-9]+ Test +#[0-9]+: ' "$results/$1-ctest.log" \
    | grep -vE ' Passed ' | sed -E 's/.*: ([^ ]+) .*/\1/' >"$results/$1.failed-programs"
  return $rc
}

build debug-asan || build_failures=$((build_failures + 1))
build windows || build_failures=$((build_failures + 1))

start_xvfb || build_failures=$((build_failures + 1))
start_wine
[ -d build/debug-asan ] && run_ctest debug-asan
[ -d build/windows ] && run_ctest windows

python3 tools/count_results.py "$results" "$build_failures"
