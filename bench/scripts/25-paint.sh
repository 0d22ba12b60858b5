#!/bin/sh
# The preview's paints on a real X server (Xvfb): one Page Down on a 1 MB quote, in ASCII and
# in UTF-8 (targets: at most 16 ms), and the first paint of a 4 MiB address file with a 4 MiB
# quote (target: at most 0.5 s from the start), and Page Down on 4 MiB + 4 MiB in the
# fixed-pitch default and in a proportional face (DejaVu Sans; target: worst key at most
# 16 ms). Each Page Down's figure is the time its paints
# took inside the program (ZUB_PAINT_FD); the time from the key to their end is given beside it.
#   bench/scripts/25-paint.sh BUILD
set -eu
BUILD=$(cd "${1:-build}" && pwd)
TOOL="$BUILD/bench/zub-scroll-paint"
ZUB="$BUILD/zub"
KEYS=${ZUB_BENCH_PAGE_KEYS:-20}
for f in "$TOOL" "$ZUB"; do
  [ -x "$f" ] || { echo "25-paint: $f is missing (configure with -DZUB_BENCH=ON and build)"; exit 1; }
done
for t in Xvfb xdotool xdpyinfo; do
  command -v "$t" >/dev/null 2>&1 || { echo "25-paint: $t is not installed (scripts/bootstrap bench): skipped"; exit 0; }
done

DATA="$BUILD/bench-data/paint"
rm -rf "$DATA"
mkdir -p "$DATA"

# DIR NAME BYTES LINE: a file of BYTES bytes at most, of lines LINE, one quote record.
fill() {
  awk -v n="$3" -v line="$4" 'BEGIN { size = length(line) + 1; for (i = 0; (i + 1) * size <= n; i++) print line }' \
    >"$1/$2"
}
# DIR ADDRESS-BYTES QUOTE-BYTES LINE: a directory ZUB can start in.
setup() {
  mkdir -p "$1"
  if [ "$2" -gt 0 ]; then fill "$1" ZUBADR.TXT "$2" "$4"; else printf 'Ada Quill\n12 Inkwell Lane\n' >"$1/ZUBADR.TXT"; fi
  fill "$1" ZUBDATA.TXT "$3" "$4"
  printf '[Config]\r\nAdressData=ZUBADR.TXT\r\nQuoteData=ZUBDATA.TXT\r\nSigFile=MYSIG.TXT\r\nBoxType=101\r\nLeadingNL=1\r\n[Window]\r\nWidth=800\r\nHeight=600\r\n' \
    >"$1/ZUB.INI"
}
ASCII_LINE="Well begun is half done, and the rest is patience and care, ok."
UTF8_LINE="naïve café — “quotes” Zoë Müller 日本語のテキスト ok"
MB=1000000
MIB4=4194304
setup "$DATA/ascii" 0 "$MB" "$ASCII_LINE"
setup "$DATA/utf8" 0 "$MB" "$UTF8_LINE"
setup "$DATA/large" "$MIB4" "$MIB4" "$ASCII_LINE"
setup "$DATA/large-utf8" "$MIB4" "$MIB4" "$UTF8_LINE"
mkdir -p "$DATA/large-utf8-proportional"
cp "$DATA/large-utf8/ZUBADR.TXT" "$DATA/large-utf8/ZUBDATA.TXT" "$DATA/large-utf8-proportional/"
sed 's/^\[Window\]/FontName=DejaVu Sans\r\nFontSize=-13\r\n[Window]/' "$DATA/large-utf8/ZUB.INI" \
  >"$DATA/large-utf8-proportional/ZUB.INI"

RUNTIME="$DATA/xdg-runtime"
mkdir -p "$RUNTIME" && chmod 700 "$RUNTIME"
mkfifo "$DATA/displayfd"
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$DATA/displayfd" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
read -r num <"$DATA/displayfd"
until DISPLAY=":$num" xdpyinfo >/dev/null 2>&1; do sleep 0.05; done

run() {  # label, directory, keys
  line=$(env -u WAYLAND_DISPLAY DISPLAY=":$num" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$RUNTIME" "$TOOL" "$2" "$3" "$ZUB" || true)
  printf '%-40s %s\n' "$1:" "$line"
}
echo "== paint: Page Down on a 1 MB quote, $KEYS keys (target: paint <= 16 ms) =="
run "1 MB quote, ASCII" "$DATA/ascii" "$KEYS"
run "1 MB quote, UTF-8" "$DATA/utf8" "$KEYS"
echo "== paint: first paint of 4 MiB + 4 MiB (target: first_paint_ms <= 500) =="
run "4 MiB address + 4 MiB quote, ASCII" "$DATA/large" 3
run "4 MiB address + 4 MiB quote, UTF-8" "$DATA/large-utf8" 3
echo "== paint: Page Down on 4 MiB + 4 MiB UTF-8, $KEYS keys (target: worst key's paint <= 16 ms) =="
run "fixed-pitch default" "$DATA/large-utf8" "$KEYS"
run "proportional face (DejaVu Sans)" "$DATA/large-utf8-proportional" "$KEYS"
