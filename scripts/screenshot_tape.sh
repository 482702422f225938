#!/usr/bin/env bash
# Pictures of the three tape windows with live rows from the simulated servers:
# build/artifacts/ticker.png, time_and_sales.png and position_monitor.png. Each window is opened
# from "トレードツール" and filled as a person does it (the ticker's symbols from "シンボル編集",
# a symbol typed into time and sales, the monitor on the account's positions), by the GUI
# end-to-end suite's tests under their own Xvfb against the simulator; each picture is the whole
# screen once the window shows live rows.
#
#   scripts/screenshot_tape.sh [build-dir]   (default: build/release; KV_BUILD_DIR also works)
#
# Without Xvfb or the built suite the script says so and exits 0 (skipped); a window that is not
# built, or does not fill, is skipped with one line saying why.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${KV_BUILD_DIR:-$here/build/release}}
case "$build" in /*) ;; *) build="$here/$build" ;; esac
suite="$build/tests/gui_e2e/test_gui_e2e"
out="$here/build/artifacts"

skip() { echo "screenshot skipped: $*"; exit 0; }
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
[ -x "$suite" ] || skip "$suite is not built"

log=$(mktemp)
trap 'rm -f "$log"' EXIT
mkdir -p "$out"
# The child's font and bus libraries keep process-wide caches: not our leaks.
export LSAN_OPTIONS="suppressions=$here/tests/gui/qt/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
tests=$("$suite" --gtest_list_tests 2>/dev/null)

# picture <name> <test> <shots folder> <step>
picture() {
  local name=$1 test=$2 folder=$3 step=$4
  rm -f "$out/$name.png"
  if ! grep -q "^  ${test#*.}\$" <<<"$tests"; then
    echo "screenshot of $name skipped: the window is not built yet (no test $test)"
    return
  fi
  rm -rf "$build/artifacts/gui/$folder"
  "$suite" --gtest_filter="$test" >"$log" 2>&1
  local pic
  pic=$(ls "$build/artifacts/gui/$folder"/*_"$step".png 2>/dev/null | head -n 1)
  if [ -n "$pic" ]; then
    cp "$pic" "$out/$name.png"
    echo "screenshot: $out/$name.png"
  else
    local why
    why=$(grep -m 1 -o 'FAIL [^:]*: .*' "$log" | cut -c1-200)
    echo "screenshot of $name skipped: its rows did not fill (${why:-see the $test test})"
  fi
}

picture ticker TapeGuiE2e.TickerFromTheMenuTakesItsSymbolsFromTheListDialog ticker ticker_live
picture time_and_sales TapeGuiE2e.TimeAndSalesFromTheMenuShowsHistoryThenLivePrints time_and_sales time_and_sales_live
picture position_monitor TapeGuiE2e.PositionMonitorFromTheMenuShowsTheAccountsSymbolsLive position_monitor position_monitor_live
exit 0
