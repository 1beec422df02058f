#!/usr/bin/env bash
# Makes sure the Debian packages a task needs are installed.
#   tools/setup.sh scan   what building and running the Linux program needs
#   tools/setup.sh test   that, plus the Windows cross build, Wine, Xvfb and xdotool
# As root it installs what is missing with apt-get (after one apt-get update); as any
# other user it prints the exact apt-get line to run and stops with status 1.
set -euo pipefail

scan_pkgs=(cmake make g++ libx11-dev nlohmann-json3-dev)
# The window tests' fonts, named because their packages only recommend them: the X
# server's "fixed" family (xfonts-base), and the faces Wine draws Tahoma and Consolas
# with (fonts-wine, fonts-liberation).
test_pkgs=(googletest python3 clang-format ntfs-3g ntfs-3g-dev xvfb xdotool x11-utils openbox
  g++-mingw-w64-x86-64-posix wine wine64 xfonts-base fonts-wine fonts-liberation)

case "${1:-scan}" in
  scan) want=("${scan_pkgs[@]}") ;;
  test) want=("${scan_pkgs[@]}" "${test_pkgs[@]}") ;;
  *) echo "usage: tools/setup.sh scan|test" >&2; exit 2 ;;
esac

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "tarnscan needs these Debian packages; install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
echo "installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null
