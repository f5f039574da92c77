#!/usr/bin/env bash
# Builds the benchmarks (optimised, no sanitizers) and runs the ones whose
# name matches the filter. Usage: scripts/bench.sh [filter]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --tests
BUILD_DIR=${BUILD_DIR:-build/bench}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_BENCH=ON -DCORVANE_BUILD_TESTS=ON
targets=$(cmake --build "$BUILD_DIR" --target help | sed -n 's/^\(bench_[A-Za-z0-9_]*\):.*/\1/p' | grep -- "${1:-}" || true)
[ -n "$targets" ] || { echo "no benchmarks"; exit 0; }
cmake --build "$BUILD_DIR" -j "$(nproc)" --target $targets
for t in $targets; do
  echo "== $t"
  "$BUILD_DIR/bench/$t"
done
