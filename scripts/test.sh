#!/usr/bin/env bash
# Set-up, build, then run every test headless.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen
cd "$root/build"
# Most tests wait on windows, timers and sound rather than compute: on a small machine four at
# once keep its cores busy (on 2 cores the run takes about half as long as with two at once).
jobs=$(nproc)
((jobs < 4)) && jobs=4
ctest --no-tests=error --output-on-failure -j "$jobs" "$@"
