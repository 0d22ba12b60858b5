#!/bin/sh
# zub CHECK on a large quote file, side by side in one run with cat reading the same file and
# with a first draw from it (zub PRINT without a quote index: the first scan), each the best
# of its turns in wall-clock and processor time, and CHECK's peak memory (target under 64 MiB),
# for "~" records, "%" records and dense Cyrillic UTF-8; then with MaxLines and MaxColumns set,
# where CHECK also counts the records that fit.
#   bench/scripts/35-check.sh BUILD
# ZUB_BENCH_QUOTE_BYTES sets the size (default 1 GB); ZUB_BENCH_REPEAT the turns (default 3).
# Generated files are kept under BUILD/bench-data and reused (shared with 10-quotes.sh).
set -eu
BUILD=$(cd "${1:-build}" && pwd)
GEN="$BUILD/bench/zub-gen-quotes"
ZUB="$BUILD/zub"
BYTES=${ZUB_BENCH_QUOTE_BYTES:-1000000000}
REPEAT=${ZUB_BENCH_REPEAT:-3}
for f in "$GEN" "$ZUB" /usr/bin/time; do
  [ -x "$f" ] || { echo "35-check: $f is missing (configure with -DZUB_BENCH=ON and build; /usr/bin/time: package time)"; exit 1; }
done
DATA="$BUILD/bench-data"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$DATA" "$WORK/dir"
echo "Elm Rd." >"$WORK/dir/ZUBADR.TXT"

# best COMMAND...: the best wall-clock and processor seconds and the largest resident set (KiB)
# of REPEAT turns, as "wall cpu kib".
best() {
  i=0 bw="" bc="" bk=0
  while [ "$i" -lt "$REPEAT" ]; do
    /usr/bin/time -f '%e %U %S %M' -o "$WORK/t" "$@" >/dev/null 2>"$WORK/err" || true
    # (a status other than 0, CHECK's with findings, takes a line of its own before them)
    read -r w u s k <<EOT
$(tail -n 1 "$WORK/t")
EOT
    c=$(awk -v u="$u" -v s="$s" 'BEGIN { print u + s }')
    if [ -z "$bw" ] || awk -v a="$w" -v b="$bw" 'BEGIN { exit !(a < b) }'; then bw=$w; fi
    if [ -z "$bc" ] || awk -v a="$c" -v b="$bc" 'BEGIN { exit !(a < b) }'; then bc=$c; fi
    [ "$k" -gt "$bk" ] && bk=$k
    i=$((i + 1))
  done
  echo "$bw $bc $bk"
}

status=0
for kind in lf percent cyrillic; do
  big="$DATA/quotes-$BYTES-$kind.txt"
  if [ ! -s "$big" ]; then
    echo "generating $big ..."
    case "$kind" in
      lf) "$GEN" "$big.part" "$BYTES" >/dev/null ;;
      *) "$GEN" "$big.part" "$BYTES" "--$kind" >/dev/null ;;
    esac
    mv "$big.part" "$big"
  fi
  cat "$big" >/dev/null  # into the page cache
  for limits in "" "MaxLines=4 MaxColumns=80"; do
    printf '[Config]\r\nQuoteData=%s\r\nLeadingNL=0\r\n' "$big" >"$WORK/dir/ZUB.INI"
    for l in $limits; do printf '%s\r\n' "$l" >>"$WORK/dir/ZUB.INI"; done
    echo "== $kind${limits:+, $limits} =="
    set -- $(best cat "$big")
    echo "cat FILE                 $1 s wall  $2 s cpu"
    # A first draw: its own empty cache each turn, so that no index is there to read.
    set -- $(best sh -c "rm -rf '$WORK/cache'; cd '$WORK/dir' && XDG_CACHE_HOME='$WORK/cache' exec '$ZUB' PRINT")
    echo "zub PRINT (first scan)   $1 s wall  $2 s cpu  $3 KiB"
    set -- $(best sh -c "cd '$WORK/dir' && XDG_CACHE_HOME='$WORK/cache' exec '$ZUB' CHECK")
    echo "zub CHECK                $1 s wall  $2 s cpu  $3 KiB"
    [ "$3" -lt 65536 ] || { echo "zub CHECK: peak memory $3 KiB, over 64 MiB"; status=1; }
  done
  echo
done
exit $status
