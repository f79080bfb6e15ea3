#!/usr/bin/env bash
# Plays the demo in a real window (inside an X server already running) and drives it like a player with
# synthetic input: a move, three clicks and Enter. Usage: drive_window.sh TAVRIN DEMO_DIR OUT_DIR
# (OUT_DIR gets rec.txt, window.json and play.log).
set -u
tavrin=$1 demo=$2 out=$3
"$tavrin" play "$demo" --config-dir "$out/config" --save-dir "$out/saves" --seed 5 --date "2026-01-02 03:04:05" \
  --run-for 9000 --record "$out/rec.txt" --dump-state "$out/window.json" >"$out/play.log" 2>&1 &
pid=$!
window=
for _ in $(seq 100); do
  window=$(xdotool search --name tavrin 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "drive_window: no window appeared" >&2
  kill "$pid" 2>/dev/null
  exit 3
fi
sleep 1.5
for _ in 1 2 3; do
  xdotool mousemove --window "$window" 400 330 click 1
  sleep 1.2
done
xdotool key --window "$window" Return
wait "$pid"
