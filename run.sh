#!/usr/bin/env bash
# Builds the engine and the demo game, then plays the demo in a window.
# Extra arguments go to 'tavrin play' (for example --config-dir DIR).
#
# Without a display (no DISPLAY or WAYLAND_DISPLAY, e.g. over ssh) the demo plays headless with its
# tour instead: the text is printed as it appears and screenshots are written to a folder it names.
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
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/tavrin play build/demo "$@"
fi

shots=build/demo-screenshots
mkdir -p "$shots"
echo "run.sh: no display found; playing the demo's tour headless (the text follows)." >&2
args=()
for ms in 4000 12000 20000 33000 47000 62000 85000 118000 143000 156000 169400 172300 196900 207060 213060 229060 241060 249060 261560 273560; do
  args+=(--screenshot "$ms:$shots/tour-$(printf '%06d' "$ms")ms.png")
done
build/tavrin play build/demo --headless --input demo/replays/tour.txt --run-for 274560 --texthook "${args[@]}" "$@"
echo "run.sh: screenshots of the tour are in $PWD/$shots (tour-TIME.png, TIME in ms of play)." >&2
echo "run.sh: to play in a window, run it where a display is available." >&2
