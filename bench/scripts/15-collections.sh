#!/bin/sh
# Drawing one quote from the collections people have, side by side in one run, whole
# processes: cat of the file, "zub SILENT" cold (no index: the scan) and with its index,
# fortune with its strfile index, and strfile rebuilding that index; at 10 KB, 1 MB, 100 MB
# and 1 GB, and for a directory of fortune files (the system's own when installed). Each
# figure is the best of the runs, with the peak resident memory. "zub SILENT" also writes
# the signature file (and syncs it to disk); the last column is the draw alone, in process,
# with the index.
#   bench/scripts/15-collections.sh BUILD
# ZUB_BENCH_SIZES sets the sizes in bytes; ZUB_BENCH_RUNS the runs (default 20; 5 above
# 100 MB). fortune-mod and fortunes-min are installed for this benchmark when missing (they
# are no build dependency). Generated files are kept under BUILD/bench-data/collections.
set -eu
BUILD=$(cd "${1:-build}" && pwd)
GEN="$BUILD/bench/zub-gen-quotes"
DRAW="$BUILD/bench/zub-bench-quotes"
TIMER="$BUILD/bench/zub-process-timer"
ZUB="$BUILD/zub"
SIZES=${ZUB_BENCH_SIZES:-"10000 1000000 100000000 1000000000"}
RUNS=${ZUB_BENCH_RUNS:-20}

for f in "$GEN" "$TIMER" "$ZUB" "$DRAW"; do
  [ -x "$f" ] || { echo "15-collections: $f is missing (configure with -DZUB_BENCH=ON and build)"; exit 1; }
done

# The yardstick, for this benchmark only.
if ! command -v fortune >/dev/null 2>&1 && [ ! -x /usr/games/fortune ] || [ ! -d /usr/share/games/fortunes ]; then
  if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
  echo "installing fortune-mod and fortunes-min for the benchmark ..."
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends fortune-mod fortunes-min \
    >/dev/null 2>&1 || echo "15-collections: could not install fortune-mod; its columns are left out"
fi
FORTUNE=$(command -v fortune || ls /usr/games/fortune 2>/dev/null || true)
STRFILE=$(command -v strfile || ls /usr/sbin/strfile /usr/bin/strfile 2>/dev/null | head -n 1 || true)

DATA="$BUILD/bench-data/collections"
mkdir -p "$DATA"
field() { echo "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"; }

# measure RUNS DIR COMMAND...: "best_ms peak_kib" of the command run in DIR.
measure() {
  runs=$1
  dir=$2
  shift 2
  line=$("$TIMER" "$runs" "$dir" "$@" 2>/dev/null) || { echo "failed -"; return; }
  echo "$(field "$line" best_ms) $(field "$line" peak_rss_kib)"
}

# A ZUB setup drawing from QUOTES, with its own cache directory.
setup_zub() {  # DIR QUOTES
  mkdir -p "$1/cache"
  printf '[Config]\r\nAdressData=ZUBADR.TXT\r\nQuoteData=%s\r\nSigFile=MYSIG.TXT\r\nBoxType=101\r\nLeadingNL=1\r\n' "$2" \
    > "$1/ZUB.INI"
  printf 'Ada Quill  <ada.quill@example.org>\n' > "$1/ZUBADR.TXT"
}

# zub SILENT in DIR, with DIR/cache as its cache home.
zub_in() {  # DIR RUNS
  measure "$2" "$1" env -u DISPLAY -u WAYLAND_DISPLAY XDG_CACHE_HOME="$1/cache" "$ZUB" SILENT
}

