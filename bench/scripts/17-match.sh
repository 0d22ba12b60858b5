#!/bin/sh
# Quotes on a topic, side by side with fortune on the 1 GB collection that 15-collections.sh
# builds (and its strfile index), as interleaved pairs of whole processes (bench/pairs.py):
#   - "zub --match WORD PRINT" drawing from the cached index and the kept count beside
#     "fortune -i -m WORD" (in any case, as Match), which prints every record that matches
#     (not one at random);
#   - a draw with a common word beside "fortune -s -n 320", a short quote from the index;
#   - the first draw with new words (one read of the file that counts the records that match).
#   bench/scripts/17-match.sh BUILD
# ZUB_BENCH_MATCH_BYTES sets the size (default 1000000000); ZUB_BENCH_PAIRS the pairs (5).
set -eu
BUILD=$(cd "${1:-build}" && pwd)
GEN="$BUILD/bench/zub-gen-quotes"
ZUB="$BUILD/zub"
PAIRS="$(cd "$(dirname "$0")/.." && pwd)/pairs.py"
BYTES=${ZUB_BENCH_MATCH_BYTES:-1000000000}
N=${ZUB_BENCH_PAIRS:-5}
FORTUNE=$(command -v fortune || ls /usr/games/fortune 2>/dev/null || true)
STRFILE=$(command -v strfile || ls /usr/sbin/strfile /usr/bin/strfile 2>/dev/null | head -n 1 || true)
if [ -z "$FORTUNE" ] || [ -z "$STRFILE" ] || ! command -v python3 >/dev/null; then
  echo "17-match: fortune, strfile and python3 are needed (15-collections.sh installs fortune-mod)"
  exit 0
fi

DATA="$BUILD/bench-data/collections"
mkdir -p "$DATA"
pct="$DATA/fortunes-$BYTES"
if [ ! -s "$pct" ]; then
  "$GEN" "$pct.part" "$BYTES" --percent >/dev/null
  mv "$pct.part" "$pct"
fi
[ -s "$pct.dat" ] || "$STRFILE" -s "$pct" "$pct.dat"
dir="$DATA/zub-match-$BYTES"
rm -rf "$dir"
mkdir -p "$dir/cache"
printf '[Config]\r\nAdressData=ZUBADR.TXT\r\nQuoteData=%s\r\nSigFile=MYSIG.TXT\r\nBoxType=101\r\nLeadingNL=1\r\n' "$pct" \
  > "$dir/ZUB.INI"
printf 'Ada Quill  <ada.quill@example.org>\n' > "$dir/ZUBADR.TXT"
zub="env -u DISPLAY -u WAYLAND_DISPLAY XDG_CACHE_HOME=$dir/cache XDG_STATE_HOME=$dir/state $ZUB"
size=$(awk -v b="$BYTES" 'BEGIN { if (b >= 1e9) printf "%g GB", b / 1e9; else printf "%g MB", b / 1e6 }')

(cd "$dir" && $zub PRINT >/dev/null)  # writes the index
# One run's wall and processor time, the processor's being what a busy machine does not stretch.
once() {
  (cd "$dir" && python3 -c 'import resource, subprocess, sys, time
t = time.perf_counter()
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)
r = resource.getrusage(resource.RUSAGE_CHILDREN)
print(f"{time.perf_counter() - t:.2f} s wall, {r.ru_utime + r.ru_stime:.2f} s processor")' "$@")
}
for word in silver "silver lining tomorrow"; do
  # shellcheck disable=SC2086
  echo "first draw with --match '$word' from $size (reads it once, counts the matches): $(once $zub --match "$word" PRINT)"
done
matches=$("$FORTUNE" -i -m silver "$pct" 2>/dev/null | grep -c '^%$' || true)
echo "(fortune -i -m silver prints every matching record: $matches of them, to /dev/null here)"
echo
echo "== zub --match silver PRINT (index and kept count) beside fortune -i -m silver (prints every match) =="
python3 "$PAIRS" "$N" "$dir" "$zub --match silver PRINT" "env $FORTUNE -i -m silver $pct"
echo
echo "== zub --match the PRINT (a common word) beside fortune -s -n 320 (a short quote) =="
(cd "$dir" && $zub --match the PRINT >/dev/null)
python3 "$PAIRS" "$((N * 4))" "$dir" "$zub --match the PRINT" "env $FORTUNE -s -n 320 $pct"
echo "(A is zub, B fortune, both started through env; ratios of pairs, median with least and greatest)"
