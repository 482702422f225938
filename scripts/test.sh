#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine and runs every test: one build (clang with ASan, UBSan and
# the fuzzer's coverage) serves CTest, the fuzz targets and a smoke run of each benchmark. The
# fuzz targets run side by side within a bounded time (KV_FUZZ_BUDGET seconds of wall time in
# all, default 180; KV_FUZZ_SECONDS fixes each target's time instead): each target, as it starts,
# gets its share of what is left of the budget, less what a target has cost so far beyond the
# seconds it was given (libFuzzer stops only once more than those whole seconds have passed, so
# a second runs two; start, exit, corpus copy), and at least 1 s. A target still replays all of
# its corpus when that takes longer than its time. The floor costs each target about 2.5 s on a
# free core, so with many targets on few cores (120 on two: 150 s or more) the floor, not the
# budget, sets the stage's time. A failing fuzz target or
# benchmark does not stop the run: every stage runs, CTest last, so its summary closes the
# output; what else failed is listed after it and the script then fails.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
"$here/scripts/setup.sh"
jobs=$(nproc)
t0=$(date +%s)
stage() { echo "== $1 (at $(( $(date +%s) - t0 )) s)"; }

stage "build: asan (clang, ASan+UBSan, fuzz targets included)"
cmake --preset asan >/dev/null
cmake --build build/asan -j "$jobs"

failures=()

stage "fuzz"
fuzz_work="$here/build/asan/fuzz/work"
fuzz_artifacts="$here/build/artifacts/fuzz"
rm -rf "$fuzz_work" "$fuzz_artifacts"
targets=(build/asan/fuzz/fuzz_*)
mkdir -p "$fuzz_work"
if [ -n "${KV_FUZZ_SECONDS:-}" ]; then
  echo "${#targets[@]} targets, ${KV_FUZZ_SECONDS}s each, $jobs at a time"
else
  budget=${KV_FUZZ_BUDGET:-180}
  echo "${#targets[@]} targets within ${budget}s, $jobs at a time"
fi
# fuzz_next <index> <target>: with a fixed time, that; else the target's share of the cores'
# time left before the deadline (the targets still running count half), less what a target has
# cost beyond its fuzzing so far on average (start, exit, corpus copy and a replay longer than
# its time; 1.5 s before any has finished), at least 1 s and at most 60 s.
fuzz_next() {
  local secs start=$EPOCHREALTIME
  if [ -n "${KV_FUZZ_SECONDS:-}" ]; then
    secs=$KV_FUZZ_SECONDS
  else
    secs=$(awk -v now="$start" -v end="$fuzz_deadline" -v jobs="$fuzz_jobs" -v left=$(( fuzz_count - $1 )) \
      '{ sum += $1; n++ }
       END { rest = end - now; share = rest * jobs / (left + (jobs - 1) / 2); if (share > rest) share = rest
             s = int(share - (n ? sum / n : 1.5) + 0.5); print (s < 1 ? 1 : (s > 60 ? 60 : s)) }' \
      "$fuzz_work/overheads")
  fi
  "$fuzz_one" "$2" "$secs" "$fuzz_work" "$fuzz_artifacts"
  local rc=$?
  awk -v a="$start" -v b="$EPOCHREALTIME" -v s="$secs" 'BEGIN { print b - a - s }' >>"$fuzz_work/overheads"
  return $rc
}
export -f fuzz_next
: >"$fuzz_work/overheads"
i=0
for t in "${targets[@]}"; do echo "$i $here/$t"; i=$(( i + 1 )); done |
  fuzz_deadline=$(( $(date +%s) + ${budget:-0} )) fuzz_jobs=$jobs fuzz_count=${#targets[@]} \
  fuzz_work=$fuzz_work fuzz_artifacts=$fuzz_artifacts fuzz_one=$here/scripts/fuzz_one.sh \
  xargs -P "$jobs" -L 1 bash -c 'fuzz_next "$@"' _ || true
for a in "$fuzz_artifacts"/*; do
  [ -d "$a" ] && failures+=("fuzz target ${a##*/} ($a)")
done
rm -rf "$fuzz_work"
rmdir "$fuzz_artifacts" 2>/dev/null || true

stage "benchmarks (smoke)"
# The system's font and bus libraries keep caches for the whole process; not our leaks.
export LSAN_OPTIONS="suppressions=$here/tests/gui/qt/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# Side by side, as many as there are cores: each only has to run, not to measure.
bench_failed="$here/build/asan/bench/failed"
rm -rf "$bench_failed" && mkdir -p "$bench_failed"
for b in build/asan/bench/bench_*; do [ -x "$b" ] && echo "$b"; done |
  xargs -P "$jobs" -I{} bash -c 'echo "-- ${1##*/}"; "$1" --benchmark_min_time=0.01 >/dev/null || { echo "benchmark ${1##*/} failed"; touch "$2/${1##*/}"; }' _ {} "$bench_failed" ||
  true
for f in "$bench_failed"/*; do
  [ -e "$f" ] && failures+=("benchmark ${f##*/}")
done
rm -rf "$bench_failed"

stage "screenshots (build/artifacts; a failure here is reported, not a test failure)"
for shot in screenshot.sh screenshot_stockbox.sh screenshot_books.sh screenshot_market_view.sh; do
  ASAN_OPTIONS=detect_leaks=0 "$here/scripts/$shot" build/asan || echo "$shot did not produce its picture"
done

stage "busy feed (a short smoke of scripts/busy_minute.py)"
# The real program with a dozen live windows and keys sending orders, kvsim's feed at two small
# rates for a few seconds each: it must report, and lose no protected frame.
if ! ASAN_OPTIONS=detect_leaks=0 python3 "$here/scripts/busy_minute.py" build/asan --rates 2000,4000 --seconds 6 \
     --settle 25 --windows 12 --key-ms 400 --check; then
  failures+=("busy-feed smoke (scripts/busy_minute.py)")
fi

stage "tests"
rc=0
ctest --preset asan -j "$jobs" || rc=$?
# The quote windows' pictures are the steps the suite's scenarios just saved.
ASAN_OPTIONS=detect_leaks=0 "$here/scripts/screenshot_windows.sh" --from-tests build/asan ||
  echo "screenshot_windows.sh did not produce its pictures"
stage "end"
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
