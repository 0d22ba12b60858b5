#!/bin/sh
# The main window under a real Wayland compositor (headless weston): zub started with only
# WAYLAND_DISPLAY chooses Wayland, reaches its first paint, keeps its size (not its place,
# which a Wayland client cannot know) in ZUB.INI, and ends with status 0 when closed. There
# is no xdotool on Wayland: the window is closed by SIGTERM, as a session's end closes it,
# which ZUB handles as its close box. A successful "zub SILENT" there loads no Qt.
#   wayland.sh ZUB_PROGRAM EXAMPLES_DIR
# Exits 77 (skipped) only when weston is missing; scripts/bootstrap installs it and the rest.
set -u
ZUB=$1 EXAMPLES=$2

command -v weston >/dev/null 2>&1 || { echo "wayland: weston is not installed: skipped"; exit 77; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/zub-wayland-XXXXXX")
WESTON_PID="" ZUB_PID=""
cleanup() {
  [ -n "$ZUB_PID" ] && kill "$ZUB_PID" 2>/dev/null
  [ -n "$WESTON_PID" ] && kill "$WESTON_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "wayland: FAIL: $*"
  [ -f "$WORK/zub.err" ] && sed 's/^/zub: /' "$WORK/zub.err"
  [ -f "$WORK/weston.log" ] && tail -n 5 "$WORK/weston.log" | sed 's/^/weston: /'
  exit 1
}
. "$(dirname "$0")/common.sh"

export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
weston --backend=headless-backend.so --socket=wayland-zub --idle-time=0 --width=1024 --height=768 \
  >"$WORK/weston.log" 2>&1 &
WESTON_PID=$!
wait_for "the compositor's socket" test -S "$XDG_RUNTIME_DIR/wayland-zub"
export WAYLAND_DISPLAY=wayland-zub
unset DISPLAY QT_QPA_PLATFORM

mkdir "$WORK/zub" && cp "$EXAMPLES"/* "$WORK/zub/"
cd "$WORK/zub" || fail "no work directory"

# SILENT with the compositor there: the signature, and no toolkit loaded for it.
LD_DEBUG=files "$ZUB" SILENT 2>"$WORK/silent.err" || fail "zub SILENT exited with status $?"
[ -s MYSIG.TXT ] || fail "zub SILENT wrote no MYSIG.TXT"
grep -q 'libzub-qt\|libQt6' "$WORK/silent.err" && fail "zub SILENT loaded Qt"
rm -f MYSIG.TXT

# The window: its first paint is reported on a pipe (the start-up benchmark's report).
mkfifo "$WORK/painted"
ZUB_FIRST_PAINT_FD=3 "$ZUB" 3>"$WORK/painted" >"$WORK/zub.out" 2>"$WORK/zub.err" &
ZUB_PID=$!
painted=$(timeout 10 head -c 1 "$WORK/painted")
[ "$painted" = p ] || fail "no first paint"
kill -0 "$ZUB_PID" 2>/dev/null || fail "zub ended after its first paint"

kill -TERM "$ZUB_PID"
wait "$ZUB_PID"
status=$?
ZUB_PID=""
[ "$status" -eq 0 ] || fail "zub exited with status $status"
grep -q '^Width=' ZUB.INI || fail "the window's size was not kept"
grep -q '^Left=' ZUB.INI && fail "a place was kept that a Wayland client cannot know"
grep -q 'QT_QPA_PLATFORM\|Could not\|Failed' "$WORK/zub.err" && fail "warnings from the toolkit"
echo "wayland: passed"
