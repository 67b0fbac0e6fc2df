#!/usr/bin/env bash
# Configures (once) and builds Orvanta into the given folder.
#   build.sh <folder> <build type> [extra cmake arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
DIR=${1:-build}; TYPE=${2:-Debug}; shift 2 || true
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
if [ ! -f "$DIR/build.ninja" ]; then
  cmake -S . -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE="$TYPE" "$@" >/dev/null
fi
cmake --build "$DIR" -j"${ORVANTA_JOBS:-$(nproc)}"
