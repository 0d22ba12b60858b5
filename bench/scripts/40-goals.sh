#!/bin/sh
# Every draw beside its peer, in one run: whole processes timed in turn, pair by pair
# (zub-pair-timer), each row the median of the pairs' processor-time ratios with the smallest
# and largest, the wall-time ratio likewise, and ZUB's peak memory (target: under 16 MiB).
#   draws from Debian's fortunes directory and from 200 files of 100 KB  beside fortune DIR
#   draws from one file of 1 MB, 16 MB, 256 MB and 1 GB                 beside fortune FILE (.dat)
#   a pool under MaxLines=4 and MaxColumns=80                           beside fortune -s -n 320 DIR
#   the first draw under new limits, 1 GB UTF-8 and ASCII               beside the first scan
#   zub PRINT of a 14 MB framed signature                               beside zub SILENT
#   NoRepeat=1000                                                       beside no history
#   the first read of 1 GB of "%" records on one processor              beside the cheapest pass
#   Page Down on 4 MiB + 4 MiB UTF-8 in a proportional face             (worst key, Xvfb)
#   bench/scripts/40-goals.sh BUILD
# ZUB_BENCH_PAIRS sets the pairs (default 10; 5 for files of 256 MB and more); ZUB_BENCH_SIZES
# the single files' sizes in bytes. Every ZUB run is a PRINT (no file written, as fortune
# writes none) with its own cache and state directories. Generated files are kept under
# BUILD/bench-data/goals.
set -eu
BUILD=$(cd "${1:-build}" && pwd)
GEN="$BUILD/bench/zub-gen-quotes"
PAIRS="$BUILD/bench/zub-pair-timer"
PASS="$BUILD/bench/zub-percent-pass"
PAINT="$BUILD/bench/zub-scroll-paint"
ZUB="$BUILD/zub"
RUNS=${ZUB_BENCH_PAIRS:-10}
SIZES=${ZUB_BENCH_SIZES:-"1000000 16000000 256000000 1000000000"}
for f in "$GEN" "$PAIRS" "$PASS" "$ZUB"; do
  [ -x "$f" ] || { echo "40-goals: $f is missing (configure with -DZUB_BENCH=ON and build)"; exit 1; }
done
FORTUNE=$(command -v fortune || ls /usr/games/fortune 2>/dev/null || true)
STRFILE=$(command -v strfile || ls /usr/sbin/strfile /usr/bin/strfile 2>/dev/null | head -n 1 || true)
SYS=/usr/share/games/fortunes
DATA="$BUILD/bench-data/goals"
mkdir -p "$DATA"

field() { echo "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"; }
generate() {  # OUTPUT BYTES OPTIONS...
  out=$1
  if [ ! -s "$out" ]; then
    "$GEN" "$out.part" "$2" ${3:-} >/dev/null
    mv "$out.part" "$out"
  fi
}
# A ZUB setup in DIR drawing from QUOTES, with more [Config] lines after; its cache and state
# directories are its own, and start empty.
setup() {  # DIR QUOTES [KEYS]
  rm -rf "$1"
  mkdir -p "$1/cache" "$1/state"
  printf '[Config]\r\nAdressData=ZUBADR.TXT\r\nQuoteData=%s\r\nSigFile=MYSIG.TXT\r\nBoxType=101\r\nLeadingNL=1\r\n%b' \
    "$2" "${3:-}" >"$1/ZUB.INI"
  printf 'Ada Quill  <ada.quill@example.org>\n' >"$1/ZUBADR.TXT"
}
zub_in() {  # DIR MODE: the command line of a ZUB run with the settings of DIR (-C)
  echo "env -u DISPLAY -u WAYLAND_DISPLAY XDG_CACHE_HOME=$1/cache XDG_STATE_HOME=$1/state $ZUB -C $1 $2"
}

printf '%-44s %10s %10s %22s %22s %9s  %s\n' "work (ZUB beside its peer)" "ZUB cpu" "peer cpu" "cpu ratio (min-max)" \
  "wall ratio (min-max)" "peak MiB" "goal"
# pair LABEL GOAL RUNS DIR [--prep-a ..] -- A... -- B...
pair() {
  label=$1 goal=$2 runs=$3
  shift 3
  line=$("$PAIRS" "$runs" "$@") || { printf '%-44s failed\n' "$label"; return; }
  printf '%-44s %8sms %8sms %8s (%s-%s) %8s (%s-%s) %9s  %s%s\n' "$label" "$(field "$line" a_cpu_ms)" \
    "$(field "$line" b_cpu_ms)" "$(field "$line" cpu_ratio)x" "$(field "$line" cpu_ratio_min)" \
    "$(field "$line" cpu_ratio_max)" "$(field "$line" wall_ratio)x" "$(field "$line" wall_ratio_min)" \
    "$(field "$line" wall_ratio_max)" "$(awk -v k="$(field "$line" a_peak_kib)" 'BEGIN { printf "%.1f", k / 1024 }')" \
    "$goal" "$([ "$(field "$line" failures)" = 0 ] || echo " (a run failed)")"
  LAST=$line
}

