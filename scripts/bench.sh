#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks in Release, makes the benchmark database when it
# is missing (a million units; about half a minute) and runs every benchmark.
#   scripts/bench.sh [Google Benchmark flags]     e.g. --benchmark_filter=CategoryList
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
./scripts/build.sh build-bench Release -DORVANTA_BUILD_TESTS=OFF -DORVANTA_BUILD_BENCH=ON
DB=${ORVANTA_BENCH_DB:-$PWD/build-bench/bench.db}
if [ ! -f "$DB" ]; then
  # The generator builds aside and renames when complete: an interrupted run leaves no half database.
  ./build-bench/bench/orvanta-seed --db "$DB"
fi
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
exec ./build-bench/bench/orvanta-bench --db "$DB" --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true "$@"
