#!/usr/bin/env bash
# Makes again the books of earlier versions that the upgrade tests load: each earlier commit is
# checked out in a worktree of its own, a generator is built there against that version's own
# code and run, and the rows it writes replace the files in tests/upgrade/.
#   - 1e63e19 (schema 12, before invoices kept their own figures): previous/PreviousBooks.cpp
#     writes previous-books*.json and previous-returns.json.
#   - 35b28fb (schema 20, before an invoice row recorded the returned row its sale billed after):
#     previous/ReturnStoryBooks.cpp writes returns-story-*.json and last-buyer-story-*.json.
#   - 2390618 (schema 21, whose upgrade first filled that row, and which stored a barcode as it was
#     scanned): previous/BooksOfSchema21.cpp upgrades the books 35b28fb made with its own steps and
#     writes them as <story>-upgraded-to-21.json, and writes marked-units.json and marked-labels.json.
# CI never runs this: it loads the committed files.
#   make-previous-books.sh [folder for the worktrees]
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
TREES=${1:-$ROOT/..}

# make_books <commit> <worktree> <target> <generator files...>: the first file is the target's source.
make_books() {
  local previous=$1 tree=$2 target=$3
  shift 3
  if [ ! -d "$tree" ]; then
    git worktree add --detach "$tree" "$previous"
  fi
  [ "$(git -C "$tree" rev-parse --short=7 HEAD)" = "$previous" ] || { echo "$tree is not at $previous" >&2; exit 1; }

  mkdir -p "$tree/tests/upgrade_books"
  for f in "$@"; do cp "$ROOT/tests/upgrade/previous/$f" "$tree/tests/upgrade_books/"; done
  if ! grep -q "add_executable($target " "$tree/tests/CMakeLists.txt"; then
    if [ "$target" = previous_books ]; then
      cat >>"$tree/tests/CMakeLists.txt" <<CMAKE

# The generator of the books the next version's upgrade is tested on.
add_executable(previous_books upgrade_books/$1 acceptance/RoadFixture.cpp
  acceptance/ProgramFixture.cpp acceptance/Integrity.cpp)
target_include_directories(previous_books PRIVATE acceptance)
target_link_libraries(previous_books PRIVATE orvanta_test_support orvanta_app)
set_target_properties(previous_books PROPERTIES AUTOMOC ON)
CMAKE
    else
      cat >>"$tree/tests/CMakeLists.txt" <<CMAKE

# The generator of the books the next version's upgrade is tested on: the rules alone.
add_executable($target upgrade_books/$1)
target_link_libraries($target PRIVATE orvanta_test_support orvanta_returns_rules orvanta_goodsin_rules)
CMAKE
    fi
  fi

  export CCACHE_BASEDIR="$tree" CCACHE_NOHASHDIR=1
  if [ ! -f "$tree/build/build.ninja" ]; then
    cmake -S "$tree" -B "$tree/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANTA_WERROR=ON >/dev/null
  fi
  cmake --build "$tree/build" -j"${ORVANTA_JOBS:-$(nproc)}" --target "$target"

  # The books are made on SQLite (no server), in the C locale.
  env -u ORVANTA_TEST_PG LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen \
    ORVANTA_PREVIOUS_BOOKS="$ROOT/tests/upgrade" \
    "$tree/build/tests/$target"
}

if [ "${ORVANTA_BOOKS:-all}" != returns-story ]; then
  make_books 1e63e19 "$TREES/orvanta-previous" previous_books PreviousBooks.cpp BooksFile.h
  echo "written: tests/upgrade/previous-books*.json, tests/upgrade/previous-returns.json"
fi
make_books 35b28fb "$TREES/orvanta-schema20" previous_return_stories ReturnStoryBooks.cpp ReturnStories.h \
  LastBuyerStories.h BooksFile.h
echo "written: tests/upgrade/returns-story-*.json, tests/upgrade/last-buyer-story-*.json"

# That version's upgrade reads the books from its own tree.
TREE21="$TREES/orvanta-schema21"
if [ ! -d "$TREE21" ]; then
  git worktree add --detach "$TREE21" 2390618
fi
cp "$ROOT"/tests/upgrade/returns-story-*.json "$ROOT"/tests/upgrade/last-buyer-story-*.json "$TREE21/tests/upgrade/"
rm -f "$TREE21"/tests/upgrade/*-upgraded-to-21.json
make_books 2390618 "$TREE21" books_of_schema21 BooksOfSchema21.cpp ReturnStories.h LastBuyerStories.h \
  MarkedUnits.h BooksFile.h
echo "written: tests/upgrade/*-upgraded-to-21.json, tests/upgrade/marked-units.json, tests/upgrade/marked-labels.json"
