#!/bin/sh
# Runs a Windows program of the build under Wine, quietly, in a Wine prefix of its own.
# WINEPREFIX may be set by the caller; otherwise the prefix lives beside the program,
# in the build tree (<build>/wineprefix for a program in <build>/ or a folder below it).
set -e
if [ -z "${WINEPREFIX:-}" ]; then
  dir=$(cd "$(dirname "$1")" && pwd)
  while [ "$dir" != "/" ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
  [ "$dir" = "/" ] && dir=$(cd "$(dirname "$1")" && pwd)
  WINEPREFIX="$dir/wineprefix"
fi
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
export WINEARCH=win64
[ -d "$WINEPREFIX" ] || mkdir -p "$WINEPREFIX"
if [ -x /usr/lib/wine/wine64 ]; then
  exec /usr/lib/wine/wine64 "$@"
fi
exec wine "$@"
