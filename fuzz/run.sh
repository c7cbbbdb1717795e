#!/bin/sh
# Runs one fuzzer on its seed corpus.
#   fuzz/run.sh <fuzz build folder> <target> [seconds]
# The build folder is made with
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVVE_BUILD_FUZZ=ON
# New inputs go to <build>/corpus/<target>; the seeds in fuzz/corpus/<target> are only read.
# Qt's JSON parser keeps allocations until exit that the leak check would report on every
# run, so the leak check is off.
set -eu
build=${1:?fuzz build folder}
target=${2:?fuzz target, for example fuzz_projectfile}
seconds=${3:-60}
here=$(cd "$(dirname "$0")" && pwd)
work="$build/corpus/$target"
mkdir -p "$work"
cmake --build "$build" --target "$target"
QT_QPA_PLATFORM=offscreen exec "$build/fuzz/$target" -detect_leaks=0 \
    -max_total_time="$seconds" "$work" "$here/corpus/$target"
