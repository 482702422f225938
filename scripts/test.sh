#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine and runs every test: the ASan+UBSan build under CTest,
# each fuzz target for a bounded time (KV_FUZZ_SECONDS, default 10) and a smoke run of each
# benchmark. CTest runs last, so its summary closes the output.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
"$here/scripts/setup.sh"
jobs=$(nproc)

echo "== build: asan"
cmake --preset asan >/dev/null
cmake --build build/asan -j "$jobs"

echo "== build: fuzz (clang libFuzzer)"
cmake --preset fuzz >/dev/null
cmake --build build/fuzz -j "$jobs" --target fuzz_all

echo "== fuzz"
secs=${KV_FUZZ_SECONDS:-10}
for f in build/fuzz/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name=${f##*/fuzz_}
  work=$(mktemp -d)
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/"
  echo "-- $name (${secs}s)"
  if ! "$f" -max_total_time="$secs" -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 \
        "$work" >"$work.log" 2>&1; then
    tail -n 60 "$work.log"
    echo "fuzz target $name failed"
    exit 1
  fi
  grep -E '^Done|^#[0-9]+.*DONE' "$work.log" | tail -n 1 || true
  rm -rf "$work" "$work.log"
done

echo "== benchmarks (smoke)"
# The system's font and bus libraries keep caches for the whole process; not our leaks.
export LSAN_OPTIONS="suppressions=$here/tests/gui/qt/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
for b in build/asan/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "-- ${b##*/}"
  "$b" --benchmark_min_time=0.01 >/dev/null
done

echo "== screenshots (build/artifacts; a failure here is reported, not a test failure)"
for shot in screenshot.sh screenshot_stockbox.sh; do
  ASAN_OPTIONS=detect_leaks=0 "$here/scripts/$shot" build/asan || echo "$shot did not produce its picture"
done

echo "== tests"
rc=0
ctest --preset asan -j "$jobs" || rc=$?
# The GUI end-to-end suite's screenshots (one folder per scenario) join the other pictures.
if [ -d build/asan/artifacts/gui ]; then
  rm -rf build/artifacts/gui && mkdir -p build/artifacts && cp -r build/asan/artifacts/gui build/artifacts/gui
fi
exit $rc
