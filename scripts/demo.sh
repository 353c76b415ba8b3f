#!/usr/bin/env bash
# Runs the main job from an existing build folder: the sample game as far as it goes.
set -euo pipefail
BUILD=${1:-build}
if [[ -x "$BUILD/demo/zentu-demo" ]]; then
  exec "$BUILD/demo/zentu-demo"
fi
echo "zentu: the sample game is not built yet" >&2
