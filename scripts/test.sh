#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh --tests

BUILD_DIR=${BUILD_DIR:-build/test}
JOBS=${JOBS:-$(nproc)}
# Paths on the command line are hashed relative to the checkout; a
# precompiled header holds the absolute paths of its headers, though, so the
# units that use one hit only a cache filled by a build in the same place.
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=1
# Enough for one configuration of the project; a small CI disk must hold the
# cache beside the build.
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-3G}
# On a miss, ccache's default mode runs the preprocessor over the unit a
# second time to hash it; its depend mode keys the result on the headers the
# compiler reports (-MD, which Ninja asks for anyway) and only compiles: a
# cold build takes a seventh less CPU.
export CCACHE_DEPEND=${CCACHE_DEPEND:-1}

# clang builds the sanitized tree in about two thirds of GCC's time
# (CMakeLists.txt says why); the plain check below still compiles with the
# system's default compiler. CC/CXX choose another.
TEST_CC=${CC:-}
TEST_CXX=${CXX:-}
if [ -z "$TEST_CXX" ] && command -v clang++ >/dev/null && command -v clang >/dev/null; then
  TEST_CC=clang TEST_CXX=clang++
fi
COMPILERS=()
if [ -n "$TEST_CXX" ]; then
  COMPILERS=(-DCMAKE_C_COMPILER="${TEST_CC:-cc}" -DCMAKE_CXX_COMPILER="$TEST_CXX")
fi

# Unity batches and precompiled headers keep a cold build short
# (cmake/CorvaneBuildSpeed.cmake); shared libraries keep it small on disk, as
# each sanitized test program would otherwise carry its own copy of the core.
cmake -S . -B "$BUILD_DIR" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVANE_SANITIZE=ON \
  -DCORVANE_BUILD_TESTS=ON \
  -DCORVANE_UNITY_BUILD=ON \
  -DCORVANE_PRECOMPILED_HEADERS=ON \
  -DCORVANE_SHARED_LIBS=ON \
  "${COMPILERS[@]}"
cmake --build "$BUILD_DIR" -j "$JOBS"

# The batches and precompiled headers above hide a file that uses a header it
# does not include: the files changed since the last fully checked commit
# (.ci/plain-build-base) are compiled on their own, as the plain build does.
if [ "${CORVANE_CHECK_PLAIN:-1}" = 1 ]; then
  python3 scripts/check_plain_build.py --jobs "$JOBS"
fi

# The end-to-end suites spend much of their time waiting on the program and
# its peers, and hold their slots while they wait: CTest runs more tests than
# there are cores, so the others fill those waits. Twice as many is the most
# that holds on 2 cores: at three times, end-to-end suites ran out of time.
CTEST_JOBS=${CTEST_JOBS:-$((JOBS * 2 < JOBS + 4 ? JOBS * 2 : JOBS + 4))}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
# Windows under Xvfb draw with Mesa's software OpenGL. Its rasterizer threads
# only hand each frame back and forth on a machine whose cores the other
# tests already use: drawn on the render thread itself, a frame costs about a
# tenth less.
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
# The end-to-end suites (the viewer and the player driven through their
# windows, the core against emulated devices and relays) share the machine
# with every other test; one that fails under that load is run once more on
# its own, and the first failure stays in the log above. Any other failure
# fails at once.
if ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$CTEST_JOBS" "$@"; then
  exit 0
fi
failed="$BUILD_DIR/Testing/Temporary/LastTestsFailed.log"
[ -s "$failed" ] || exit 1
if grep -qvE '^[0-9]+:[A-Za-z0-9]*EndToEnd' "$failed"; then
  exit 1
fi
echo "End-to-end suites that failed under the full parallel run, run once more on their own:"
sed 's/^[0-9]*:/  /' "$failed"
ctest --test-dir "$BUILD_DIR" --output-on-failure --rerun-failed -j 2
