#!/usr/bin/env bash
# Runs one fuzz target for a bounded time: fuzz_one.sh <target binary> <seconds> <work root> <artifact root>.
# The target runs in its own folder, its temporary files included (TMPDIR), and leaves nothing
# behind; a failing one keeps its log and crash input in <artifact root>/<name> and exits 1.
set -uo pipefail
bin=$1 secs=$2 work_root=$3 artifact_root=$4
here=$(cd "$(dirname "$0")/.." && pwd)
name=${bin##*/fuzz_}
work="$work_root/$name"
artifacts="$artifact_root/$name"
rm -rf "$work" && mkdir -p "$work/corpus" "$work/tmp" "$artifacts"
[ -d "$here/fuzz/corpus/$name" ] && cp -r "$here/fuzz/corpus/$name/." "$work/corpus/"
if (cd "$work" && TMPDIR="$work/tmp" "$bin" -max_total_time="$secs" -rss_limit_mb=2048 -timeout=10 \
      -print_final_stats=0 -artifact_prefix="$artifacts/" "$work/corpus" >"$work/log" 2>&1); then
  echo "-- $name (${secs}s): $(grep -E '^Done|^#[0-9]+.*DONE' "$work/log" | tail -n 1)"
  rm -rf "$artifacts" "$work"
  exit 0
fi
{ echo "-- $name FAILED: $artifacts"; tail -n 60 "$work/log"; } 
cp "$work/log" "$artifacts/log"
rm -rf "$work"
exit 1