if [ -z "$FORTUNE" ] || [ -z "$STRFILE" ]; then
  echo "fortune or strfile is not installed (scripts/bootstrap bench): the rows beside fortune are left out"
else
  # Directories of collections.
  if [ -d "$SYS" ]; then
    setup "$DATA/sysdir" "$SYS"
    # shellcheck disable=SC2046
    pair "draw, Debian's fortunes ($(find "$SYS" -maxdepth 1 -type f ! -name '*.dat' ! -name '.*' | wc -l) files)" \
      "<= 1.0x cpu" "$RUNS" "$DATA/sysdir" -- $(zub_in "$DATA/sysdir" PRINT) -- "$FORTUNE" "$SYS"
  fi
  many="$DATA/many"
  if [ ! -e "$many/.made" ]; then
    rm -rf "$many" && mkdir -p "$many"
    i=0
    while [ "$i" -lt 200 ]; do
      "$GEN" "$many/c$i" 100000 --percent >/dev/null
      "$STRFILE" -s "$many/c$i" "$many/c$i.dat" >/dev/null
      i=$((i + 1))
    done
    touch "$many/.made"
  fi
  setup "$DATA/manydir" "$many"
  # shellcheck disable=SC2046
  pair "draw, 200 files of 100 KB with .dat" "<= 1.0x cpu" "$RUNS" "$DATA/manydir" -- \
    $(zub_in "$DATA/manydir" PRINT) -- "$FORTUNE" "$many"

  # Single files, drawn from their index (written by the warm-up run).
  for bytes in $SIZES; do
    pct="$DATA/fortunes-$bytes"
    generate "$pct" "$bytes" --percent
    [ -s "$pct.dat" ] || "$STRFILE" -s "$pct" "$pct.dat" >/dev/null
    cat "$pct" >/dev/null
    runs=$RUNS
    [ "$bytes" -ge 256000000 ] && runs=$(( RUNS < 5 ? RUNS : 5 ))
    setup "$DATA/file-$bytes" "$pct"
    # shellcheck disable=SC2046
    pair "draw, one file of $(awk -v b="$bytes" 'BEGIN { if (b >= 1e9) printf "%g GB", b / 1e9; else printf "%g MB", b / 1e6 }')" \
      "<= 1.0x cpu" "$runs" "$DATA/file-$bytes" -- $(zub_in "$DATA/file-$bytes" PRINT) -- "$FORTUNE" "$pct"
  done

  # A pool under limits: Debian's directory.
  if [ -d "$SYS" ]; then
    setup "$DATA/sysfit" "$SYS" 'MaxLines=4\r\nMaxColumns=80\r\n'
    # shellcheck disable=SC2046
    pair "pool, MaxLines=4 MaxColumns=80 (fortune -s -n 320)" "<= 1.0x cpu" "$RUNS" "$DATA/sysfit" -- \
      $(zub_in "$DATA/sysfit" PRINT) -- "$FORTUNE" -s -n 320 "$SYS"
  fi
fi

# The first draw under new limits (the index kept, the count of fitting records not), beside
# the first scan of the same file (no index); wall time of the first beside.
GB=1000000000
for kind in ascii utf8; do
  big="$DATA/big-$kind"
  case "$kind" in
    ascii) generate "$big" "$GB" ;;
    utf8) generate "$big" "$GB" --cyrillic ;;
  esac
  cat "$big" >/dev/null
  setup "$DATA/limits-$kind" "$big" 'MaxLines=4\r\nMaxColumns=80\r\n'
  setup "$DATA/scan-$kind" "$big"
  # shellcheck disable=SC2046
  pair "first draw under new limits, 1 GB $kind" "<= 3x cpu, wall <= 1 s" "$(( RUNS < 5 ? RUNS : 5 ))" "$DATA/limits-$kind" \
    --prep-a "rm -f cache/zub/*.fit" --prep-b "rm -rf '$DATA/scan-$kind/cache/zub'" -- \
    $(zub_in "$DATA/limits-$kind" PRINT) -- $(zub_in "$DATA/scan-$kind" PRINT)
  echo "    (its wall time: $(field "$LAST" a_wall_ms) ms on all processors)"
done

# PRINT beside SILENT on a 14 MB framed signature: 4 MiB of address lines and a quote of
# 4 MiB whose widest line is 100 columns.
frame="$DATA/framed"
if [ ! -s "$frame/ZUBDATA.TXT" ]; then
  mkdir -p "$frame"
  awk 'BEGIN { for (i = 0; i < 65536; i++) printf "%063d\n", i }' >"$frame/address"
  awk 'BEGIN { s = sprintf("%0100d", 0); print s; for (i = 0; i < 64000; i++) printf "%063d\n", i }' >"$frame/ZUBDATA.TXT"
