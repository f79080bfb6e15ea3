#!/usr/bin/env bash
# Runs a command on a virtual X server of its own: with_xvfb.sh WIDTHxHEIGHTxDEPTH COMMAND [ARGUMENT ...]
# The server picks a free display number itself and reports it once it listens, so tests that run at the
# same time never race for one (as choosing the number before starting the server can). Exits with the
# command's status; 125 when the server does not start.
set -u
screen=$1
shift
work=$(mktemp -d)
exec {fd}>"$work/display"
Xvfb -displayfd "$fd" -screen 0 "$screen" -nolisten tcp >"$work/xvfb.log" 2>&1 &
server=$!
exec {fd}>&-
for _ in $(seq 200); do
  [ -s "$work/display" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
display=$(head -n1 "$work/display" 2>/dev/null)
if [ -z "$display" ]; then
  echo "with_xvfb: the X server did not start:" >&2
  cat "$work/xvfb.log" >&2
  kill "$server" 2>/dev/null
  rm -rf "$work"
  exit 125
fi
DISPLAY=":$display" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$work"
exit "$status"
