#!/usr/bin/env bash
# Installs what is missing, builds Orvanta and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
./scripts/build.sh build-app RelWithDebInfo -DORVANTA_BUILD_TESTS=OFF -DORVANTA_BUILD_BENCH=OFF
exec ./build-app/src/orvanta "$@"
