#!/usr/bin/env bash
# Sets up, builds the release program and scans a directory:  tools/scan.sh [DIR] [options]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh scan
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" >/dev/null
exec build/release/tarnscan "$@"
