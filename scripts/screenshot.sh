#!/usr/bin/env bash
# Starts the real program under Xvfb, logged in against the simulated servers (kvsim), and saves
# a picture of the whole screen to build/artifacts/mainframe.png: the main frame with its menu,
# tool bars and status bar.
#
#   scripts/screenshot.sh [build-dir]      (default: build/release; KV_BUILD_DIR also works)
#
# KV_SHOT_DELAY (default 8) is how many seconds after start the picture is taken; KV_SHOT_NAME
# names the picture (default mainframe) and KV_SHOT_SYMBOL opens a stock box on that symbol. Without
# Xvfb, ImageMagick's import or the built programs the script says so and exits 0 (skipped).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${KV_BUILD_DIR:-$here/build/release}}
case "$build" in /*) ;; *) build="$here/$build" ;; esac
program="$build/app/KestrelvanePRO"
sim="$build/sim/main/kvsim"
out="$here/build/artifacts/${KV_SHOT_NAME:-mainframe}.png"
delay=${KV_SHOT_DELAY:-8}

skip() { echo "screenshot skipped: $*"; exit 0; }
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
command -v import >/dev/null || skip "ImageMagick (import) is not installed"
[ -x "$program" ] || skip "$program is not built"
[ -x "$sim" ] || skip "$sim is not built"

work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; wait "${pids[$i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A display nobody uses.
display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || skip "no free X display number"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
[ -e "/tmp/.X11-unix/X${display#:}" ] || skip "Xvfb did not start"

cd "$work"
"$sim" --quiet >"$work/kvsim.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do
  grep -q '^gateway ' "$work/kvsim.log" 2>/dev/null && break
  sleep 0.1
done
grep -q '^gateway ' "$work/kvsim.log" || { cat "$work/kvsim.log"; echo "kvsim did not start"; exit 1; }

env DISPLAY="$display" ${KV_SHOT_SYMBOL:+"KV_DEMO_OPEN_STOCKBOX=$KV_SHOT_SYMBOL"} \
  KV_DEMO_USER="${KV_DEMO_USER:-demo}" KV_DEMO_ACCOUNT="${KV_DEMO_ACCOUNT:-DEMO0001}" "$program" >"$work/program.log" 2>&1 &
pids+=($!)
sleep "$delay"
kill -0 "${pids[-1]}" 2>/dev/null || { tail -n 40 "$work/program.log"; echo "the program ended early"; exit 1; }

mkdir -p "$(dirname "$out")"
import -display "$display" -window root "$out"
echo "screenshot: $out"
