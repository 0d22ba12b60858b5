#!/bin/sh
# One real window under Xvfb, with a window manager (openbox) when one is installed: start zub
# on the bundled example, save through the File menu with keys, open and cancel Configure,
# choose the next layout in Configure from the keyboard alone (Tab round to the layout group,
# Down, Enter) and save it with Ctrl+S, take screenshots, exit through the menu.
#   smoke.sh ZUB_PROGRAM EXAMPLES_DIR SCREENSHOT_DIR
# Exits 77 (skipped) only when Xvfb is missing; scripts/bootstrap installs it and the rest.
set -u
ZUB=$1 EXAMPLES=$2 SHOTS=$3

command -v Xvfb >/dev/null 2>&1 || { echo "smoke: Xvfb is not installed: skipped"; exit 77; }
command -v xdotool >/dev/null 2>&1 || { echo "smoke: FAIL: xdotool is not installed (scripts/bootstrap)"; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/zub-smoke-XXXXXX")
XVFB_PID="" ZUB_PID="" WM_PID=""
cleanup() {
  [ -n "$ZUB_PID" ] && kill "$ZUB_PID" 2>/dev/null
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null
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

# Gives a window the keyboard: through the window manager when there is one.
focus() {
  if [ -n "$WM_PID" ]; then xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  else xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; fi
}

. "$(dirname "$0")/common.sh"

start_xvfb
if command -v openbox >/dev/null 2>&1; then
  openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
  WM_PID=$!
  wait_for "the window manager" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
fi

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

# The keyboard alone: the dialog opens on the checked layout; Tab goes round its eleven
# stops back to the layout group, Down checks the next choice, Enter presses OK. Ctrl+S then
# saves the new layout.
xdotool windowfocus "$WID"
xdotool key alt+c
wait_for "the options dialog" find_config
DID=$(find_config)
focus "$DID"
xdotool key Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab
xdotool key Down
sleep 0.3
mkdir -p "$SHOTS"
/usr/bin/import -window root "$SHOTS/smoke-keyboard.png" 2>/dev/null
xdotool key Return
wait_for "the options dialog to close" no_config
grep -q '^BoxType=102' ZUB.INI || fail "the layout chosen from the keyboard is not in ZUB.INI"
xdotool windowfocus "$WID"
xdotool key ctrl+s
wait_for "the Star Box in MYSIG.TXT" grep -q '^\*\*\*\*' MYSIG.TXT

mkdir -p "$SHOTS"
[ -x /usr/bin/import ] || fail "ImageMagick's import is not installed (scripts/bootstrap)"

# File > Text Options from the keyboard alone: it opens on the character set's choice; Down
# chooses UTF-8, Tab and Down choose LF line ends, Tab reaches the wrap width, Enter is OK. The
# new character set reads the data again, from a quote file put there meanwhile: the preview
# shows its quote wrapped, and Ctrl+S writes it so.
printf '%s\n' "one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen" >ZUBDATA.TXT
/usr/bin/import -window "$WID" "$WORK/before-text-options.png" || fail "screenshot of the window"
find_text() { xdotool search --onlyvisible --name '^Text Options$' | head -n 1 | grep .; }
xdotool windowfocus "$WID"
xdotool key alt+f
xdotool key t
wait_for "the Text Options dialog" find_text
focus "$(find_text)"
xdotool key Down Tab Down Tab ctrl+a
xdotool type 40
/usr/bin/import -window root "$SHOTS/smoke-text-options.png" 2>/dev/null
xdotool key Return
no_text() { ! find_text; }
wait_for "the Text Options dialog to close" no_text
grep -q '^Charset=UTF-8' ZUB.INI || fail "the character set chosen from the keyboard is not in ZUB.INI"
grep -q '^LineEnds=LF' ZUB.INI || fail "the line ends chosen from the keyboard are not in ZUB.INI"
grep -q '^WrapWidth=40' ZUB.INI || fail "the wrap width typed is not in ZUB.INI"
sleep 0.3
/usr/bin/import -window "$WID" "$WORK/after-text-options.png" || fail "screenshot of the window"
cmp -s "$WORK/before-text-options.png" "$WORK/after-text-options.png" && fail "the preview did not change after Text Options"
xdotool windowfocus "$WID"
xdotool key ctrl+s
wait_for "the new quote in MYSIG.TXT" grep -q 'fifteen' MYSIG.TXT
grep -q "$(printf '\r')" MYSIG.TXT && fail "MYSIG.TXT has CR LF line ends after choosing LF"
awk 'length > 40 { bad = 1 } END { exit !bad }' MYSIG.TXT && fail "MYSIG.TXT has lines wider than the wrap width 40"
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