fi
setup "$DATA/print" "$frame/ZUBDATA.TXT"
cp "$frame/address" "$DATA/print/ZUBADR.TXT"
# shellcheck disable=SC2046
pair "zub PRINT beside zub SILENT, 14 MB framed" "<= 1.1x cpu" "$RUNS" "$DATA/print" -- \
  $(zub_in "$DATA/print" PRINT) -- $(zub_in "$DATA/print" SILENT)

# NoRepeat=1000 with a full history beside no history, on a file of some 6,000 records.
small="$DATA/records-1000000"
generate "$small" 1000000 --percent
setup "$DATA/norepeat" "$small" 'NoRepeat=1000\r\n'
setup "$DATA/plain" "$small"
i=0
while [ "$i" -lt 1000 ]; do
  (cd "$DATA/norepeat" && $(zub_in "$DATA/norepeat" PRINT) >/dev/null)
  i=$((i + 1))
done
# shellcheck disable=SC2046
pair "NoRepeat=1000 beside none" "<= +0.3 ms" "$(( RUNS * 5 ))" "$DATA/norepeat" -- \
  $(zub_in "$DATA/norepeat" PRINT) -- $(zub_in "$DATA/plain" PRINT)
echo "    (per draw: wall $(field "$LAST" wall_diff_ms) ms ($(field "$LAST" wall_diff_min) to $(field "$LAST" wall_diff_max))," \
  "processor $(field "$LAST" cpu_diff_ms) ms ($(field "$LAST" cpu_diff_min) to $(field "$LAST" cpu_diff_max)))"

# The first read of 1 GB of "%" records, held to one processor, without a cache (so every
# run reads the file through), beside the cheapest pass.
pct="$DATA/fortunes-$GB"
generate "$pct" "$GB" --percent
cat "$pct" >/dev/null
setup "$DATA/first-read" "$pct"
cpu=$(taskset -pc $$ 2>/dev/null | sed "s/.*: //" | cut -d, -f1 | cut -d- -f1)
pair "first read of 1 GB '%' records, one processor" "<= 1.1x cpu" "$(( RUNS < 5 ? RUNS : 5 ))" "$DATA/first-read" -- \
  taskset -c "${cpu:-0}" env -u DISPLAY -u WAYLAND_DISPLAY XDG_CACHE_HOME=/dev/null XDG_STATE_HOME=/dev/null "$ZUB" PRINT -- \
  taskset -c "${cpu:-0}" "$PASS" "$pct"

# Page Down in a proportional face, on a real X server.
if [ -x "$PAINT" ] && command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1; then
  dir="$DATA/proportional"
  rm -rf "$dir" && mkdir -p "$dir"
  line="naïve café — “quotes” Zoë Müller 日本語のテキスト ok"
  for f in ZUBADR.TXT ZUBDATA.TXT; do
    awk -v n=4194304 -v line="$line" 'BEGIN { size = length(line) + 1; for (i = 0; (i + 1) * size <= n; i++) print line }' >"$dir/$f"
  done
  printf '[Config]\r\nAdressData=ZUBADR.TXT\r\nQuoteData=ZUBDATA.TXT\r\nSigFile=MYSIG.TXT\r\nBoxType=101\r\nLeadingNL=1\r\nFontName=DejaVu Sans\r\nFontSize=-13\r\n[Window]\r\nWidth=800\r\nHeight=600\r\n' \
    >"$dir/ZUB.INI"
  mkdir -p "$dir/runtime" && chmod 700 "$dir/runtime"
  rm -f "$dir/displayfd" && mkfifo "$dir/displayfd"
  Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$dir/displayfd" 2>/dev/null &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null' EXIT
  read -r num <"$dir/displayfd"
  until DISPLAY=":$num" xdpyinfo >/dev/null 2>&1; do sleep 0.05; done
  r=$(env -u WAYLAND_DISPLAY DISPLAY=":$num" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$dir/runtime" \
    XDG_CACHE_HOME="$dir/cache" "$PAINT" "$dir" 20 "$ZUB" || true)
  printf '%-44s %s (goal: worst key <= 16 ms)\n' "Page Down, DejaVu Sans, 4+4 MiB UTF-8" \
    "median $(field "$r" pagedown_paint_median_ms) ms, worst $(field "$r" pagedown_paint_max_ms) ms of 20 keys"
  kill "$xvfb" 2>/dev/null
  trap - EXIT
else
  echo "Page Down in a proportional face: Xvfb or xdotool is not installed (scripts/bootstrap bench): left out"
fi
