#!/usr/bin/env bash
# Runs the real program with the widget fixture under Xvfb, then checks what it listed.
# Usage: smoke_xvfb.sh <program> <output folder> <checker.cmake>
set -u
program=$1 out=$2 checker=$3
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "smoke_xvfb: xvfb-run is missing (apt-get install xvfb): skipped"
  exit 77
fi
# A folder of its own for the run; the picture and the listing replace the kept ones at the
# end, so two runs of the suite side by side do not pull the folder from under each other.
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
mkdir -p "$run/work" "$run/out"
cd "$run/work"
unset QT_QPA_PLATFORM
here=$(cd "$(dirname "$0")" && pwd)
export LSAN_OPTIONS="suppressions=$here/lsan.supp:${LSAN_OPTIONS:-}"
KV_SMOKE_TEST="$run/out" timeout 90 xvfb-run -a -s "-screen 0 1280x1024x24" "$program"
rc=$?
if [ $rc -ne 0 ]; then
  echo "smoke_xvfb: the program exited with $rc"
  exit 1
fi
cmake -DLISTING="$run/out/widgets.txt" -DPNG="$run/out/smoke.png" -P "$checker" || exit 1
mkdir -p "$out" && cp "$run/out/widgets.txt" "$run/out/smoke.png" "$out/"
echo "smoke_xvfb: screenshot kept at $out/smoke.png"
