#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the release configuration and runs the client
# in a working directory of its own (KV_WORKDIR, default ~/KestrelvanePRO).
#
# Without a display (no DISPLAY) the client runs under Xvfb for KV_RUN_SECONDS (default 20)
# and saves a screenshot KV_SCREENSHOT_DELAY (default 3) seconds after start into the working
# directory (screenshot.png), so a person can see what it showed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
cmake --preset release -S "$here" >/dev/null
cmake --build "$here/build/release" --target KestrelvanePRO

workdir=${KV_WORKDIR:-$HOME/KestrelvanePRO}
mkdir -p "$workdir"
cd "$workdir"
program="$here/build/release/app/KestrelvanePRO"
if [ -z "${DISPLAY:-}" ]; then
  export KV_SCREENSHOT="${KV_SCREENSHOT:-$workdir/screenshot.png}"
  seconds=${KV_RUN_SECONDS:-20}
  set +e
  timeout "$seconds" xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$@"
  rc=$?
  set -e
  echo "Kestrelvane PRO ran under Xvfb for at most ${seconds}s (exit $rc); screenshot: $KV_SCREENSHOT"
  [ "$rc" -eq 124 ] && rc=0
  exit "$rc"
fi
exec "$program" "$@"
