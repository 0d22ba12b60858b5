#!/bin/sh
# scripts/bootstrap as a user who is not root and has no sudo, on a machine that lacks every
# package: it installs nothing, prints the apt-get line to run as root and fails; and each set
# asks for what its command needs (make install: only what building and the window need).
# Then with a sudo that refuses and with an apt-get that fails: the same line ends the run.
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

# Wherever installing fails, the same line ends the run: a sudo that refuses this user, a sudo
# that works before an apt-get that fails, and root with a failing apt-get.
printf '#!/bin/sh\nexit 100\n' >"$tmp/bin/apt-get"
chmod +x "$tmp/bin/apt-get"
for way in refusing-sudo failing-apt-get root-failing-apt-get; do
  case $way in
    refusing-sudo) printf '#!/bin/sh\necho "sudo: you are not in the sudoers file" >&2\nexit 1\n' >"$tmp/bin/sudo" ;;
    failing-apt-get) printf '#!/bin/sh\nexec "$@"\n' >"$tmp/bin/sudo" ;;
    root-failing-apt-get) rm -f "$tmp/bin/sudo"; printf '#!/bin/sh\necho 0\n' >"$tmp/bin/id" ;;
  esac
  [ -e "$tmp/bin/sudo" ] && chmod +x "$tmp/bin/sudo"
  run build
  [ "$status" -ne 0 ] || fail "bootstrap ($way): status 0 though nothing was installed"
  last=$(tail -n 1 "$tmp/err")
  case $last in
    "  apt-get install --no-install-recommends "*" qt6-base-dev "*) ;;
    *) fail "bootstrap ($way) does not end with the apt-get line: $(cat "$tmp/err")" ;;
  esac
done

[ "$failures" -eq 0 ]
