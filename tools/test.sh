#!/usr/bin/env bash
# Sets up, builds both platforms and runs every test:  tools/test.sh
#   Linux:   preset debug-asan (AddressSanitizer + UndefinedBehaviorSanitizer)
#   Windows: preset windows (mingw-w64), every program run under Wine
# The two presets build side by side under one make job server while one wineserver
# prepares the Wine prefix that every Windows program of the run shares. Then both test
# trees run at the same time; every display program and window suite brings an Xvfb of
# its own (tests/e2e/xserver.py). Everything started here is stopped again at the end:
# the Wine processes of our prefix through its wineserver, the servers by their PIDs.
# The last two lines count the cases of all suites of both platforms together:
# "K skipped", then "N passed, M failed".
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
# TARNSCAN_JOBS caps the build and test jobs on a machine shared with other work.
jobs=${TARNSCAN_JOBS:-$(nproc)}

tools/setup.sh test || exit 1
. tools/build_wait.sh

results="$root/build/test-results"
rm -rf "$results"
mkdir -p "$results"
build_failures=0

export WINEPREFIX="$root/build/windows/wineprefix"
export WINEDEBUG=-all WINEARCH=win64
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
wineserver=/usr/lib/wine/wineserver
xvfb_pid=""
wineserver_pid=""
wine_display=""

