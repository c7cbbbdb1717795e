#!/usr/bin/env bash
# Set-up, build, then run every test headless.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen
cd "$root/build"
ctest --no-tests=error --output-on-failure -j "$(nproc)" "$@"
