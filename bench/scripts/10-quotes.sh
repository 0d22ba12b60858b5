#!/bin/sh
# Loading one quote record from a large quote file, a first scan without a quote index, side
# by side in one run with reading the same file through cat: under Charset=auto (target: at
# most 1.25x) and Charset=CP1252 (target: at most 1.1x), each the median of the turns' own
# ratios, with the peak memory of each load (target: at most 16 MiB); for "~" records with LF
# and with CR LF line ends, "%" records, and records of dense Cyrillic and CJK UTF-8.
#   bench/scripts/10-quotes.sh BUILD
# ZUB_BENCH_QUOTE_BYTES sets the size (default 1 GB); ZUB_BENCH_REPEAT the turns (default 5).
# Generated files are kept under BUILD/bench-data and reused.
# When fortune and strfile are installed, fortune is timed on the same records in its own
# format as a yardstick; ZUB_BENCH_FORTUNE=0 leaves it out.
set -eu
BUILD=$(cd "${1:-build}" && pwd)
GEN="$BUILD/bench/zub-gen-quotes"
TIMER="$BUILD/bench/zub-bench-quotes"
BYTES=${ZUB_BENCH_QUOTE_BYTES:-1000000000}
REPEAT=${ZUB_BENCH_REPEAT:-5}

for f in "$GEN" "$TIMER"; do
  [ -x "$f" ] || { echo "10-quotes: $f is missing (configure with -DZUB_BENCH=ON and build)"; exit 1; }
done

DATA="$BUILD/bench-data"
mkdir -p "$DATA"
SMALL="$DATA/quotes-10000.txt"
[ -s "$SMALL" ] || "$GEN" "$SMALL" 10000 >/dev/null

# The file is made whole under a temporary name, so that an interrupted run is not reused.
generate() {  # OUTPUT OPTIONS...
  out=$1
  shift
  if [ ! -s "$out" ]; then
    echo "generating $out ..."
    "$GEN" "$out.part" "$BYTES" "$@" >/dev/null
    mv "$out.part" "$out"
  fi
}

status=0
for kind in lf crlf percent cyrillic cjk; do
  big="$DATA/quotes-$BYTES-$kind.txt"
  case "$kind" in
    lf) generate "$big" ;;
    *) generate "$big" "--$kind" ;;
  esac
  cat "$big" > /dev/null  # into the page cache
  echo "== quotes: $kind =="
  out=$("$TIMER" compare "$big" "$SMALL" "$REPEAT")
  echo "$out"
  echo "$out" | grep -q 'targets *met' || status=1
  echo
done
if [ "${ZUB_BENCH_FORTUNE:-1}" = 1 ]; then
  FORTUNE=$(command -v fortune || ls /usr/games/fortune 2>/dev/null || true)
  STRFILE=$(command -v strfile || ls /usr/sbin/strfile 2>/dev/null || true)
  if [ -n "$FORTUNE" ] && [ -n "$STRFILE" ]; then
    pct="$DATA/fortune/quotes"
    mkdir -p "$DATA/fortune"
    [ -s "$pct" ] || generate "$pct" --percent
    [ -s "$pct.dat" ] || "$STRFILE" -s "$pct" "$pct.dat"
    cat "$pct" > /dev/null
    best=""
    i=0
    while [ "$i" -lt "$REPEAT" ]; do
      t0=$(date +%s%N)
      "$FORTUNE" "$pct" > /dev/null
      t1=$(date +%s%N)
      t=$((t1 - t0))
      if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
      i=$((i + 1))
    done
    echo "== fortune on the same records ('%' lines), whole process =="
    awk -v ns="$best" -v n="$REPEAT" 'BEGIN { printf "fortune FILE               %8.3f s   (best of %d)\n", ns / 1e9, n }'
  else
    echo "== fortune: not installed (fortune and strfile), skipped =="
  fi
fi
exit $status
