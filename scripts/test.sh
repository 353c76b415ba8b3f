#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan, runs every test
# with leak detection on. The tests include fuzz_replay.NAME: each fuzz target run
# once over its committed corpus (fuzz/corpus/NAME) in this build; libFuzzer
# itself runs through scripts/fuzz.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Compiler cache keyed on paths relative to the checkout, so any clone reuses it.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZENTU_SANITIZE=ON -DZENTU_BENCH=OFF
cmake --build build-asan -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j "$(nproc)" --timeout 600
