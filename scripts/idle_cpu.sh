#!/usr/bin/env bash
# Measures the CPU that the real program uses while nothing happens: Kestrelvane PRO under
# Xvfb, logged in against kvsim with no feed (--rate 0), one stock box open. After a settling
# time it reads utime+stime of the process and of each of its threads from /proc twice, and
# prints the share of one core each used in between (the threads sorted by use).
#
#   scripts/idle_cpu.sh [build-dir]     (default: build/release; KV_BUILD_DIR also works)
#
# KV_IDLE_SECONDS (default 60) is the measured time, KV_IDLE_SETTLE (default 15) the seconds
# waited first, KV_IDLE_DISPLAY (default :57) the X display to use, KV_IDLE_SYMBOL (default MSFT)
# the stock box's symbol and KV_IDLE_RATE (default 0) the simulator's quotes per second. Without
# Xvfb or the built programs the script says so and exits 0 (skipped).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${KV_BUILD_DIR:-$here/build/release}}
case "$build" in /*) ;; *) build="$here/$build" ;; esac
program="$build/app/KestrelvanePRO"
sim="$build/sim/main/kvsim"
seconds=${KV_IDLE_SECONDS:-60}
settle=${KV_IDLE_SETTLE:-15}
display=${KV_IDLE_DISPLAY:-:57}

skip() { echo "idle measurement skipped: $*"; exit 0; }
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
[ -x "$program" ] || skip "$program is not built"
[ -x "$sim" ] || skip "$sim is not built"
[ -e "/tmp/.X11-unix/X${display#:}" ] && skip "display $display is in use"

work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; wait "${pids[$i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
[ -e "/tmp/.X11-unix/X${display#:}" ] || skip "Xvfb did not start"

cd "$work"
"$sim" --quiet --rate "${KV_IDLE_RATE:-0}" >"$work/kvsim.log" 2>&1 &
sim_pid=$!
pids+=($sim_pid)
for _ in $(seq 1 50); do grep -q '^gateway ' "$work/kvsim.log" 2>/dev/null && break; sleep 0.1; done
grep -q '^gateway ' "$work/kvsim.log" || { cat "$work/kvsim.log"; echo "kvsim did not start"; exit 1; }

env DISPLAY="$display" KV_DEMO_OPEN_STOCKBOX="${KV_IDLE_SYMBOL:-MSFT}" \
  KV_DEMO_USER="${KV_DEMO_USER:-demo}" KV_DEMO_ACCOUNT="${KV_DEMO_ACCOUNT:-DEMO0001}" "$program" >"$work/program.log" 2>&1 &
pid=$!
pids+=($pid)
sleep "$settle"
kill -0 "$pid" 2>/dev/null || { tail -n 40 "$work/program.log"; echo "the program ended early"; exit 1; }

# utime+stime (fields 14 and 15; the name in parentheses may hold spaces) of a stat file.
ticks() { sed 's/^.*) //' "$1" 2>/dev/null | awk '{print $12 + $13}'; }
snapshot() {
  local out=$1
  : >"$out"
  for t in /proc/"$pid"/task/*; do
    echo "$(basename "$t") $(ticks "$t/stat") $(tr ' ' '_' <"$t/comm")" >>"$out"
  done
  echo "process $(ticks /proc/"$pid"/stat) KestrelvanePRO" >>"$out"
  echo "kvsim $(ticks /proc/"$sim_pid"/stat) kvsim" >>"$out"
}
snapshot "$work/before"
start=$(date +%s.%N)
sleep "$seconds"
snapshot "$work/after"
end=$(date +%s.%N)
hz=$(getconf CLK_TCK)

secs=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
usage() {
  awk -v hz="$hz" -v secs="$secs" -v want="$1" '
    NR == FNR { before[$1] = $2; next }
    { used = $2 - ($1 in before ? before[$1] : 0); pct = 100 * used / hz / secs
      is_total = ($1 == "process" || $1 == "kvsim")
      if (want == "threads" && !is_total) printf "%7.2f%%  %s (tid %s)\n", pct, $3, $1
      if (want == "totals" && is_total) printf "%7.2f%%  %s\n", pct, ($1 == "process" ? "KestrelvanePRO, all threads" : "kvsim") }
  ' "$work/before" "$work/after"
}
echo "CPU over ${secs} s, as a share of one core:"
usage threads | sort -rn
usage totals
