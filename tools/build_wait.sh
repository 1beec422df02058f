# The wait of tools/test.sh for its builds, sourced by it (and by the check of this wait
# in tests/e2e/test_command_e2e.py, which runs it against a stand-in for make).
#
# builds_wait <results-dir> <make-pid> <preset>...
# Waits until each preset's build has ended and calls `build_ended <preset> <how>` once per
# preset, in the order they end: how is "ok", "failed" (make wrote the preset into
# <results-dir>/build.failed) or "died" (make ended without writing <preset>.built: it was
# killed or ran out of memory). A preset counts as ended only when `build_usable <preset>`
# says so too (test.sh waits there for Wine). Returns once every preset has ended, so it
# ends whenever make does.
builds_wait() {
  local results=$1 make_pid=$2
  shift 2
  local pending=("$@") left p make_alive
  while [ ${#pending[@]} -gt 0 ]; do
    # Asked before the markers are read: a marker missing after make ended stays missing.
    make_alive=1
    kill -0 "$make_pid" 2>/dev/null || make_alive=0
    left=()
    for p in "${pending[@]}"; do
      if [ -f "$results/$p.built" ]; then
        if ! build_usable "$p"; then
          left+=("$p")
        elif grep -qx "$p" "$results/build.failed" 2>/dev/null; then
          build_ended "$p" failed
        else
          build_ended "$p" ok
        fi
      elif [ "$make_alive" = 0 ]; then
        build_ended "$p" died
      else
        left+=("$p")
      fi
    done
    pending=(${left[@]+"${left[@]}"})
    [ ${#pending[@]} -gt 0 ] && sleep 0.2
  done
  return 0
}
