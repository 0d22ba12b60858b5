#!/bin/sh
# The whole program, side by side in one run:
#  1. headless "zub SILENT" on the bundled example vs fortune on a quote file of the same
#     size: whole-process time over many runs, and zub's peak memory (target < 4 MiB);
#  2. "zub SILENT" with a live display (Xvfb, and headless weston when installed) beside the
#     same fortune run: a run that succeeds loads no Qt, so it costs what the headless one does;
#  3. interactive start to the first paint of the main window vs a bare Qt program showing
#     one window (target: within 1.2x), on the offscreen platform and, if Xvfb is there,
#     on a real X server.
#   bench/scripts/20-program.sh BUILD
set -eu
BUILD=$(cd "${1:-build}" && pwd)
SRC=$(cd "$(dirname "$0")/../.." && pwd)
TIMER="$BUILD/bench/zub-process-timer"
PAINT="$BUILD/bench/zub-first-paint"
BARE="$BUILD/bench/zub-bare-window"
ZUB="$BUILD/zub"
RUNS=${ZUB_BENCH_RUNS:-200}
PAINT_RUNS=${ZUB_BENCH_PAINT_RUNS:-30}

for f in "$TIMER" "$PAINT" "$BARE" "$ZUB"; do
  [ -x "$f" ] || { echo "20-program: $f is missing (configure with -DZUB_BENCH=ON and build)"; exit 1; }
done

DATA="$BUILD/bench-data/program"
rm -rf "$DATA"
mkdir -p "$DATA/demo" "$DATA/fortune"
cp "$SRC"/examples/* "$DATA/demo/"

field() { echo "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

echo "== program: headless run, $RUNS runs each (no display) =="
zub_line=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$TIMER" "$RUNS" "$DATA/demo" "$ZUB" SILENT)
zub_ms=$(field "$zub_line" median_ms)
zub_kib=$(field "$zub_line" peak_rss_kib)
printf '%-34s %s\n' "zub SILENT:" "$zub_line"
# What starting any process costs here, for scale.
printf '%-34s %s\n' "true (process start alone):" "$("$TIMER" "$RUNS" "$DATA/demo" true)"
if ldd "$ZUB" | grep -q Qt6; then qt="links Qt"; else qt="links no Qt (the display backend is loaded only to show)"; fi
printf '%-34s %s\n' "zub executable:" "$qt"

FORTUNE=$(command -v fortune || true)
[ -z "$FORTUNE" ] && [ -x /usr/games/fortune ] && FORTUNE=/usr/games/fortune
STRFILE=$(command -v strfile || true)
[ -z "$STRFILE" ] && [ -x /usr/sbin/strfile ] && STRFILE=/usr/sbin/strfile
if [ -n "$FORTUNE" ] && [ -n "$STRFILE" ]; then
  # The same quotes in fortune's format: records separated by "%" lines; same size.
  sed 's/^~.*/%/' "$SRC/examples/ZUBDATA.TXT" >"$DATA/fortune/zubquotes"
  "$STRFILE" -s "$DATA/fortune/zubquotes" >/dev/null
  f_line=$("$TIMER" "$RUNS" "$DATA/fortune" "$FORTUNE" "$DATA/fortune/zubquotes")
  f_ms=$(field "$f_line" median_ms)
  printf '%-34s %s\n' "fortune (same quotes, $(wc -c <"$DATA/fortune/zubquotes") bytes):" "$f_line"
  printf '%-34s %s\n' "zub / fortune (median):" "$(ratio "$zub_ms" "$f_ms")"
else
  f_line="" f_ms=""
  echo "fortune or strfile not installed (scripts/bootstrap bench): no comparison"
fi
printf '%-34s %s KiB (%s MiB; target < 4 MiB)\n' "zub SILENT peak memory:" "$zub_kib" \
  "$(awk -v k="$zub_kib" 'BEGIN { printf "%.2f", k / 1024 }')"

# zub SILENT where a display is there, beside fortune (which never looks at one).
silent_with_display() {  # label, then the environment assignments
  label=$1; shift
  line=$(env "$@" "$TIMER" "$RUNS" "$DATA/demo" "$ZUB" SILENT)
  printf '%-34s %s\n' "zub SILENT, $label:" "$line"
  [ -n "$f_ms" ] && printf '%-34s %s\n' "zub / fortune (median), $label:" "$(ratio "$(field "$line" median_ms)" "$f_ms")"
  if (cd "$DATA/demo" && env "$@" LD_DEBUG=files "$ZUB" SILENT 2>&1) | grep -q 'libzub-qt\|libQt6'; then
    printf '%-34s %s\n' "Qt loaded, $label:" "yes"
  else
    printf '%-34s %s\n' "Qt loaded, $label:" "no"
  fi
}

RUNTIME="$DATA/xdg-runtime"
mkdir -p "$RUNTIME" && chmod 700 "$RUNTIME"
# One X server for the runs that want a real one, once it lets clients in.
num=""
if command -v Xvfb >/dev/null 2>&1; then
  mkfifo "$DATA/displayfd"
  Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$DATA/displayfd" 2>/dev/null &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null' EXIT
  read -r num <"$DATA/displayfd"
  until DISPLAY=":$num" xdpyinfo >/dev/null 2>&1; do sleep 0.05; done
fi

echo "== program: SILENT with a live display, $RUNS runs each =="
if [ -n "$num" ]; then
  silent_with_display "Xvfb" -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=":$num" XDG_RUNTIME_DIR="$RUNTIME"
else
  echo "Xvfb not installed: no SILENT run with an X display"
fi
if command -v weston >/dev/null 2>&1; then
  XDG_RUNTIME_DIR="$RUNTIME" weston --backend=headless-backend.so --socket=wayland-bench --idle-time=0 >/dev/null 2>&1 &
  weston_pid=$!
  until [ -S "$RUNTIME/wayland-bench" ]; do sleep 0.05; done
  silent_with_display "weston" -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=wayland-bench XDG_RUNTIME_DIR="$RUNTIME"
  kill "$weston_pid" 2>/dev/null
else
  echo "weston not installed: no SILENT run with a Wayland display"
fi

first_paint() {  # label, then the environment assignments for both programs
  label=$1; shift
  z=$(env "$@" "$PAINT" "$PAINT_RUNS" "$DATA/demo" "$ZUB")
  b=$(env "$@" "$PAINT" "$PAINT_RUNS" "$DATA/demo" "$BARE")
  printf '%-34s %s\n' "zub, $label:" "$z" "bare Qt window, $label:" "$b"
  printf '%-34s %s (target <= 1.20)\n' "zub / bare (median), $label:" \
    "$(ratio "$(field "$z" median_ms)" "$(field "$b" median_ms)")"
}

echo "== program: start to first paint, $PAINT_RUNS runs each =="
first_paint "offscreen" QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$RUNTIME"

if [ -n "$num" ]; then
  first_paint "Xvfb" DISPLAY=":$num" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$RUNTIME"
  kill "$xvfb" 2>/dev/null
  trap - EXIT
else
  echo "Xvfb not installed: no first paint on a real X server"
fi
