#!/bin/sh
# Which Qt backend the build tree's programs load when an installed copy is there as well: with
# a broken libzub-qt.so at the install location (in an overlay in a private mount namespace,
# so nothing of the machine changes), the window tests still pass without loading it and the build tree's
# zub takes its own backend, while a copy of zub outside the build tree prefers the install
# location, as an installed program does.
#   backend_location.sh BROKEN_MODULE INSTALL_DIR ZUB_PROGRAM WORDS TEST_PROGRAM...
# WORDS: what the broken module says when it is loaded. Exits 77 (skipped), saying why, when no
# private mount namespace or overlay can be made.
set -u
BROKEN=$1 INSTALL=$2 ZUB=$3 WORDS=$4
shift 4

if [ "${ZUB_BACKEND_NAMESPACE:-}" != 1 ]; then
  if ! unshare -rm true 2>/dev/null; then
    echo "backend_location: skipped: no private mount namespace to place a backend at $INSTALL (unshare -rm fails: user namespaces are off here)"
    exit 77
  fi
  exec env ZUB_BACKEND_NAMESPACE=1 unshare -rm sh "$0" "$BROKEN" "$INSTALL" "$ZUB" "$WORDS" "$@"
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/zub-backend-XXXXXX")
top=""
cleanup() {
  [ -n "$top" ] && umount "$top" 2>/dev/null
  rm -rf --one-file-system "$WORK"
}
trap cleanup EXIT
fail() {
  echo "backend_location: FAIL: $*"
  exit 1
}

# The broken copy at the install location, in an overlay over the nearest folder of it that
# exists: what is there stays as it is, and every write goes to the overlay's upper layer here.
dir=$INSTALL
while [ ! -d "$dir" ]; do dir=$(dirname "$dir"); done
mkdir "$WORK/upper" "$WORK/overlay-work"
if ! mount -t overlay zub-test -o "lowerdir=$dir,upperdir=$WORK/upper,workdir=$WORK/overlay-work" "$dir" 2>"$WORK/mount.err"; then
  echo "backend_location: skipped: no overlay on $dir to place a backend at $INSTALL ($(cat "$WORK/mount.err"))"
  exit 77
fi
top=$dir
mkdir -p "$INSTALL" && cp "$BROKEN" "$INSTALL/libzub-qt.so" || fail "cannot place the broken backend"
unset ZUB_BACKEND_DIR

# An interactive start on a platform that cannot start: each backend says why it did not
# start, the broken one in its own words.
mkdir "$WORK/data" "$WORK/bin"
printf '[Config]\r\nAdressData=ZUBADR.TXT\r\nQuoteData=ZUBDATA.TXT\r\nSigFile=MYSIG.TXT\r\n' >"$WORK/data/ZUB.INI"
echo "Elm Rd." >"$WORK/data/ZUBADR.TXT"
echo "Good day" >"$WORK/data/ZUBDATA.TXT"
cp "$ZUB" "$WORK/bin/zub"
(cd "$WORK/data" && QT_QPA_PLATFORM=zub-no-such-platform timeout 60 "$ZUB") >/dev/null 2>"$WORK/built.err"
grep -q "$WORDS" "$WORK/built.err" && fail "the build tree's zub loaded the installed backend: $(cat "$WORK/built.err")"
grep -q "cannot open the display backend" "$WORK/built.err" || fail "the build tree's zub said: $(cat "$WORK/built.err")"
(cd "$WORK/data" && QT_QPA_PLATFORM=zub-no-such-platform timeout 60 "$WORK/bin/zub") >/dev/null 2>"$WORK/copy.err"
grep -q "$WORDS" "$WORK/copy.err" || fail "a zub outside the build tree did not prefer the install location: $(cat "$WORK/copy.err")"

# The window tests, offscreen, pass and never open the installed copy.
for test in "$@"; do
  if ! QT_QPA_PLATFORM=offscreen LD_DEBUG=files "$test" >"$WORK/test.out" 2>"$WORK/test.err"; then
    grep -E '^\[  FAILED|Failure' "$WORK/test.out" | head -5
    grep -v '^ *[0-9]*:' "$WORK/test.err" | head -5
    fail "$(basename "$test") fails with a broken backend at the install location"
  fi
  grep -q "file=$INSTALL/libzub-qt.so" "$WORK/test.err" && fail "$(basename "$test") loaded $INSTALL/libzub-qt.so"
done
echo "backend_location: ok ($# window test programs, the build tree's zub and a copy outside it)"
