#!/usr/bin/env bash
# Times the upgrade of an office's database made by the previous version: the benchmarks'
# synthetic database (100,000 units, a tenth as many lines) written at schema 12, as that version
# kept its invoices, then brought up to this version's schema the way the program does at
# start-up. SQLite, and a throwaway PostgreSQL server started here (always stopped). Before it,
# the rule of the upgrade's split that each invoice falls to is counted.
#   scripts/upgrade-bench.sh
#   ORVANTA_BENCH_ENGINES=sqlite scripts/upgrade-bench.sh   one engine only (sqlite or postgresql)
#   ORVANTA_BENCH_UNITS=1000000 scripts/upgrade-bench.sh     another size
#   ORVANTA_BENCH_PORT=55517 scripts/upgrade-bench.sh        the server's port (the next free one)
#   ORVANTA_BUILD_DIR=build scripts/upgrade-bench.sh         a build folder made already
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${ORVANTA_BUILD_DIR:-build-bench}
if [ -z "${ORVANTA_BUILD_DIR:-}" ]; then
  ./scripts/deps.sh
  ./scripts/build.sh build-bench Release -DORVANTA_BUILD_TESTS=OFF -DORVANTA_BUILD_BENCH=ON
fi
SEED=$BUILD/bench/orvanta-seed
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
ENGINES=${ORVANTA_BENCH_ENGINES:-sqlite postgresql}
UNITS=${ORVANTA_BENCH_UNITS:-100000}
PREVIOUS=12

if [[ " $ENGINES " == *" sqlite "* ]]; then
  DB=$BUILD/upgrade-$UNITS.db
  rm -f "$DB" "$DB.lock"
  "$SEED" --db "$DB" --units "$UNITS" --lines $((UNITS / 10)) --at-version $PREVIOUS --replace >/dev/null
  echo "SQLite, $UNITS units, $(du -h "$DB" | cut -f1) at schema $PREVIOUS:"
  "$SEED" --db "$DB" --split-rules
  "$SEED" --db "$DB" --upgrade
fi

if [[ " $ENGINES " == *" postgresql "* ]]; then
  PGROOT=$(mktemp -d /tmp/orvanta-upgrade-pg.XXXXXX)
  trap '"$ROOT/scripts/pg-throwaway.sh" stop "$PGROOT"' EXIT
  PORT=${ORVANTA_BENCH_PORT:-55533}
  while (exec 3<>/dev/tcp/127.0.0.1/$PORT) 2>/dev/null; do PORT=$((PORT + 1)); done
  URI=$("$ROOT/scripts/pg-throwaway.sh" start "$PGROOT" "$PORT")
  "$SEED" --db "$URI" --units "$UNITS" --lines $((UNITS / 10)) --at-version $PREVIOUS >/dev/null
  echo "PostgreSQL, $UNITS units at schema $PREVIOUS:"
  "$SEED" --db "$URI" --split-rules
  "$SEED" --db "$URI" --upgrade
fi
