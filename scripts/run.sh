#!/usr/bin/env bash
# Installs what is missing, builds, starts the sandbox server and runs the sample game against it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENTU_TESTS=OFF -DZENTU_BENCH=OFF
cmake --build build -j "$(nproc)"
exec bash scripts/demo.sh build
