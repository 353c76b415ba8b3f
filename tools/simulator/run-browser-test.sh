#!/usr/bin/env bash
# The simulator's browser test, as ctest runs it:
#   run-browser-test.sh <zentu-simulator program> <output folder>
# Fails with a message (it never skips) when chromium or the node packages are missing.
set -euo pipefail
cd "$(dirname "$0")"
export ZENTU_SIMULATOR="$1"
out="${2:-test-results}"
export ZENTU_CHROMIUM="${ZENTU_CHROMIUM:-/usr/bin/chromium}"
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
if [[ ! -x "$ZENTU_CHROMIUM" ]]; then
  echo "FAILED: no chromium at $ZENTU_CHROMIUM; install Debian's chromium package (bash scripts/install-deps.sh)" >&2
  exit 1
fi
if ! command -v node >/dev/null || [[ ! -f node_modules/@playwright/test/cli.js ]]; then
  echo "FAILED: node or the test's node packages are missing; run bash scripts/install-deps.sh (npm ci in tools/simulator)" >&2
  exit 1
fi
exec node node_modules/@playwright/test/cli.js test --output "$out"
