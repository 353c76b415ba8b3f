#!/usr/bin/env bash
# Runs the sample game against a sandbox server started for this run, then stops the server.
#   bash scripts/demo.sh [BUILD_DIR]
set -euo pipefail
BUILD=${1:-build}
SANDBOX="$BUILD/server/zentu-sandbox"
DEMO="$BUILD/demo/zentu-demo"
for program in "$SANDBOX" "$DEMO"; do
  if [[ ! -x "$program" ]]; then
    echo "zentu: $program is not built yet (build with: cmake --build $BUILD)" >&2
    exit 1
  fi
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/zentu-demo.XXXXXX")
SANDBOX_PID=""
stop_sandbox() {
  if [[ -n "$SANDBOX_PID" ]] && kill -0 "$SANDBOX_PID" 2>/dev/null; then
    kill -TERM "$SANDBOX_PID" 2>/dev/null || true
    wait "$SANDBOX_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap stop_sandbox EXIT

# A free port on 127.0.0.1, a database of its own for this run; the sandbox prints where it listens.
"$SANDBOX" --port 0 --memory >"$WORK/sandbox.log" 2>&1 </dev/null &
SANDBOX_PID=$!
URL=""
for _ in $(seq 1 1200); do
  URL=$(sed -n 's/^zentu-sandbox: listening on \(http:\/\/[^ ]*\).*/\1/p' "$WORK/sandbox.log" | head -n 1)
  [[ -n "$URL" ]] && break
  if ! kill -0 "$SANDBOX_PID" 2>/dev/null; then
    echo "zentu: the sandbox server did not start:" >&2
    cat "$WORK/sandbox.log" >&2
    exit 1
  fi
  sleep 0.05
done
if [[ -z "$URL" ]]; then
  echo "zentu: the sandbox server did not say where it listens:" >&2
  cat "$WORK/sandbox.log" >&2
  exit 1
fi
echo "zentu: sandbox server at $URL"

status=0
"$DEMO" --publisher "$URL" --data "$WORK/data" </dev/null || status=$?
echo "zentu: sample game finished with status $status; sandbox log:"
tail -n 40 "$WORK/sandbox.log" | sed "s/^/  /"
exit "$status"
