#!/bin/sh
# One real window under Xvfb: start zub on the bundled example, save through the File menu
# with keys, open and cancel Configure, take a screenshot, exit through the menu.
#   smoke.sh ZUB_PROGRAM EXAMPLES_DIR SCREENSHOT_DIR
# Exits 77 (skipped) only when Xvfb is missing; scripts/bootstrap installs it and the rest.
set -u
ZUB=$1 EXAMPLES=$2 SHOTS=$3

command -v Xvfb >/dev/null 2>&1 || { echo "smoke: Xvfb is not installed: skipped"; exit 77; }
command -v xdotool >/dev/null 2>&1 || { echo "smoke: FAIL: xdotool is not installed (scripts/bootstrap)"; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/zub-smoke-XXXXXX")
XVFB_PID="" ZUB_PID=""
cleanup() {
  [ -n "$ZUB_PID" ] && kill "$ZUB_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "smoke: FAIL: $*"
  [ -f "$WORK/zub.err" ] && sed 's/^/zub: /' "$WORK/zub.err"
  if [ -n "$XVFB_PID" ] && ! kill -0 "$XVFB_PID" 2>/dev/null; then echo "smoke: Xvfb has gone"; fi
  [ -n "${DISPLAY:-}" ] && ! xdpyinfo >/dev/null 2>&1 && echo "smoke: the X server does not answer now"
  exit 1
}

# Polls a condition (a command) until it holds; fails the test after the deadline.
wait_for() {
  what=$1; shift
  i=0
  until "$@" >/dev/null 2>&1; do
    i=$((i + 1))
    [ "$i" -gt 200 ] && fail "timed out waiting for $what"
    sleep 0.05
  done
}

# Xvfb picks a free display and writes its number once it accepts connections.
mkfifo "$WORK/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/displayfd" 2>"$WORK/xvfb.err" &
XVFB_PID=$!
read -r DISPLAY_NUM <"$WORK/displayfd" || fail "Xvfb did not start"
export DISPLAY=":$DISPLAY_NUM"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
# A busy machine may refuse the first clients for a moment: wait until one gets in.
wait_for "the X server" xdpyinfo

cp "$EXAMPLES"/* "$WORK/"
cd "$WORK" || fail "no work directory"
"$ZUB" >"$WORK/zub.out" 2>"$WORK/zub.err" &
ZUB_PID=$!

find_main() { xdotool search --onlyvisible --name '^ZUB - Quillmate$' | head -n 1 | grep .; }
wait_for "the main window" find_main
WID=$(find_main)
xdotool windowfocus --sync "$WID" 2>/dev/null || xdotool windowfocus "$WID"

# File > Save SigFile
[ -e MYSIG.TXT ] && fail "MYSIG.TXT exists before saving"
xdotool key alt+f
xdotool key s
wait_for "MYSIG.TXT" test -s MYSIG.TXT
grep -q -- '+-' MYSIG.TXT || fail "MYSIG.TXT does not hold a PlusMinus box"

# Configure opens the options dialog; Escape cancels it.
find_config() { xdotool search --onlyvisible --name '^ZUB Configuration$' | head -n 1 | grep .; }
xdotool windowfocus "$WID"
xdotool key alt+c
wait_for "the options dialog" find_config
DID=$(find_config)
xdotool windowfocus "$DID"
xdotool key Escape
no_config() { ! find_config; }
wait_for "the options dialog to close" no_config

mkdir -p "$SHOTS"
[ -x /usr/bin/import ] || fail "ImageMagick's import is not installed (scripts/bootstrap)"
/usr/bin/import -window root "$SHOTS/smoke-main.png" || fail "screenshot of the screen"
/usr/bin/import -window "$WID" "$SHOTS/smoke-window.png" || fail "screenshot of the window"

# File > Exit ends the program with status 0, without a question.
xdotool windowfocus "$WID"
xdotool key alt+f
xdotool key e
# Gone, or a zombie waiting for us to collect its status.
gone() { ! kill -0 "$ZUB_PID" || grep -q '^[0-9]* (.*) Z' "/proc/$ZUB_PID/stat"; }
wait_for "zub to exit" gone
wait "$ZUB_PID"
status=$?
ZUB_PID=""
[ "$status" -eq 0 ] || fail "zub exited with status $status"
echo "smoke: passed; screenshots in $SHOTS"
