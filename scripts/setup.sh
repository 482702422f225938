#!/usr/bin/env bash
# Installs what the build, the tests and the program need on Debian 12 (as root, or with sudo).
# Idempotent: asks apt only for what is missing.
set -euo pipefail

packages=(
  cmake ninja-build ccache g++ clang lld libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth imagemagick openbox libxtst6
  qt6-base-dev qt6-translations-l10n fonts-noto-cjk
  libcurl4-openssl-dev libssl-dev openssl python3-pyftpdlib
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
