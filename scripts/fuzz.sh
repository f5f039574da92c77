#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS seconds
# (default 60). Usage: scripts/fuzz.sh [SECONDS] [target-name-filter]
# Crash inputs go to $BUILD_DIR/artifacts/<target>-crash-...; the script
# exits non-zero when any target failed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --tests
SECONDS_EACH=${1:-60}
FILTER=${2:-}
BUILD_DIR=${BUILD_DIR:-build/fuzz}
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVANE_BUILD_FUZZ=ON -DCORVANE_BUILD_TESTS=ON
targets=$(cmake --build "$BUILD_DIR" --target help | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\):.*/\1/p' | grep -- "$FILTER" || true)
[ -n "$targets" ] || { echo "no fuzz targets"; exit 0; }
cmake --build "$BUILD_DIR" -j "${JOBS:-$(nproc)}" --target $targets
mkdir -p "$BUILD_DIR/artifacts"
# Undefined behaviour counts as a crash, except the known one of a library.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1:suppressions=$PWD/tests/fuzz/ubsan.supp}
failed=""
for t in $targets; do
  corpus="tests/fuzz/corpus/${t#fuzz_}"
  mkdir -p "$BUILD_DIR/corpus/$t"
  echo "== $t"
  status=0
  "$BUILD_DIR/tests/fuzz/$t" -max_total_time="$SECONDS_EACH" -print_final_stats=1 \
    -artifact_prefix="$BUILD_DIR/artifacts/$t-" \
    "$BUILD_DIR/corpus/$t" $( [ -d "$corpus" ] && echo "$corpus" ) > "$BUILD_DIR/corpus/$t.log" 2>&1 || status=$?
  grep -E "stat::number_of_executed_units|ERROR|SUMMARY" "$BUILD_DIR/corpus/$t.log" || true
  [ "$status" -eq 0 ] || failed="$failed $t"
done
[ -z "$failed" ] || { echo "failed:$failed"; exit 1; }
