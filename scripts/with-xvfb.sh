#!/usr/bin/env bash
# Runs a command on a virtual display of its own: the server picks a free display number
# itself (-displayfd), so any number of these can start at once without racing for one.
set -u
WORK=$(mktemp -d /tmp/with-xvfb.XXXXXX)
exec 3>"$WORK/display"
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1920x1080x24}" -nolisten tcp -noreset \
  >"$WORK/xvfb.log" 2>&1 &
XPID=$!
exec 3>&-
cleanup() { kill "$XPID" 2>/dev/null; wait "$XPID" 2>/dev/null; rm -rf "$WORK"; }
trap cleanup EXIT
n=""
for _ in $(seq 200); do
  n=$(head -n1 "$WORK/display" 2>/dev/null)
  [ -n "$n" ] && break
  kill -0 "$XPID" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$n" ]; then
  echo "with-xvfb: the virtual display did not start" >&2
  cat "$WORK/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$n"
"$@"
