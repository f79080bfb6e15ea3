#!/usr/bin/env bash
# Builds the engine and the demo game, then plays the demo in a window.
# Extra arguments go to 'tavrin play' (for example --config-dir DIR).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build tavrin demo
exec build/tavrin play build/demo "$@"
