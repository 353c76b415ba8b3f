#!/usr/bin/env bash
# Soak run of the sandbox server (not part of the test command): starts
# zentu-sandbox on a free port with a file database in a temporary folder,
# runs sandbox_soak against it (four connections of logins, orders and
# user-centre lists, twenty slow clients) and prints rate, p99, resident memory
# and database size over time. Ten minutes unless SOAK_SECONDS says otherwise.
#
#   bench/sandbox/soak.sh [BUILD_DIR]      (a Release build with -DZENTU_BENCH=ON)
#
# SOAK_SERVER_ARGS adds zentu-sandbox options, e.g. a short login lifetime and
# a cheaper password hash so that pruning shows within minutes:
#   SOAK_SECONDS=120 SOAK_SERVER_ARGS="--hash-cost 1000 --sign-lifetime 60" bench/sandbox/soak.sh build-load-rel
set -euo pipefail
build=${1:-build-server-rel}
seconds=${SOAK_SECONDS:-600}
interval=${SOAK_INTERVAL:-30}
server=$build/server/zentu-sandbox
soak=$build/bench/sandbox/sandbox_soak
for program in "$server" "$soak"; do
  [[ -x $program ]] || { echo "soak.sh: $program not built (cmake --build $build --target zentu-sandbox sandbox_soak)" >&2; exit 2; }
done

dir=$(mktemp -d)
out=$dir/server.out
# shellcheck disable=SC2086 # the extra options are split on purpose
"$server" --port 0 --db "$dir/soak.db" --log-level warn ${SOAK_SERVER_ARGS:-} >"$out" 2>"$dir/server.err" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$dir"' EXIT
port=
for _ in $(seq 1 600); do
  port=$(sed -n 's/.*(port \([0-9]*\)).*/\1/p' "$out" | head -1)
  [[ -n $port ]] && break
  kill -0 "$pid" 2>/dev/null || { cat "$dir/server.err" >&2; exit 1; }
  sleep 0.1
done
[[ -n $port ]] || { echo "soak.sh: the sandbox did not start" >&2; exit 1; }
echo "soak: zentu-sandbox pid $pid on port $port, $seconds s, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)${SOAK_SERVER_ARGS:+, options: $SOAK_SERVER_ARGS}"
status=0
"$soak" "$port" "$pid" "$dir/soak.db" "$seconds" "$interval" || status=$?
echo "soak: load at the end $(cut -d' ' -f1-3 /proc/loadavg); server warnings: $(wc -l <"$dir/server.err")"
if command -v sqlite3 >/dev/null; then
  counts=""
  for table in sessions signs sms_codes login_log pay_orders balance_moves; do
    counts+=" $table $(sqlite3 "$dir/soak.db" "SELECT COUNT(*) FROM $table" 2>/dev/null || echo '?')"
  done
  echo "soak: rows at the end:$counts"
fi
exit $status
