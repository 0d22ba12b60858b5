#!/bin/sh
# What "kill -9" at random moments of a save leaves, outcome by outcome, for both ways a save
# takes (the README's "Failures and safety" figures): replaced by rename, and written in place.
#   bench/scripts/40-kills.sh BUILD
set -eu
BUILD=$(cd "${1:-build}" && pwd)
SRC=$(cd "$(dirname "$0")/../.." && pwd)
KILLS=${ZUB_BENCH_KILLS:-800}
[ -x "$BUILD/zub" ] || { echo "40-kills: $BUILD/zub is missing (build first)"; exit 1; }
for way in rename inplace; do
  python3 "$SRC/bench/kill-outcomes.py" "$BUILD/zub" "$way" "$KILLS"
done
