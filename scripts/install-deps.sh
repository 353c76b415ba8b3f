#!/usr/bin/env bash
# Installs the Debian packages the project needs (only what is missing).
set -euo pipefail
PACKAGES=(
  cmake ninja-build g++ pkg-config ccache git python3 gzip
  libcurl4-openssl-dev libsqlite3-dev zlib1g-dev libplist-dev nlohmann-json3-dev
  libssl-dev uuid-dev libgtest-dev libgmock-dev googletest libbenchmark-dev
  libcpp-httplib-dev libcairo2-dev libpango1.0-dev fonts-noto-cjk libleveldb-dev wrk
  chromium
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The simulator's browser test runs on Node.js; a machine that already has node and npm keeps its own.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]})); then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The browser test's node packages (Playwright drives the chromium above: no browser download).
sim=tools/simulator
cd "$(dirname "$0")/.."
# node_modules/.installed-lock is the lock file the last install used.
if ! cmp -s "$sim/package-lock.json" "$sim/node_modules/.installed-lock" 2>/dev/null; then
  (cd "$sim" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  cp "$sim/package-lock.json" "$sim/node_modules/.installed-lock"
fi
