#!/bin/sh
# Framing 4 MiB: an address block and a quote of about 4 MiB each (the most a block may hold),
# composed as a PlusMinus Box and saved by "zub SILENT", side by side with boxes framing the
# same text in its "stone" design, the same frame (target: zub faster). Whole-process times,
# and zub's peak memory.
#   bench/scripts/30-framing.sh BUILD
# ZUB_BENCH_REPEAT sets the runs (default 10). Without boxes (scripts/bootstrap bench installs
# it) only zub is timed.
set -eu
BUILD=$(cd "${1:-build}" && pwd)
GEN="$BUILD/bench/zub-gen-quotes"
TIMER="$BUILD/bench/zub-process-timer"
ZUB="$BUILD/zub"
RUNS=${ZUB_BENCH_REPEAT:-10}
for f in "$GEN" "$TIMER" "$ZUB"; do
  [ -x "$f" ] || { echo "30-framing: $f is missing (configure with -DZUB_BENCH=ON and build)"; exit 1; }
done

DATA="$BUILD/bench-data/framing"
rm -rf "$DATA"
mkdir -p "$DATA"
cd "$DATA"
# Made-up lines of 20 to 76 characters, no separators: just under 4 MiB each, cut at a line end.
"$GEN" quotes.raw 4300000 >/dev/null
"$GEN" address.raw 4400000 >/dev/null
grep -v '^~' quotes.raw | head -c 4150000 | sed '$d' >ZUBDATA.TXT
grep -v '^~' address.raw | tail -c 4150000 | sed '1d' >ZUBADR.TXT
rm -f quotes.raw address.raw
printf '[Config]\r\nAdressData=ZUBADR.TXT\r\nQuoteData=ZUBDATA.TXT\r\nSigFile=MYSIG.TXT\r\nBoxType=101\r\nLeadingNL=0\r\n' >ZUB.INI
cat ZUBADR.TXT ZUBDATA.TXT >both.txt
echo "== framing: address $(wc -c <ZUBADR.TXT) bytes, quote $(wc -c <ZUBDATA.TXT) bytes, $(wc -l <both.txt) lines =="

field() { echo "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"; }
cat both.txt >/dev/null
zub_line=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$TIMER" "$RUNS" "$DATA" "$ZUB" SILENT)
printf '%-28s %s\n' "zub SILENT (compose, save):" "$zub_line"
printf '%-28s %s bytes\n' "signature file:" "$(wc -c <MYSIG.TXT)"
status=0
BOXES=$(command -v boxes || true)
if [ -n "$BOXES" ]; then
  boxes_line=$("$TIMER" "$RUNS" "$DATA" sh -c "\"$BOXES\" -d stone both.txt >boxed.txt")
  printf '%-28s %s\n' "boxes -d stone (same text):" "$boxes_line"
  printf '%-28s %s bytes\n' "boxes output:" "$(wc -c <boxed.txt)"
  z=$(field "$zub_line" median_ms)
  b=$(field "$boxes_line" median_ms)
  awk -v z="$z" -v b="$b" 'BEGIN { printf "%-28s %.2f (%s)\n", "zub / boxes (median):", z / b, (z < b ? "target met: zub faster" : "target missed") }'
  awk -v z="$z" -v b="$b" 'BEGIN { exit !(z < b) }' || status=1
else
  echo "boxes not installed (scripts/bootstrap bench): no comparison"
fi
kib=$(field "$zub_line" peak_rss_kib)
printf '%-28s %s KiB (%s MiB; bound 64 MiB)\n' "zub peak memory:" "$kib" "$(awk -v k="$kib" 'BEGIN { printf "%.1f", k / 1024 }')"
exit $status