# zub SILENT, the best of single runs (each writes and syncs the signature file; runs back to
# back through the timer would also measure the file system's journal); with "cold", no
# index is left before each run.
zub_runs() {  # DIR RUNS [cold]
  best=""
  peak=0
  i=0
  while [ "$i" -lt "$2" ]; do
    [ "${3:-}" = cold ] && rm -rf "$1/cache/zub"
    r=$(zub_in "$1" 1)
    ms=${r% *}
    kib=${r#* }
    if [ -z "$best" ] || awk -v a="$ms" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$ms; fi
    if [ "$kib" -gt "$peak" ] 2>/dev/null; then peak=$kib; fi
    i=$((i + 1))
  done
  echo "$best $peak"
}

row() {  # LABEL DRAW CAT ZUBCOLD ZUBINDEX FORTUNE STRFILE (each but DRAW "ms kib")
  label=$1
  draw=$2
  shift 2
  printf '%-22s' "$label"
  for pair in "$@"; do
    # shellcheck disable=SC2086
    set -- $pair
    printf ' %9s %7s' "$1" "$2"
  done
  printf ' %10s\n' "$draw"
}

# The draw alone, in process, with the index in DIR/cache (best ms).
draw_in() {  # DIR QUOTES RUNS
  r=$("$DRAW" indexed "$2" "$1/cache/draw" "$3" 2>/dev/null) || { echo "-"; return; }
  echo "${r% *}"
}

echo "== one quote from a collection: whole processes, best ms and peak KiB of each =="
printf '%-22s %17s %17s %17s %17s %17s %10s\n' "" "cat" "zub cold" "zub indexed" "fortune (.dat)" "strfile rebuild" "zub draw"
printf '%-22s' ""
for c in 1 2 3 4 5; do printf ' %9s %7s' "ms" "KiB"; done
printf ' %10s\n' "ms"

for bytes in $SIZES; do
  pct="$DATA/fortunes-$bytes"
  if [ ! -s "$pct" ]; then
    "$GEN" "$pct.part" "$bytes" --percent >/dev/null
    mv "$pct.part" "$pct"
  fi
  runs=$RUNS
  [ "$bytes" -gt 100000000 ] && runs=5
  cat "$pct" > /dev/null
  dir="$DATA/zub-$bytes"
  setup_zub "$dir" "$pct"
  cat_r=$(measure "$runs" "$dir" cat "$pct")
  cold_r=$(zub_runs "$dir" "$runs" cold)
  zub_in "$dir" 1 >/dev/null  # writes the index
  idx_r=$(zub_runs "$dir" "$runs")
  fortune_r="- -"
  strfile_r="- -"
  if [ -n "$FORTUNE" ] && [ -n "$STRFILE" ]; then
    strfile_r=$(measure "$runs" "$DATA" "$STRFILE" -s "$pct" "$pct.dat")
    fortune_r=$(measure "$runs" "$DATA" "$FORTUNE" "$pct")
  fi
  row "$(awk -v b="$bytes" 'BEGIN { if (b >= 1e9) printf "%g GB", b / 1e9; else if (b >= 1e6) printf "%g MB", b / 1e6; else printf "%g KB", b / 1e3 }') file" \
    "$(draw_in "$dir" "$pct" "$RUNS")" "$cat_r" "$cold_r" "$idx_r" "$fortune_r" "$strfile_r"
done

SYS=/usr/share/games/fortunes
if [ -d "$SYS" ]; then
  dir="$DATA/zub-directory"
  setup_zub "$dir" "$SYS"
  files=$(find "$SYS" -maxdepth 1 -type f ! -name '*.dat' ! -name '.*')
  # shellcheck disable=SC2086
  cat_r=$(measure "$RUNS" "$dir" cat $files)
  cold_r=$(zub_runs "$dir" "$RUNS" cold)
  idx_r=$(zub_runs "$dir" "$RUNS")
  fortune_r="- -"
  [ -n "$FORTUNE" ] && fortune_r=$(measure "$RUNS" "$dir" "$FORTUNE" "$SYS")
  row "directory $(echo "$files" | wc -l) files" "$(draw_in "$dir" "$SYS" "$RUNS")" "$cat_r" "$cold_r" "$idx_r" \
    "$fortune_r" "- -"
  echo "(directory: $SYS, $(cat $files | wc -c) bytes; files under 512 KiB are never indexed, and a directory keeps no count of its own)"
fi

# Quotes that fit a signature: "zub PRINT" with MaxLines=4 and MaxColumns=80 drawing from the
# index (after two runs that write it and keep the count of fitting records beside it), next
# to fortune's short quotes from its strfile index; both started through env, and PRINT (as
# fortune) writes no file. The last column is the fitting draw alone, in process.
if [ -n "$FORTUNE" ]; then
  echo
  echo "== quotes that fit (MaxLines=4, MaxColumns=80) from the index, beside fortune -n 320 -s: best ms =="
  printf '%-22s %12s %18s %8s %10s %12s\n' "" "zub PRINT" "fortune -n 320 -s" "ratio" "zub draw" "index KiB"
  for bytes in $SIZES; do
    pct="$DATA/fortunes-$bytes"
    [ -s "$pct.dat" ] || continue
    runs=$RUNS
    [ "$bytes" -gt 100000000 ] && runs=10
    dir="$DATA/zub-fit-$bytes"
    setup_zub "$dir" "$pct"
    printf 'MaxLines=4\r\nMaxColumns=80\r\n' >> "$dir/ZUB.INI"
    print_zub() { env -u DISPLAY -u WAYLAND_DISPLAY XDG_CACHE_HOME="$dir/cache" "$ZUB" PRINT; }
    (cd "$dir" && print_zub >/dev/null && print_zub >/dev/null)
    zp=$(measure "$runs" "$dir" env -u DISPLAY -u WAYLAND_DISPLAY XDG_CACHE_HOME="$dir/cache" "$ZUB" PRINT)
    fr=$(measure "$runs" "$DATA" env "$FORTUNE" -n 320 -s "$pct")
    draw=$("$DRAW" fitting "$pct" "$dir/cache/draw" 4 80 "$RUNS" 2>/dev/null) || draw="- -"
    ratio=$(awk -v a="${zp% *}" -v b="${fr% *}" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else print "-" }')
    kib=$(du -k -c "$dir"/cache/zub/*.idx "$dir"/cache/zub/*.fit 2>/dev/null | tail -n 1 | cut -f 1)
    printf '%-22s %12s %18s %8s %10s %12s\n' "$(awk -v b="$bytes" 'BEGIN { if (b >= 1e9) printf "%g GB", b / 1e9; else if (b >= 1e6) printf "%g MB", b / 1e6; else printf "%g KB", b / 1e3 }') file" \
      "${zp% *}" "${fr% *}" "$ratio" "${draw% *}" "$kib"
  done
  echo "(files under 512 KiB have no index: each draw counts them by a scan, then takes records from its points)"
fi
