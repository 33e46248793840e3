#!/usr/bin/env bash
# Start-up of the program against a minimal Qt Widgets window, side by side in one
# run under a private Xvfb display.
#   bash bench/startup/run.sh [--observer] [RUNS] [BUILD_DIR] ['label:program args' ...]
# Further programs (another build, say) are measured in the same run.
# By default a preloaded hook reports the first paint in the main window; with
# --observer nothing is preloaded and the display is watched from outside for the
# first non-black pixel of the program's window (7 runs unless told).
set -euo pipefail
cd "$(dirname "$0")/../.."
observer=""
if [ "${1:-}" = "--observer" ]; then
  observer=1
  shift
fi
runs="${1:-${observer:+7}}"
runs="${runs:-15}"
build="$(cd "${2:-${BUILD_DIR:-build}}" && pwd)"
hook="$build/bench/startup/libstartup_firstpaint.so"
[ -n "$observer" ] && hook="--observer"
shift $(( $# < 2 ? $# : 2 ))
display=":${STARTUP_DISPLAY:-91}"
# The server is waited for once killed: until it has gone, its display's lock
# and socket are still there, and the next run's server would not start.
stop_xvfb() {
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
}
# A server a run before left behind (killed some other way) is given time to go.
for _ in $(seq 50); do
  [ -e "/tmp/.X${display#:}-lock" ] || break
  sleep 0.1
done
# A black root (-br): a mapped window nothing has been drawn in yet reads black.
Xvfb "$display" -screen 0 1600x1000x24 -br -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap stop_xvfb EXIT
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  if ! kill -0 "$xvfb" 2>/dev/null; then
    echo "Xvfb did not start on $display" >&2
    exit 1
  fi
  sleep 0.1
done
# A settings folder of its own, so that no remembered choice opens a camera.
export XDG_CONFIG_HOME="$(mktemp -d)"
trap 'stop_xvfb; rm -rf "$XDG_CONFIG_HOME"' EXIT
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$build/bench/startup/startup_harness" \
  "$hook" "$runs" \
  "minimal Qt Widgets:$build/bench/startup/startup_minimal" \
  "zorvat:$build/src/app/zorvat" \
  "zorvat --simulated-camera:$build/src/app/zorvat --simulated-camera" "$@"
