#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the release configuration and runs the client
# in a working directory of its own (KV_WORKDIR, default ~/KestrelvanePRO).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
cmake --preset release -S "$here" >/dev/null
cmake --build "$here/build/release" --target KestrelvanePRO

workdir=${KV_WORKDIR:-$HOME/KestrelvanePRO}
mkdir -p "$workdir"
cd "$workdir"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a "$here/build/release/app/KestrelvanePRO" "$@"
fi
exec "$here/build/release/app/KestrelvanePRO" "$@"