cleanup() {
  local pid
  for pid in $(cat "$results"/*.ctest-pid 2>/dev/null); do
    kill "$pid" 2>/dev/null  # only when the run was interrupted: ctest ends its tests
  done
  if [ -n "$wineserver_pid" ]; then
    # Ends every process of our prefix (Wine's services and desktop, the program that
    # holds the desktop, any test program left behind), then the server itself. It
    # reaches no other prefix.
    "$wineserver" -k 2>/dev/null
    for _ in $(seq 50); do
      kill -0 "$wineserver_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$wineserver_pid" 2>/dev/null
    wait "$wineserver_pid" 2>/dev/null
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The display of Wine's own processes, for the whole run.
start_xvfb() {
  local fifo="$results/xvfb.display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" \
    2>"$results/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 200); do
    [ -s "$fifo" ] && break
    sleep 0.05
  done
  [ -s "$fifo" ] || { echo "Xvfb did not start"; cat "$results/xvfb.log"; return 1; }
  wine_display=":$(head -n1 "$fifo")"
}

# The registry lines that make Wine treat the windows of each program of a list written
# by the Windows tree's configure (build/windows/wine-managed.txt, made by
# tests/CMakeLists.txt) as managed or not.
managed_reg() {  # managed_reg <list>
  printf 'REGEDIT4\r\n'
  local exe flag
  while read -r exe flag; do
    [ -n "$exe" ] || continue
    printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\%s\\X11 Driver]\r\n' "$exe"
    printf '"Managed"="%s"\r\n' "$flag"
  done <"$1"
}

# Prepares the prefix once, so that no test pays for it (or sees its messages).
prepare_wine() {
  export DISPLAY=$wine_display
  timeout 300 cmake/wine-run.sh wineboot --init
  # Which test programs' windows are unmanaged (tests/CMakeLists.txt says why): the list
  # is there once the Windows tree is configured.
  for _ in $(seq 3000); do
    [ -f "$results/windows.configured" ] && break
    sleep 0.1
  done
  local list="$root/build/windows/wine-managed.txt"
  if [ -f "$list" ]; then
    managed_reg "$list" >"$results/managed.reg"
    timeout 60 cmake/wine-run.sh regedit /S "Z:$(printf '%s' "$results/managed.reg" | tr / '\\')"
  fi
  # NOTE: Wine's desktop process ends a few seconds after its last client, and the next
  # program pays about 3 s to start it again. A window kept open on Wine's own display
  # holds it for the whole run.
  cmake/wine-run.sh notepad.exe &
  for _ in $(seq 300); do
    [ -n "$(xdotool search --onlyvisible --name Notepad 2>/dev/null)" ] && break
    sleep 0.05
  done
}

run_ctest() {  # run_ctest <preset>
  local xml="xml:$results/$1/"
  # NOTE: a Windows program takes "/dir/" as relative to its current folder; Wine maps
  # the Unix root to drive Z:, so it gets the folder in Windows form.
  [ "$1" = windows ] && xml="xml:Z:$(printf '%s' "$results/$1/" | tr / '\\')"
  env -u DISPLAY TARNSCAN_RESULTS_DIR="$results/$1" GTEST_OUTPUT="$xml" \
    ctest --test-dir "build/$1" -j"$jobs" --output-on-failure --no-tests=error \
    --resource-spec-file "$root/tests/ctest-resources.json" \
    >"$results/$1-ctest.log" 2>&1 &
  echo $! >"$results/$1.ctest-pid"
  wait $!
  rm -f "$results/$1.ctest-pid"
  # A test program that died before writing its counts still counts as a failure.
  grep -E '^\s*[0-9]+/[0-9]+ Test +#[0-9]+: ' "$results/$1-ctest.log" \
    | grep -vE ' Passed ' | sed -E 's/.*Test +#[0-9]+: ([^ ]+) .*/\1/' >"$results/$1.failed-programs"
}

started=$(date +%s)
elapsed() { echo "$(($(date +%s) - started)) s"; }

echo "== configure and build debug-asan and windows (-j$jobs), prepare Wine"
start_xvfb || build_failures=$((build_failures + 1))
if [ -n "$wine_display" ]; then
  mkdir -p "$WINEPREFIX"
  DISPLAY=$wine_display "$wineserver" -f -p >"$results/wineserver.log" 2>&1 &
  wineserver_pid=$!
  { prepare_wine >"$results/wine-prepare.log" 2>&1; touch "$results/wine.ready"; } &
else
  touch "$results/wine.ready"
fi
for p in debug-asan windows; do
  (
    cmake --preset "$p" -DTARNSCAN_WERROR=ON >"$results/$p-configure.log" 2>&1
    rc=$?
    touch "$results/$p.configured"
    exit $rc
  ) &
  eval "conf_${p//-/_}=$!"
done
configured=()
for p in debug-asan windows; do
  pid_var="conf_${p//-/_}"
  if wait "${!pid_var}"; then
    configured+=("$p")
  else
    cat "$results/$p-configure.log"
    build_failures=$((build_failures + 1))
  fi
done
# One job server for both builds: make shares its slots with the two sub-makes. Each
# tree's tests start as soon as its build is done (the Windows ones once Wine is ready).
{
  echo "all: ${configured[*]}"
  for p in "${configured[@]}"; do
    printf '%s:\n\t+@cmake --build build/%s >%s 2>&1 || echo %s >>%s; touch %s\n' \
      "$p" "$p" "$results/$p-build.log" "$p" "$results/build.failed" "$results/$p.built"
  done
} >"$results/build.mk"
[ ${#configured[@]} -gt 0 ] && make -s -j"$jobs" -f "$results/build.mk" &
make_pid=$!
test_pids=()
build_usable() { [ "$1" != windows ] || [ -f "$results/wine.ready" ]; }
build_ended() {  # build_ended <preset> ok|failed|died (tools/build_wait.sh)
  case $2 in
    ok)
      echo "== built $1 after $(elapsed); testing it"
      run_ctest "$1" &
      test_pids+=($!)
      return
      ;;
    failed)
      echo "== build $1 failed after $(elapsed)"
      grep -E 'error|Error' -A3 "$results/$1-build.log" | head -n 80
      ;;
    died)
      echo "== build $1 failed after $(elapsed): make ended before it was done (killed?)"
      tail -n 20 "$results/$1-build.log" 2>/dev/null
      ;;
  esac
  build_failures=$((build_failures + 1))
}
builds_wait "$results" "$make_pid" ${configured[@]+"${configured[@]}"}
wait "$make_pid"
for pid in ${test_pids[@]+"${test_pids[@]}"}; do wait "$pid"; done
for p in debug-asan windows; do
  [ -f "$results/$p-ctest.log" ] || continue
  echo "-- $p: $(grep -E 'tests passed' "$results/$p-ctest.log")"
  grep -E '^\s*[0-9]+/[0-9]+ Test +#' "$results/$p-ctest.log" | grep -vE ' Passed ' || true
done
echo "== tested after $(elapsed)"

python3 tools/count_results.py "$results" "$build_failures"
