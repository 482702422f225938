#!/usr/bin/env bash
# The screenshot of scripts/screenshot.sh with a stock box open on a symbol: saves
# build/artifacts/stockbox.png (the box with its Level I panel, order entry, montage and prints).
#
#   scripts/screenshot_stockbox.sh [build-dir]   (default: build/release; KV_BUILD_DIR also works)
#
# KV_SHOT_SYMBOL (default MSFT) is the box's symbol; KV_SHOT_DELAY (default 10) is how many
# seconds after start the picture is taken.
set -euo pipefail
KV_SHOT_NAME=stockbox KV_SHOT_SYMBOL="${KV_SHOT_SYMBOL:-MSFT}" KV_SHOT_DELAY="${KV_SHOT_DELAY:-10}" \
  exec "$(dirname "$0")/screenshot.sh" "$@"
