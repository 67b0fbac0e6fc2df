#!/usr/bin/env bash
# Makes again the books of the previous version (schema 12, before invoices kept their own
# figures) that the upgrade tests load: the previous commit is checked out in a worktree of its
# own, the generator (tests/upgrade/previous/PreviousBooks.cpp) is built there against that
# version's own code and run, and the rows it writes replace tests/upgrade/previous-books*.json.
# CI never runs this: it loads the committed file.
#   make-previous-books.sh [worktree folder]
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
PREVIOUS=1e63e19
TREE=${1:-$ROOT/../orvanta-previous}

if [ ! -d "$TREE" ]; then
  git worktree add --detach "$TREE" "$PREVIOUS"
fi
[ "$(git -C "$TREE" rev-parse --short=7 HEAD)" = "$PREVIOUS" ] || { echo "$TREE is not at $PREVIOUS" >&2; exit 1; }

mkdir -p "$TREE/tests/upgrade_books"
cp "$ROOT/tests/upgrade/previous/PreviousBooks.cpp" "$TREE/tests/upgrade_books/"
if ! grep -q previous_books "$TREE/tests/CMakeLists.txt"; then
  cat >>"$TREE/tests/CMakeLists.txt" <<'EOF'

# The generator of the books the next version's upgrade is tested on.
add_executable(previous_books upgrade_books/PreviousBooks.cpp acceptance/RoadFixture.cpp
  acceptance/ProgramFixture.cpp acceptance/Integrity.cpp)
target_include_directories(previous_books PRIVATE acceptance)
target_link_libraries(previous_books PRIVATE orvanta_test_support orvanta_app)
set_target_properties(previous_books PROPERTIES AUTOMOC ON)
EOF
fi

export CCACHE_BASEDIR="$TREE" CCACHE_NOHASHDIR=1
if [ ! -f "$TREE/build/build.ninja" ]; then
  cmake -S "$TREE" -B "$TREE/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANTA_WERROR=ON >/dev/null
fi
cmake --build "$TREE/build" -j"${ORVANTA_JOBS:-$(nproc)}" --target previous_books

# The books are made on SQLite (no server), in the C locale.
env -u ORVANTA_TEST_PG LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen \
  ORVANTA_PREVIOUS_BOOKS="$ROOT/tests/upgrade" \
  "$TREE/build/tests/previous_books"
echo "written: tests/upgrade/previous-books*.json"
