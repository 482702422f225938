#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine and runs every test: the ASan+UBSan build under CTest,
# each fuzz target for a bounded time (KV_FUZZ_SECONDS, default 10) and a smoke run of each
# benchmark. A failing fuzz target or benchmark does not stop the run: every stage runs, CTest
# last, so its summary closes the output; what else failed is listed after it and the script
# then fails.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
"$here/scripts/setup.sh"
jobs=$(nproc)

echo "== build: asan"
cmake --preset asan >/dev/null
cmake --build build/asan -j "$jobs"

failures=()

echo "== build: fuzz (clang libFuzzer)"
fuzz_built=1
{ cmake --preset fuzz >/dev/null && cmake --build build/fuzz -j "$jobs" --target fuzz_all; } ||
  { fuzz_built=0; failures+=("fuzz build"); }

echo "== fuzz"
# Each target runs in its own folder below the build folder, its temporary files included
# (TMPDIR), and leaves nothing behind; a failing one keeps its log and crash input in
# build/fuzz/artifacts/<target>.
secs=${KV_FUZZ_SECONDS:-10}
fuzz_work="$here/build/fuzz/work"
fuzz_artifacts="$here/build/fuzz/artifacts"
rm -rf "$fuzz_work" "$fuzz_artifacts"
for f in build/fuzz/fuzz/fuzz_*; do
  [ "$fuzz_built" = 1 ] && [ -x "$f" ] || continue
  name=${f##*/fuzz_}
  work="$fuzz_work/$name"
  artifacts="$fuzz_artifacts/$name"
  mkdir -p "$work/corpus" "$work/tmp" "$artifacts"
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/corpus/"
  echo "-- $name (${secs}s)"
  if (cd "$work" && TMPDIR="$work/tmp" "$here/$f" -max_total_time="$secs" -rss_limit_mb=2048 -timeout=10 \
        -print_final_stats=0 -artifact_prefix="$artifacts/" "$work/corpus" >"$work/log" 2>&1); then
    grep -E '^Done|^#[0-9]+.*DONE' "$work/log" | tail -n 1 || true
    rm -rf "$artifacts"
  else
    tail -n 60 "$work/log"
    cp "$work/log" "$artifacts/log"
    echo "fuzz target $name failed: $artifacts"
    failures+=("fuzz target $name ($artifacts)")
  fi
  rm -rf "$work"
done
rm -rf "$fuzz_work"
rmdir "$fuzz_artifacts" 2>/dev/null || true

echo "== benchmarks (smoke)"
# The system's font and bus libraries keep caches for the whole process; not our leaks.
export LSAN_OPTIONS="suppressions=$here/tests/gui/qt/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
for b in build/asan/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "-- ${b##*/}"
  if ! "$b" --benchmark_min_time=0.01 >/dev/null; then
    echo "benchmark ${b##*/} failed"
    failures+=("benchmark ${b##*/}")
  fi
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
if [ ${#failures[@]} -gt 0 ]; then
  echo "== failed before the tests"
  printf '  %s\n' "${failures[@]}"
  [ "$rc" -ne 0 ] && echo "  ctest (exit $rc)"
  exit 1
fi
exit $rc
