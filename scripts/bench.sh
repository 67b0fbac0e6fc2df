#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks in Release and runs every benchmark twice:
# on SQLite (a database of a million units, made when missing; a few minutes) and on a throwaway
# PostgreSQL server started here with 100,000 units (made afresh each run, always stopped).
# The tables of bench/RESULTS.md are printed at the end of each run and kept in
# build-bench/results-sqlite.txt and build-bench/results-postgresql.txt; on SQLite the start-up
# to a usable main window follows. Several workstations at once: scripts/bench-workstations.sh.
#   scripts/bench.sh [Google Benchmark flags]     e.g. --benchmark_filter=CategoryList
#   ORVANTA_BENCH_ENGINES=sqlite scripts/bench.sh    one engine only (sqlite or postgresql)
#   ORVANTA_BENCH_UNITS=100000 ORVANTA_BENCH_REPS=3 scripts/bench.sh
#                                                    a smaller database (units on both engines,
#                                                    lines a tenth of them) and fewer repetitions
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
FLAGS=(--benchmark_repetitions=$REPS --benchmark_enable_random_interleaving=true
       --benchmark_report_aggregates_only=true "$@")
status=0

if [[ " $ENGINES " == *" sqlite "* ]]; then
  UNITS=${ORVANTA_BENCH_UNITS:-1000000}
  DB=${ORVANTA_BENCH_DB:-$PWD/build-bench/bench-$UNITS.db}
  if [ ! -f "$DB" ]; then
    # The generator builds aside and renames when complete: an interrupted run leaves no half database.
    ./build-bench/bench/orvanta-seed --db "$DB" --units "$UNITS" --lines $((UNITS / 10))
  fi
  ./build-bench/bench/orvanta-bench --db "$DB" "${FLAGS[@]}" | tee build-bench/results-sqlite.txt || status=1
  # Start-up to a usable main window, each run a process of its own.
  ./build-bench/bench/orvanta-startup --db "$DB" | tee -a build-bench/results-sqlite.txt || status=1
fi

if [[ " $ENGINES " == *" postgresql "* ]]; then
  PGROOT=$(mktemp -d /tmp/orvanta-bench-pg.XXXXXX)
  trap '"$ROOT/scripts/pg-throwaway.sh" stop "$PGROOT"' EXIT
  PORT=55533
  while (exec 3<>/dev/tcp/127.0.0.1/$PORT) 2>/dev/null; do PORT=$((PORT + 1)); done
  URI=$("$ROOT/scripts/pg-throwaway.sh" start "$PGROOT" "$PORT")
  UNITS=${ORVANTA_BENCH_UNITS:-100000}
  ./build-bench/bench/orvanta-seed --db "$URI" --units "$UNITS" --lines $((UNITS / 10))
  ./build-bench/bench/orvanta-bench --db "$URI" "${FLAGS[@]}" | tee build-bench/results-postgresql.txt || status=1
fi
exit $status
