#!/usr/bin/env bash
# Installs what is missing, builds Orvanta and runs every test: first on SQLite, then again
# on a throwaway PostgreSQL server that is started here and always stopped. The second pass
# runs under a German locale, so every window's number boxes are also tested with a decimal
# comma (deps.sh generates the locale).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
./scripts/deps.sh
# CI (CI=true) builds with warnings as errors.
WERROR=OFF
if [ "${CI:-}" = true ]; then WERROR=ON; fi
./scripts/build.sh build Debug -DORVANTA_WERROR=$WERROR
export QT_QPA_PLATFORM=offscreen
JOBS=${ORVANTA_JOBS:-$(( $(nproc) * 2 ))}

# Runs ctest with the given arguments. A failing test's output is printed in the middle of the
# run, where a log kept by its head and tail loses it, so the failures' own words are said again
# last: each test program's own account of them, and the supervisor's of a crash or a hang.
run_tests() {
  local status=0
  ctest --test-dir build -j"$JOBS" --output-on-failure --timeout 3600 "$@" || status=$?
  if [ "$status" -ne 0 ] && [ -f build/Testing/Temporary/LastTest.log ]; then
    echo "== What the failing tests said, again"
    awk '/^What the failures said:/ { keep = 1 }
         /^\[  (CRASHED|FAILED|NOT RUN) +\]/ { print }
         /^\[==========\]|^<end of output>/ { keep = 0 }
         keep' build/Testing/Temporary/LastTest.log | head -c 20000
  fi
  return "$status"
}

# Every test bounds itself by the processor time it uses (the supervisor, ORVANTA_TEST_TIMEOUT);
# ctest's bound is a last guard against a hang, far above a run on a busy machine.
echo "== Tests on SQLite"
run_tests

echo "== Tests on PostgreSQL, under de_DE.UTF-8"
PGROOT=$(mktemp -d /tmp/orvanta-pg.XXXXXX)
trap '"$ROOT/scripts/pg-throwaway.sh" stop "$PGROOT"' EXIT
PORT=55433
# A free port can be taken between the look and the server's start (a connection's own end on a
# machine busy with other runs): the server's words are shown and the next port is tried.
for attempt in 1 2 3 4 5; do
  while (exec 3<>/dev/tcp/127.0.0.1/$PORT) 2>/dev/null; do PORT=$((PORT + 1)); done
  if ORVANTA_TEST_PG=$("$ROOT/scripts/pg-throwaway.sh" start "$PGROOT" "$PORT"); then break; fi
  echo "The test server did not start on port $PORT:"
  tail -n 5 "$PGROOT/server.log" 2>/dev/null || true
  "$ROOT/scripts/pg-throwaway.sh" stop "$PGROOT"
  [ "$attempt" -lt 5 ] || exit 1
  PORT=$((PORT + 1))
done
# The lock-order test reads the server's log for deadlocks.
export ORVANTA_TEST_PG ORVANTA_TEST_PG_LOG="$PGROOT/server.log"
LC_ALL=de_DE.UTF-8 run_tests -LE sqlite-only
