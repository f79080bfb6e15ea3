#!/usr/bin/env bash
# Builds the engine and the demo game, then plays the demo in a window.
# Extra arguments go to 'tavrin play' (for example --config-dir DIR).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
# Compiler caching when ccache is there: worktrees and clean clones share the object cache.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$PWD")}"
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build tavrin demo
exec build/tavrin play build/demo "$@"
