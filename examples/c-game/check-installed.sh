#!/usr/bin/env bash
# check-installed.sh BUILD [CC]: installs the build folder BUILD into a temporary
# prefix, builds this example out of tree against it twice (CMake's find_package,
# then pkg-config and the C compiler alone), and runs each build against the
# installed sandbox on a free port until the game has heard its login notification.
set -euo pipefail
build=$(cd "$1" && pwd)
cc=${2:-cc}
src=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/zentu-c-game.XXXXXX")
sandbox_pid=""
cleanup() {
  if [ -n "$sandbox_pid" ]; then kill "$sandbox_pid" 2>/dev/null || true; wait "$sandbox_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
step() { echo "== $* ($(( $(date +%s) - start )) s)"; }
start=$(date +%s)

prefix=$work/prefix
step "install into $prefix"
cmake --install "$build" --prefix "$prefix" --component sdk >/dev/null
cmake --install "$build" --prefix "$prefix" --component programs >/dev/null
libdir=$(dirname "$(find "$prefix" -name zentu.pc | head -n 1)")
export PKG_CONFIG_PATH="$libdir${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}"

step "build with find_package(ZentuSDK)"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$src" -B "$work/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_COMPILER="$cc" "${launcher[@]}" >/dev/null
cmake --build "$work/cmake" >/dev/null

step "build with pkg-config"
# shellcheck disable=SC2046  # pkg-config's flags are meant to split
"$cc" -std=c99 -Wall -Wextra -Werror -o "$work/c-game-pc" "$src/main.c" \
  -DZENTU_RESOURCE_DIR="\"$(pkg-config --variable=resourcedir zentu)\"" $(pkg-config --cflags --libs zentu-demo)

step "start the installed sandbox"
"$prefix/bin/zentu-sandbox" --port 0 --memory --hash-cost 1000 --log-level warn >"$work/sandbox.log" 2>&1 &
sandbox_pid=$!
url=""
for _ in $(seq 1 200); do
  url=$(sed -n 's/^zentu-sandbox: listening on \(http[^ ]*\).*/\1/p' "$work/sandbox.log")
  [ -n "$url" ] && break
  kill -0 "$sandbox_pid" 2>/dev/null || { cat "$work/sandbox.log"; exit 1; }
  sleep 0.1
done
[ -n "$url" ] || { echo "the sandbox printed no address"; cat "$work/sandbox.log"; exit 1; }

for game in "$work/cmake/c-game" "$work/c-game-pc"; do
  step "run $(basename "$game") against $url"
  "$game" --server "$url" --data "$work/data-$(basename "$game")" --timeout 90 | tee "$work/game.log"
  grep -q '<- kZentuSDKNotiLogin {"error":0' "$work/game.log"
  if grep -q 'sandbox123' "$work/game.log"; then echo "the password reached the output"; exit 1; fi
done
step "done"
