#!/usr/bin/env bash
# Start-up of the program against a minimal Qt Widgets window, side by side in one
# run under a private Xvfb display.
#   bash bench/startup/run.sh [RUNS] [BUILD_DIR] ['label:program args' ...]
# Further programs (another build, say) are measured in the same run.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs="${1:-15}"
build="$(cd "${2:-${BUILD_DIR:-build}}" && pwd)"
shift $(( $# < 2 ? $# : 2 ))
display=":${STARTUP_DISPLAY:-91}"
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.1
done
# A settings folder of its own, so that no remembered choice opens a camera.
export XDG_CONFIG_HOME="$(mktemp -d)"
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$XDG_CONFIG_HOME"' EXIT
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$build/bench/startup/startup_harness" \
  "$build/bench/startup/libstartup_firstpaint.so" "$runs" \
  "minimal Qt Widgets:$build/bench/startup/startup_minimal" \
  "zorvat:$build/src/app/zorvat" \
  "zorvat --simulated-camera:$build/src/app/zorvat --simulated-camera" "$@"
