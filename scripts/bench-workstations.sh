#!/usr/bin/env bash
# Several workstations at once on one PostgreSQL server: despatch scans, allocations to sales
# orders and goods-in of a multi-item line, by 1, 4 and 8 processes on one line and on a line
# each. Starts a throwaway server of its own (always stopped), seeds it, and prints one table row
# a run (throughput, p50/p99/worst of one action, failures, counters against a count of the units
# at the end, the machine's load average before and after).
#   scripts/bench-workstations.sh
#   ORVANTA_WS_SECONDS=5 ORVANTA_WS_PROCESSES="1 4 8" ORVANTA_WS_CASES="scan allocate goodsin" \
#   ORVANTA_WS_PORT=55617 scripts/bench-workstations.sh
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
./scripts/deps.sh
./scripts/build.sh build-bench Release -DORVANTA_BUILD_TESTS=OFF -DORVANTA_BUILD_BENCH=ON
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
SECONDS_EACH=${ORVANTA_WS_SECONDS:-5}
PROCESSES=${ORVANTA_WS_PROCESSES:-1 4 8}
CASES=${ORVANTA_WS_CASES:-scan allocate goodsin}

PGROOT=$(mktemp -d /tmp/orvanta-ws-pg.XXXXXX)
trap '"$ROOT/scripts/pg-throwaway.sh" stop "$PGROOT"' EXIT
PORT=${ORVANTA_WS_PORT:-55633}
while (exec 3<>/dev/tcp/127.0.0.1/$PORT) 2>/dev/null; do PORT=$((PORT + 1)); done
URI=$("$ROOT/scripts/pg-throwaway.sh" start "$PGROOT" "$PORT")
./build-bench/bench/orvanta-seed --db "$URI" --units 30000 --lines 3000 >/dev/null

echo "cores: $(nproc); $(git rev-parse --short HEAD)"
echo "| action | lines | workstations | actions | per second | p50 ms | p99 ms | worst ms | refused | counters | load average |"
echo "|---|---|---:|---:|---:|---:|---:|---:|---:|---|---|"
status=0
for c in $CASES; do
  for how in one own; do
    for n in $PROCESSES; do
      if [ "$how" = own ] && [ "$n" = 1 ]; then continue; fi
      ./build-bench/bench/orvanta-workstations --db "$URI" --case "$c" --processes "$n" --lines "$how" \
        --seconds "$SECONDS_EACH" || status=1
    done
  done
done
exit $status
