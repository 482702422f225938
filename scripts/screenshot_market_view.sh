#!/usr/bin/env bash
# A picture of the market view with a dozen live rows from the simulated servers (stocks,
# sub-dollar stocks, an option and two fraction-priced futures): build/artifacts/market_view.png.
# The window is opened from "トレードツール > マーケットビュー" and filled by typing and by
# "シンボル追加", as a person does, by the GUI end-to-end suite's market view test under its own
# Xvfb against the simulator; the picture is the whole screen once every row ticks.
#
#   scripts/screenshot_market_view.sh [build-dir]   (default: build/release; KV_BUILD_DIR also works)
#
# Without Xvfb or the built suite the script says so and exits 0 (skipped); a window that does
# not fill says so on one line.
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
rm -rf "$build/artifacts/gui/market_view"
"$suite" --gtest_filter="GuiE2e.MarketViewFromTheMenuAddsSymbolsSortsAndTicks" >"$log" 2>&1

pic=$(ls "$build/artifacts/gui/market_view"/*_market_view_live.png 2>/dev/null | head -n 1)
if [ -n "$pic" ]; then
  cp "$pic" "$out/market_view.png"
  echo "screenshot: $out/market_view.png"
else
  rm -f "$out/market_view.png"
  why=$(grep -m 1 -o 'FAIL [^:]*: .*' "$log" | cut -c1-200)
  echo "screenshot of the market view skipped: its rows did not fill (${why:-see the GuiE2e.MarketViewFromTheMenuAddsSymbolsSortsAndTicks test})"
fi
exit 0
