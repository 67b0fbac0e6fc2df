#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks in Release and runs every benchmark twice:
# on SQLite (a database of a million units, made when missing; a few minutes) and on a throwaway
# PostgreSQL server started here with 100,000 units (made afresh each run, always stopped), each
# with the contacts and purchase orders of a large office (200,000 and 100,000).
# Each row is run ORVANTA_BENCH_REPS times, interleaved at random with its floor's runs; each
# program prints its rows with the medians of their runs, how many runs kept the target, whether
# the median keeps it, and the machine's load average. The whole output is kept in
# build-bench/results-sqlite.txt and build-bench/results-postgresql.txt, and its tables, with the
# scale and the machine, in build-bench/results.md (what bench/RESULTS.md records). On SQLite the
# start-up to the first key handled follows. Several workstations at once:
# scripts/bench-workstations.sh.
#   scripts/bench.sh [Google Benchmark flags]     e.g. --benchmark_filter=CategoryList
#   ORVANTA_BENCH_ENGINES=sqlite scripts/bench.sh    one engine only (sqlite or postgresql)
#   ORVANTA_BENCH_UNITS=100000 ORVANTA_BENCH_REPS=3 scripts/bench.sh
#                                                    a smaller database (units on both engines,
#                                                    lines a tenth of them) and fewer repetitions
#   ORVANTA_BENCH_CONTACTS=20000 ORVANTA_BENCH_ORDERS=5000 scripts/bench.sh
#                                                    other numbers of contacts and purchase orders
#   ORVANTA_BENCH_PORT=55517 scripts/bench.sh        the PostgreSQL server's port (the next free one)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
./scripts/deps.sh
./scripts/build.sh build-bench Release -DORVANTA_BUILD_TESTS=OFF -DORVANTA_BUILD_BENCH=ON
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
ENGINES=${ORVANTA_BENCH_ENGINES:-sqlite postgresql}
# Program and floor runs interleaved at random, so that a busy moment of the machine does not
# fall on one side only; the medians are compared.
REPS=${ORVANTA_BENCH_REPS:-7}
CONTACTS=${ORVANTA_BENCH_CONTACTS:-200000}
ORDERS=${ORVANTA_BENCH_ORDERS:-100000}
OFFICE=(--contacts "$CONTACTS" --purchase-orders "$ORDERS")
FLAGS=(--benchmark_repetitions=$REPS --benchmark_enable_random_interleaving=true "$@")
status=0
OUT=build-bench/results.md
{
  echo "$(git rev-parse --short HEAD), $(date -u '+%Y-%m-%d %H:%M UTC'); $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
  echo "each row $REPS runs, interleaved at random with its floor's; flags: ${FLAGS[*]}"
} >"$OUT"
# The tables of a run's output: the database it ran on, then everything from the load average on.
tables() {
  echo
  echo "### $1"
  echo
  echo '```'
  sed -n '/^database /,/^made in /p' "$2"
  echo '```'
  echo
  sed -n '/^load average (1 min)/,$p' "$2"
}

if [[ " $ENGINES " == *" sqlite "* ]]; then
  UNITS=${ORVANTA_BENCH_UNITS:-1000000}
  DB=${ORVANTA_BENCH_DB:-$PWD/build-bench/bench-$UNITS-$CONTACTS-$ORDERS.db}
  if [ ! -f "$DB" ]; then
    # The generator builds aside and renames when complete: an interrupted run leaves no half database.
    ./build-bench/bench/orvanta-seed --db "$DB" --units "$UNITS" --lines $((UNITS / 10)) "${OFFICE[@]}"
  fi
  ./build-bench/bench/orvanta-bench --db "$DB" "${FLAGS[@]}" | tee build-bench/results-sqlite.txt || status=1
  tables "SQLite, $UNITS units, $CONTACTS contacts, $ORDERS purchase orders" build-bench/results-sqlite.txt >>"$OUT"
  # Start-up to the first key handled, each run a process of its own.
  ./build-bench/bench/orvanta-startup --db "$DB" | tee build-bench/results-startup.txt || status=1
  { echo; echo "### Start-up, SQLite, $UNITS units"; echo; cat build-bench/results-startup.txt; } >>"$OUT"
fi

if [[ " $ENGINES " == *" postgresql "* ]]; then
  PGROOT=$(mktemp -d /tmp/orvanta-bench-pg.XXXXXX)
  trap '"$ROOT/scripts/pg-throwaway.sh" stop "$PGROOT"' EXIT
  PORT=${ORVANTA_BENCH_PORT:-55533}
  while (exec 3<>/dev/tcp/127.0.0.1/$PORT) 2>/dev/null; do PORT=$((PORT + 1)); done
  URI=$("$ROOT/scripts/pg-throwaway.sh" start "$PGROOT" "$PORT")
  UNITS=${ORVANTA_BENCH_UNITS:-100000}
  ./build-bench/bench/orvanta-seed --db "$URI" --units "$UNITS" --lines $((UNITS / 10)) "${OFFICE[@]}"
  ./build-bench/bench/orvanta-bench --db "$URI" "${FLAGS[@]}" | tee build-bench/results-postgresql.txt || status=1
  tables "PostgreSQL, $UNITS units, $CONTACTS contacts, $ORDERS purchase orders" build-bench/results-postgresql.txt >>"$OUT"
fi
echo "tables kept in $OUT"
exit $status
