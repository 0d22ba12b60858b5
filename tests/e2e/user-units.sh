#!/bin/sh
# The systemd user service and timer as this build installs them (into a temporary DESTDIR):
# systemd-analyze --user verify holds both, and the service's ExecStart line, run as written
# under the environment a user manager gives it (its PATH, a HOME, no display), writes the
# signature in the desktop's home with nothing on standard error. The installed tree is
# mounted where it was configured to live, in a mount namespace of its own (unshare), so that
# the unit's paths are the real ones. Skipped (77), with the reason, where that cannot be done.
# Usage: user-units.sh BUILD_DIR PREFIX EXAMPLES_DIR
set -eu
build=$1 prefix=$2 examples=$3

if [ "${ZUB_UNITS_INSIDE:-}" != 1 ]; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  # What the manager needs and the namespace the installed tree is mounted in.
  for dir in app dist; do
    DESTDIR=$tmp/root cmake -P "$build/$dir/cmake_install.cmake" >/dev/null
  done
  [ -d "$prefix" ] || { echo "SKIP: the prefix $prefix is no directory here to mount the installed tree on"; exit 77; }
  unshare -r -m true 2>/dev/null || { echo "SKIP: no mount namespace (unshare -r -m) to put the installed tree at $prefix"; exit 77; }
  trap - EXIT
  ZUB_UNITS_INSIDE=1 ZUB_UNITS_TMP=$tmp exec unshare -r -m sh -c \
    'mount --bind "$ZUB_UNITS_TMP/root$2" "$2" && exec sh "$0" "$@"' "$0" "$@"
fi

tmp=$ZUB_UNITS_TMP
trap 'rm -rf "$tmp"' EXIT
units=$prefix/lib/systemd/user
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for unit in zub.service zub.timer; do
  [ -f "$units/$unit" ] || fail "$unit is not installed in $units"
done
mkdir -m 0700 "$tmp/run"
mkdir "$tmp/home"

# verify says nothing of units it finds sound (a warning keeps status 0, so its words count);
# the manual page that Documentation= names is looked up in the installed tree.
if command -v systemd-analyze >/dev/null 2>&1; then
  env -i HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" PATH=/usr/bin:/bin MANPATH="$prefix/share/man" \
    systemd-analyze --user verify "$units/zub.service" "$units/zub.timer" >"$tmp/verify" 2>&1 ||
    fail "systemd-analyze --user verify failed: $(cat "$tmp/verify")"
  [ -s "$tmp/verify" ] && fail "systemd-analyze --user verify: $(cat "$tmp/verify")"
else
  echo "systemd-analyze is not installed (scripts/bootstrap installs systemd): the units are not verified"
fi

# The line as written, in a home that holds the files of a user who has set ZUB up there.
line=$(sed -n 's/^ExecStart=//p' "$units/zub.service")
[ "$(printf '%s\n' "$line" | wc -l)" -eq 1 ] && [ -n "$line" ] || fail "zub.service has not one ExecStart line: $line"
mkdir -p "$tmp/home/.config/zub"
cp "$examples"/* "$tmp/home/.config/zub/"
path=$(systemd-path search-binaries-default 2>/dev/null || echo /usr/local/bin:/usr/bin:/bin)
status=0
# shellcheck disable=SC2086
env -i HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" PATH="$path" LANG=C.UTF-8 $line >"$tmp/out" 2>"$tmp/err" || status=$?
[ "$status" -eq 0 ] || fail "ExecStart=$line: status $status"
[ -s "$tmp/err" ] && fail "ExecStart=$line wrote on standard error: $(cat "$tmp/err")"
[ -s "$tmp/out" ] && fail "ExecStart=$line wrote on standard output: $(cat "$tmp/out")"
grep -q '^+---' "$tmp/home/.config/zub/MYSIG.TXT" 2>/dev/null || fail "ExecStart=$line wrote no signature in ~/.config/zub"

[ "$failures" -eq 0 ]
