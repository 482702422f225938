#!/usr/bin/env bash
# Pictures of the book windows on MSFT with live simulated data: build/artifacts/book_arca.png,
# book_nyse.png, book_adap.png and book_inca.png. Each book is opened as a person opens it (ARCA
# from "トレードツール > ブック", NYSE and Nasdaq ADAP from "トレードツール", INCA from its ".inc"
# document by "ファイル > 開く") by the GUI end-to-end suite's BookWindows test, under its own Xvfb
# against the simulator; the picture is the whole screen once both sides show rows.
#
#   scripts/screenshot_books.sh [build-dir]   (default: build/release; KV_BUILD_DIR also works)
#
# A book whose window does not open or fill says so on one line and is skipped; without Xvfb or
# the built suite the script says so and exits 0 (skipped).
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${KV_BUILD_DIR:-$here/build/release}}
case "$build" in /*) ;; *) build="$here/$build" ;; esac
suite="$build/tests/gui_e2e/test_gui_e2e"
out="$here/build/artifacts"

skip() { echo "screenshot skipped: $*"; exit 0; }
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
[ -x "$suite" ] || skip "$suite is not built"

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$out"

# The child's font and bus libraries keep process-wide caches: not our leaks.
export LSAN_OPTIONS="suppressions=$here/tests/gui/qt/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
kinds=(ARCA NYSE ADAP INCA)
# Each run has its own display, simulator and working folder: they run side by side.
for kind in "${kinds[@]}"; do
  rm -rf "$build/artifacts/gui/book_$kind"
  "$suite" --gtest_filter="Kinds/BookWindows.ShowMsftLiveFromWhereAPersonOpensThem/$kind" >"$work/$kind.log" 2>&1 &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
pids=()

missing=0
for kind in "${kinds[@]}"; do
  lower=$(echo "$kind" | tr 'A-Z' 'a-z')
  pic=$(ls "$build/artifacts/gui/book_$kind"/*_book_filled.png 2>/dev/null | head -n 1)
  if [ -n "$pic" ]; then
    cp "$pic" "$out/book_$lower.png"
    echo "screenshot: $out/book_$lower.png"
  else
    rm -f "$out/book_$lower.png"
    why=$(grep -m 1 -o 'FAIL [^:]*: .*' "$work/$kind.log" | cut -c1-200)
    echo "screenshot of the $kind book skipped: its window did not show MSFT (${why:-see the BookWindows.$kind test})"
    missing=$((missing + 1))
  fi
done
[ "$missing" -lt "${#kinds[@]}" ] || echo "no book picture was made"
exit 0
