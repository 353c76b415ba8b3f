#!/usr/bin/env bash
# Builds every fuzz target with clang's libFuzzer, AddressSanitizer and UBSan
# (build-fuzzer/), then runs each for a budget in seconds (default 60) and
# reports its runs and findings. Seeds come from fuzz/corpus/NAME/ (read only);
# what libFuzzer adds goes to build-fuzzer/corpus/NAME/, crashes and the like
# to build-fuzzer/findings/NAME/. Exit status 1 when anything was found.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
bash scripts/install-deps.sh
missing=()
command -v clang++ >/dev/null || missing+=(clang)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || missing+=(libclang-rt-dev)
if ((${#missing[@]})); then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev
fi
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
build=build-fuzzer
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZENTU_SANITIZE=ON -DZENTU_FUZZ=ON -DZENTU_TESTS=OFF -DZENTU_BENCH=OFF -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link" -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link -Wno-error" >/dev/null
mapfile -t targets < "$build/fuzz/targets.txt"
(($#)) && targets=("$@")
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
found=0
summary=()
for t in "${targets[@]}"; do
  [[ -z "$t" ]] && continue
  work="$build/corpus/$t" findings="$build/findings/$t"
  mkdir -p "$work" "$findings"
  log="$build/findings/$t.log"
  echo "== $t: ${seconds}s"
  set +e
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$work" "fuzz/corpus/$t" >"$log" 2>&1
  rc=$?
  set -e
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  artifacts=$(find "$findings" -type f | wc -l)
  status="clean"
  if ((rc != 0 || artifacts > 0)); then
    status="FOUND $artifacts (exit $rc; see $log and $findings/)"
    found=1
  fi
  summary+=("$(printf '%-18s %12s runs  %s' "$t" "$runs" "$status")")
done
echo
echo "Fuzzing ${seconds}s per target:"
printf '%s\n' "${summary[@]}"
exit "$found"
