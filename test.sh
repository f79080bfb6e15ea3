#!/usr/bin/env bash
# Builds every test in the sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer, clang,
# with the fuzz targets) and runs them all. Usage: ./test.sh [extra ctest arguments]
#
# The demo game the tests play is built by the optimised build in build/ (the one ./run.sh uses):
# encoding its music under the sanitizers would take minutes.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
# Compiler caching when ccache is there: worktrees and clean clones share the object cache.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$PWD")}"
  # Debug information names the build directory; leaving it out of the hash lets clones share objects.
  export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIN_TESTS=OFF -DTAVRIN_BENCH=OFF >/dev/null
ninja -C build demo
cmake -S . -B build-asan -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTAVRIN_SANITIZE=ON -DTAVRIN_FUZZ=ON -DTAVRIN_BENCH=OFF -DTAVRIN_DEMO_FROM="$PWD/build" >/dev/null
ninja -C build-asan
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j"$(nproc)" "$@"
