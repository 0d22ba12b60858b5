#!/bin/sh
# The live window as a screen reader reads it: zub under Xvfb with a private session bus and
# the AT-SPI registry; atspi_read.py walks its accessibility tree. The preview's text is the
# signature as shown (the marker, the lines Ctrl+S writes, an empty row, the record line); a
# new quote (Ctrl+G) sends text-changed with the new quote's text; the options dialog has seven
# radio buttons, named path edits labelled by their texts and named Browse buttons.
#   atspi.sh ZUB_PROGRAM EXAMPLES_DIR
# Exits 77 (skipped), saying why, when Xvfb, the session bus or the registry cannot be had.
set -u
ZUB=$1 EXAMPLES=$2
HERE=$(cd "$(dirname "$0")" && pwd)

skip() { echo "atspi: $*: skipped"; exit 77; }
command -v Xvfb >/dev/null 2>&1 || skip "Xvfb is not installed"
command -v dbus-launch >/dev/null 2>&1 || skip "dbus-launch (dbus-x11) is not installed"
LAUNCHER=/usr/libexec/at-spi-bus-launcher REGISTRY=/usr/libexec/at-spi2-registryd
[ -x "$LAUNCHER" ] && [ -x "$REGISTRY" ] || skip "the AT-SPI registry (at-spi2-core) is not installed"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
command -v xdotool >/dev/null 2>&1 || { echo "atspi: FAIL: xdotool is not installed (scripts/bootstrap)"; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/zub-atspi-XXXXXX")
XVFB_PID="" ZUB_PID="" BUS_PID="" LAUNCHER_PID="" REGISTRY_PID=""
cleanup() {
  for pid in "$ZUB_PID" "$REGISTRY_PID" "$LAUNCHER_PID" "$BUS_PID" "$XVFB_PID"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
  done
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "atspi: FAIL: $*"
  [ -f "$WORK/zub.err" ] && sed 's/^/zub: /' "$WORK/zub.err"
  exit 1
}
. "$HERE/common.sh"

start_xvfb

# A session bus of our own, then the accessibility bus and its registry on it.
eval "$(dbus-launch --sh-syntax 2>"$WORK/dbus.err")" || skip "no D-Bus session bus could be started"
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || skip "no D-Bus session bus could be started"
BUS_PID=${DBUS_SESSION_BUS_PID:-}
"$LAUNCHER" --launch-immediately >"$WORK/launcher.log" 2>&1 &
LAUNCHER_PID=$!
"$REGISTRY" --use-gnome-session=false >"$WORK/registry.log" 2>&1 &
REGISTRY_PID=$!
registry_up() { /usr/bin/python3 -c 'import pyatspi; pyatspi.Registry.getDesktop(0).childCount'; }
i=0
until registry_up >/dev/null 2>&1; do
  i=$((i + 1))
  [ "$i" -gt 200 ] && skip "the AT-SPI registry did not answer on the private bus"
  sleep 0.05
done

cp "$EXAMPLES"/* "$WORK/"
cd "$WORK" || fail "no work directory"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$ZUB" >"$WORK/zub.out" 2>"$WORK/zub.err" &
ZUB_PID=$!
find_main() { xdotool search --onlyvisible --name '^ZUB - Quillmate$' | head -n 1 | grep .; }
wait_for "the main window" find_main
WID=$(find_main)
read_tree() { /usr/bin/python3 -P "$HERE/atspi_read.py" "$@"; }

# The preview's text: the marker, the signature file's lines, an empty row, the record line.
read_tree preview "$WORK/preview.txt" || fail "reading the preview"
xdotool windowfocus --sync "$WID" 2>/dev/null || xdotool windowfocus "$WID"
xdotool key ctrl+s
wait_for "MYSIG.TXT" test -s MYSIG.TXT
{
  echo "    ... [Leading blank line]"
  sed '1d; s/\r$//' MYSIG.TXT
  echo
} >"$WORK/want.txt"
head -n "$(wc -l <"$WORK/want.txt")" "$WORK/preview.txt" | cmp -s - "$WORK/want.txt" ||
  fail "the preview does not read as the signature: $(head -c 400 "$WORK/preview.txt")"
tail -n 1 "$WORK/preview.txt" | grep -Eq '^    < \.\.\. selected record [0-9]+ from [0-9]+ \.\.\. >$' ||
  fail "the preview's last line is not the record line: $(tail -n 1 "$WORK/preview.txt")"

# A new quote from a quote file put there meanwhile: the event carries its text.
printf '%s\n' "Fresh words for the reader" >ZUBDATA.TXT
xdotool windowfocus "$WID"
read_tree change ctrl+g >"$WORK/inserted.txt" || fail "the new quote was not announced"
grep -q "Fresh words for the reader" "$WORK/inserted.txt" ||
  fail "the text-changed event does not hold the new quote: $(head -c 400 "$WORK/inserted.txt")"

# The options dialog: its choices and fields by role and name.
find_config() { xdotool search --onlyvisible --name '^ZUB Configuration$' | head -n 1 | grep .; }
xdotool windowfocus "$WID"
xdotool key alt+c
wait_for "the options dialog" find_config
read_tree options >"$WORK/options.txt" || fail "reading the options dialog"
grep -qx "checked: PlusMinus Box" "$WORK/options.txt" || fail "the checked layout reads as: $(cat "$WORK/options.txt")"
xdotool windowfocus "$(find_config)"
xdotool key Escape

kill "$ZUB_PID" 2>/dev/null
wait "$ZUB_PID" 2>/dev/null
ZUB_PID=""
echo "atspi: the preview, its change and the options dialog read as text, radio buttons and named fields"
exit 0
