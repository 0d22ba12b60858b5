#!/bin/sh
# "make install" and "make uninstall" as the README gives them, from one build directory to
# two prefixes and a staged one: each install is whole and works, a plain install holds no
# packaging files, and uninstalling one place removes exactly what was installed there (and the
# directories it made, once empty), leaving the other places and everything else as they were.
# Usage: install.sh SOURCE_DIR BUILD_DIR
set -eu
src=$1 build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

mk() { env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$src" BUILD="$build" JOBS=8 "$@" >"$tmp/log" 2>&1; }
tree() { (cd "$1" && find . | LC_ALL=C sort); }

home=$tmp/home local_prefix=$tmp/home/.local system=$tmp/usr-local stage=$tmp/stage
mkdir -p "$home"
# The second prefix is not empty: another program's files, and a directory of its own.
mkdir -p "$system/share/applications" "$system/bin"
echo other >"$system/share/applications/other.desktop"
tree "$system" >"$tmp/system-before"

mk install PREFIX="$local_prefix" || { cat "$tmp/log" >&2; fail "make install PREFIX=$local_prefix"; exit 1; }
mk install PREFIX="$system" || { cat "$tmp/log" >&2; fail "make install PREFIX=$system"; exit 1; }
mk install PREFIX=/usr DESTDIR="$stage" || { cat "$tmp/log" >&2; fail "make install DESTDIR=$stage"; exit 1; }

for root in "$local_prefix" "$system" "$stage/usr"; do
  [ -x "$root/bin/zub" ] || fail "no $root/bin/zub"
  "$root/bin/zub" --version >/dev/null || fail "$root/bin/zub --version"
  for f in share/applications/zub.desktop share/man/man1/zub.1.gz share/zub/examples/ZUBDATA.TXT; do
    [ -f "$root/$f" ] || fail "no $root/$f"
  done
  [ -e "$root/share/lintian" ] && fail "a plain install holds lintian's overrides: $root/share/lintian"
done
ls "$stage/usr/lib/"*/zub/libzub-qt.so >/dev/null 2>&1 || fail "no backend in the multiarch directory of /usr"
tree "$system" >"$tmp/system-installed"
tree "$stage" >"$tmp/stage-installed"

# A place nothing was installed to is refused, and nothing is removed.
if mk uninstall PREFIX="$tmp/elsewhere"; then fail "make uninstall of a place never installed to succeeded"; fi
grep -q 'nothing was installed' "$tmp/log" || fail "make uninstall of a place never installed to: $(cat "$tmp/log")"

mk uninstall PREFIX="$local_prefix" || fail "make uninstall PREFIX=$local_prefix: $(cat "$tmp/log")"
[ -e "$local_prefix" ] && fail "left behind under $local_prefix: $(tree "$local_prefix" | tr '\n' ' ')"
[ -d "$home" ] || fail "make uninstall removed $home, which the install did not make"
tree "$system" | cmp -s - "$tmp/system-installed" || fail "uninstalling $local_prefix changed $system"
tree "$stage" | cmp -s - "$tmp/stage-installed" || fail "uninstalling $local_prefix changed $stage"

mk uninstall PREFIX="$system" || fail "make uninstall PREFIX=$system: $(cat "$tmp/log")"
tree "$system" | cmp -s - "$tmp/system-before" ||
  fail "uninstalling $system did not leave it as it was: $(tree "$system" | diff "$tmp/system-before" - | tr '\n' ' ')"

mk uninstall PREFIX=/usr DESTDIR="$stage" || fail "make uninstall DESTDIR=$stage: $(cat "$tmp/log")"
[ -n "$(ls -A "$stage")" ] && fail "left behind under $stage: $(tree "$stage" | tr '\n' ' ')"

[ "$failures" -eq 0 ] && echo "installed and uninstalled at three places"
[ "$failures" -eq 0 ]
