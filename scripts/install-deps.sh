#!/usr/bin/env bash
# Installs the Debian packages the project needs (only what is missing).
set -euo pipefail
PACKAGES=(
  cmake ninja-build g++ pkg-config ccache git python3 gzip
  libcurl4-openssl-dev libsqlite3-dev zlib1g-dev libplist-dev nlohmann-json3-dev
  libssl-dev uuid-dev libgtest-dev libgmock-dev googletest libbenchmark-dev
  libcpp-httplib-dev libcairo2-dev libpango1.0-dev fonts-noto-cjk libleveldb-dev wrk
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
