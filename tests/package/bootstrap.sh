#!/bin/sh
# scripts/bootstrap as a user who is not root and has no sudo, on a machine that lacks every
# package: it installs nothing, prints the apt-get line to run as root and fails; and each set
# asks for what its command needs (make install: only what building and the window need).
# Usage: bootstrap.sh SOURCE_DIR
set -eu
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A PATH with nothing but stand-ins: a user id that is not root, a package database that
# holds nothing, and neither sudo nor apt-get (a call to either would fail the run).
mkdir "$tmp/bin"
printf '#!/bin/sh\necho 1000\n' >"$tmp/bin/id"
printf '#!/bin/sh\nexit 1\n' >"$tmp/bin/dpkg-query"
chmod +x "$tmp/bin/id" "$tmp/bin/dpkg-query"

run() {  # set... : the bootstrap's status, its standard error in $tmp/err
  status=0
  PATH=$tmp/bin /bin/sh "$src/scripts/bootstrap" "$@" >"$tmp/out" 2>"$tmp/err" || status=$?
}

for set in build package ""; do
  # shellcheck disable=SC2086
  run $set
  [ "$status" -ne 0 ] || fail "bootstrap $set: status 0 with every package missing"
  [ -s "$tmp/out" ] && fail "bootstrap $set printed on standard output: $(cat "$tmp/out")"
  line=$(sed -n 's/^  apt-get install --no-install-recommends//p' "$tmp/err")
  [ -n "$line" ] || fail "bootstrap $set: no apt-get line: $(cat "$tmp/err")"
  for p in g++ cmake qt6-base-dev; do
    echo " $line " | grep -q " $p " || fail "bootstrap $set does not ask for $p: $line"
  done
  case $set in
    build) want_absent="dpkg-dev libgtest-dev lintian" want_present="qt6-wayland" ;;
    package) want_absent="libgtest-dev lintian" want_present="dpkg-dev" ;;
    *) want_absent="" want_present="dpkg-dev libgtest-dev lintian" ;;
  esac
  for p in $want_absent; do
    echo " $line " | grep -q " $p " && fail "bootstrap $set asks for $p, which it does not need"
  done
  for p in $want_present; do
    echo " $line " | grep -q " $p " || fail "bootstrap $set does not ask for $p"
  done
done

[ "$failures" -eq 0 ]
