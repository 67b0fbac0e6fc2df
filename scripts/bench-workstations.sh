#!/usr/bin/env bash
# Several workstations at once on one PostgreSQL server: despatch scans, allocations to sales
# orders and goods-in of a multi-item line, by 1, 4 and 8 processes on one line and on a line
# each, every combination run several times. Twice: on a server whose commits do not wait for the
# disk (as the tests' server) and on one whose commits do (fsync and synchronous_commit on, as an
# office's server runs). Each server is a throwaway of its own, seeded, and always stopped.
# Prints, and keeps in build-bench/results-workstations.md, one table row a combination (medians
# of its runs: throughput, p50/p99 of one action; the worst action, failures, counters against a
# count of the units after every run, the machine's load average) and the goals, met or missed.
#   scripts/bench-workstations.sh
#   ORVANTA_WS_SECONDS=5 ORVANTA_WS_RUNS=3 ORVANTA_WS_PROCESSES="1 4 8" \
#   ORVANTA_WS_CASES="scan allocate goodsin" ORVANTA_WS_COMMITS="fast durable" \
#   ORVANTA_WS_PORT=55617 scripts/bench-workstations.sh
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
./scripts/deps.sh
./scripts/build.sh build-bench Release -DORVANTA_BUILD_TESTS=OFF -DORVANTA_BUILD_BENCH=ON
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
SECONDS_EACH=${ORVANTA_WS_SECONDS:-5}
RUNS=${ORVANTA_WS_RUNS:-3}
PROCESSES=${ORVANTA_WS_PROCESSES:-1 4 8}
CASES=${ORVANTA_WS_CASES:-scan allocate goodsin}
COMMITS=${ORVANTA_WS_COMMITS:-fast durable}
OUT=build-bench/results-workstations.md

SERVERS=()
stop_all() { for d in "${SERVERS[@]}"; do "$ROOT/scripts/pg-throwaway.sh" stop "$d"; done; }
trap stop_all EXIT
free_port() {
  local port=$1
  while (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null; do port=$((port + 1)); done
  echo "$port"
}

{
  echo "cores: $(nproc); $(git rev-parse --short HEAD); $(date -u '+%Y-%m-%d %H:%M UTC')"
} | tee "$OUT"
status=0
PORT=${ORVANTA_WS_PORT:-55633}
for mode in $COMMITS; do
  PGROOT=$(mktemp -d /tmp/orvanta-ws-pg.XXXXXX)
  SERVERS+=("$PGROOT")
  PORT=$(free_port "$PORT")
  case "$mode" in
    fast) URI=$("$ROOT/scripts/pg-throwaway.sh" start "$PGROOT" "$PORT"); DURABLE=() ;;
    durable) URI=$(ORVANTA_PG_DURABLE=1 "$ROOT/scripts/pg-throwaway.sh" start "$PGROOT" "$PORT"); DURABLE=(--durable) ;;
    *) echo "ORVANTA_WS_COMMITS: fast or durable, not $mode" >&2; exit 2 ;;
  esac
  ./build-bench/bench/orvanta-seed --db "$URI" --units 30000 --lines 3000 >/dev/null
  echo | tee -a "$OUT"
  echo "### Commits that $([ "$mode" = durable ] && echo "wait for the disk" || echo "do not wait for the disk")" | tee -a "$OUT"
  echo | tee -a "$OUT"
  ./build-bench/bench/orvanta-workstations --db "$URI" --case "$(echo $CASES | tr ' ' ,)" \
    --processes "$(echo $PROCESSES | tr ' ' ,)" --runs "$RUNS" --seconds "$SECONDS_EACH" "${DURABLE[@]}" \
    | tee -a "$OUT" || status=1
  "$ROOT/scripts/pg-throwaway.sh" stop "$PGROOT"
done
exit $status
