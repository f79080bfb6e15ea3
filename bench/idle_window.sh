#!/usr/bin/env bash
# CPU the windowed engine spends while it waits for a click: starts the demo in a window on a virtual
# X server, lets it reach its first wait, and reads the process's CPU time from /proc over a stretch.
# Usage: bench/idle_window.sh [TAVRIN [GAME_DIR [WARMUP_S [MEASURE_S]]]]
# Prints the share of one core, in per cent.
set -euo pipefail
cd "$(dirname "$0")/.."
tavrin=${1:-build-bench/tavrin}
game=${2:-build-bench/demo}
warmup=${3:-6}
measure=${4:-20}

work=$(mktemp -d)
cleanup() {
  [[ -n ${engine:-} ]] && kill -KILL "$engine" 2>/dev/null || true  # a polite close would ask first
  [[ -n ${server:-} ]] && kill "$server" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The server writes its display number once it listens.
exec {fd}>"$work/display"
Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
server=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
display=$(head -n1 "$work/display")
[[ -n $display ]] || { echo "Xvfb did not start" >&2; exit 1; }

DISPLAY=":$display" "$tavrin" play "$game" --config-dir "$work" \
  --run-for $(((warmup + measure + 5) * 1000)) >/dev/null 2>"$work/engine.log" &
engine=$!

# utime + stime of the process, in clock ticks (fields 14 and 15 of /proc/PID/stat).
cpu_ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$engine/stat"; }

sleep "$warmup"
kill -0 "$engine" 2>/dev/null || { echo "the engine exited early:" >&2; cat "$work/engine.log" >&2; exit 1; }
before=$(cpu_ticks)
start=$(date +%s.%N)
sleep "$measure"
after=$(cpu_ticks)
end=$(date +%s.%N)
hz=$(getconf CLK_TCK)
awk -v t=$((after - before)) -v hz="$hz" -v s="$start" -v e="$end" \
  'BEGIN { printf "idle window: %.2f %% of a core (%d ticks over %.1f s)\n", 100 * t / hz / (e - s), t, e - s }'
