#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the release configuration and runs the client
# in a working directory of its own (KV_WORKDIR, default ~/KestrelvanePRO), logged in against
# the simulated brokerage servers (kvsim, started here on its default loopback ports and
# stopped when the client ends).
#
# The log-in is automatic for the demo: user KV_DEMO_USER (default "demo") with the simulator's
# fixed demo password, account KV_DEMO_ACCOUNT (default DEMO0001). No real password is used.
# KV_DEMO_OPEN_COMPARE=QQQ,MSFT (",1" after them for the dual-axis mode) opens a compare chart of
# two symbols once logged in.
#
# Without a display (no DISPLAY) the client runs under Xvfb for KV_RUN_SECONDS (default 20)
# and saves a screenshot KV_SCREENSHOT_DELAY (default 3) seconds after start into the working
# directory (screenshot.png), so a person can see what it showed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
cmake --preset release -S "$here" >/dev/null
cmake --build "$here/build/release" --target KestrelvanePRO kvsim kvdde

workdir=${KV_WORKDIR:-$HOME/KestrelvanePRO}
mkdir -p "$workdir"
cd "$workdir"
# The simulated brokerage's exchange rates, which the client reads after log-in.
cp "$here/sim/data/Currency.csv" "$workdir/Currency.csv"
# The simulated brokerage's futures products, read after log-in.
cp "$here/sim/data/FuturesInfo.txt" "$workdir/FuturesInfo.txt"
# The hotkey scripts' function dictionary; a user's own edited copy is kept.
[ -e "$workdir/dictionary.ini" ] || cp "$here/sim/data/dictionary.ini" "$workdir/dictionary.ini"
program="$here/build/release/app/KestrelvanePRO"
sim="$here/build/release/sim/main/kvsim"

"$sim" --quiet >"$workdir/kvsim.log" 2>&1 &
sim_pid=$!
stop_sim() { kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; }
trap stop_sim EXIT
# The client's gateway is at loopback port 39898; wait until kvsim listens there.
for _ in $(seq 1 50); do
  grep -q '^gateway ' "$workdir/kvsim.log" 2>/dev/null && break
  kill -0 "$sim_pid" 2>/dev/null || { echo "kvsim did not start:"; cat "$workdir/kvsim.log"; exit 1; }
  sleep 0.1
done

export KV_DEMO_USER="${KV_DEMO_USER:-demo}"
export KV_DEMO_ACCOUNT="${KV_DEMO_ACCOUNT:-DEMO0001}"
if [ -z "${DISPLAY:-}" ]; then
  export KV_SCREENSHOT="${KV_SCREENSHOT:-$workdir/screenshot.png}"
  export KV_SCREENSHOT_DELAY="${KV_SCREENSHOT_DELAY:-5}"
  seconds=${KV_RUN_SECONDS:-20}
  set +e
  timeout "$seconds" xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$@"
  rc=$?
  set -e
  # The time limit ending the run is the normal end here, not a failure.
  [ "$rc" -eq 124 ] && rc=0
  if [ "$rc" -eq 0 ]; then
    echo "Kestrelvane PRO ran under Xvfb (no window manager) for ${seconds}s; screenshot: $KV_SCREENSHOT"
  else
    echo "Kestrelvane PRO ended with exit code $rc under Xvfb; screenshot: $KV_SCREENSHOT"
  fi
  exit "$rc"
fi
set +e
"$program" "$@"
rc=$?
set -e
exit "$rc"
