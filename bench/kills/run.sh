#!/bin/sh
# The kill counts: photo adds, restores, box imports and document data
# exports killed at random moments (100 kills each by default), each followed by the next run, with
# what the kills left and what stayed after the next run. Run from the
# repository root after a build.
#
#   bench/kills/run.sh [kills]
set -e
kills=${1:-100}
build=${BUILD:-build}
SUITE_KILLS=$kills ctest --test-dir "$build" \
  -R 'KilledAddsLeaveWholePhotosOrNothing/SQLite|KilledRestoresLeaveWholePhotosOrNothing/SQLite|KilledBoxImportsLeaveWholePhotosOrNothing/SQLite|KilledExportsLeaveAWholeExportAndTheNextRunClearsTheRest' -V 2>&1 |
  grep -a -E 'kills:|Passed|Failed'
