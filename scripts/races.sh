#!/usr/bin/env bash
# Runs the two-workstation races many rounds (ORVANTA_RACE_ROUNDS, 200 unless set), the writes
# killed in their middle several times over (ORVANTA_CRASH_REPEAT, 5 unless set) and a long
# randomised day of orders, despatches and payments (ORVANTA_SEQUENCE_STEPS, 5000 unless set, from
# a new seed each run unless ORVANTA_SEQUENCE_SEED names one), first on
# SQLite, then on a throwaway PostgreSQL server that is started here and always stopped (on the
# first free port from ORVANTA_PG_PORT, 55433 unless set), where the unit card's actions and works
# over several of the same units, bundles sold, taken off orders and changed in the bundle window
# among them, also run side by side (ORVANTA_LOCK_RUNS runs of at least ORVANTA_LOCK_SECONDS
# seconds, three of 30 unless set, each until every kind of work has happened a few times), with the
# server's log read for deadlocks.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
./scripts/deps.sh
./scripts/build.sh build Debug
export QT_QPA_PLATFORM=offscreen
export ORVANTA_RACE_ROUNDS=${ORVANTA_RACE_ROUNDS:-200}
REPEAT=${ORVANTA_CRASH_REPEAT:-5}
export ORVANTA_SEQUENCE_STEPS=${ORVANTA_SEQUENCE_STEPS:-5000}
export ORVANTA_LOCK_RUNS=${ORVANTA_LOCK_RUNS:-3}
export ORVANTA_LOCK_SECONDS=${ORVANTA_LOCK_SECONDS:-30}
export ORVANTA_SEQUENCE_SEED=${ORVANTA_SEQUENCE_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}

run() {
  ./build/tests/acceptance_tests --gtest_brief=1 --gtest_filter='Races/*'
  ./build/tests/purchasing_tests --gtest_brief=1 --gtest_filter='Races/*'
  ./build/tests/acceptance_tests --gtest_brief=1 --gtest_filter='Roads/CrashRuns.*' --gtest_repeat="$REPEAT"
  echo "   a day of $ORVANTA_SEQUENCE_STEPS steps, seed $ORVANTA_SEQUENCE_SEED"
  ./build/tests/acceptance_tests --gtest_brief=1 --gtest_filter='InvoiceSequence.*'
  # PostgreSQL only: SQLite writers take the whole database one after the other.
  ./build/tests/acceptance_tests --gtest_brief=1 --gtest_filter='LockOrder.*'
}

echo "== Races ($ORVANTA_RACE_ROUNDS rounds) and crash runs ($REPEAT times) on SQLite"
(unset ORVANTA_TEST_PG; run)

echo "== Races ($ORVANTA_RACE_ROUNDS rounds) and crash runs ($REPEAT times) on PostgreSQL"
PGROOT=$(mktemp -d /tmp/orvanta-pg.XXXXXX)
trap '"$ROOT/scripts/pg-throwaway.sh" stop "$PGROOT"' EXIT
PORT=${ORVANTA_PG_PORT:-55433}
while (exec 3<>/dev/tcp/127.0.0.1/$PORT) 2>/dev/null; do PORT=$((PORT + 1)); done
ORVANTA_TEST_PG=$("$ROOT/scripts/pg-throwaway.sh" start "$PGROOT" "$PORT")
# The lock-order test reads the server's log for deadlocks.
export ORVANTA_TEST_PG ORVANTA_TEST_PG_LOG="$PGROOT/server.log"
run
