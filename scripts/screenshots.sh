#!/usr/bin/env bash
# Builds Orvanta, seeds a small database and saves a picture of every window into one folder
# (build/screenshots unless named), under a virtual X display when there is one to start.
#   screenshots.sh [folder]
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=$(realpath -m "${1:-build/screenshots}")
./scripts/build.sh build Debug
mkdir -p "$OUT"
SEEDED="$OUT/seeded.db"
QT_QPA_PLATFORM=offscreen ./build/bench/orvanta-seed --db "$SEEDED" --tiny --replace >/dev/null
run=(env ORVANTA_SCREENSHOTS="$OUT" ORVANTA_SCREENSHOTS_DB="$SEEDED" ORVANTA_TEST_PG=
     ./build/tests/acceptance_tests --gtest_filter='Screenshots.*' --gtest_brief=1)
if command -v xvfb-run >/dev/null; then
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1400x1000x24" "${run[@]}"
else
  QT_QPA_PLATFORM=offscreen "${run[@]}"
fi
rm -f "$SEEDED"
echo "Pictures of every window: $OUT"
