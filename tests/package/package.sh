#!/bin/sh
# Builds the Debian packages as "make package" does and holds them to Debian's own checkers:
# lintian (no error, no warning), appstreamcli, desktop-file-validate and mandoc; then looks
# inside: what each package holds and needs, stripped binaries without a build-directory path
# or a run path, copyright and changelog, and the program working from the unpacked tree.
# Skipped (77), with the reason, when a checker is missing.
# Usage: package.sh SOURCE_DIR OUT_DIR
set -eu
src=$1 out=$2
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for tool in lintian appstreamcli desktop-file-validate mandoc dpkg-deb dpkg-shlibdeps; do
  command -v $tool >/dev/null 2>&1 || { echo "SKIP: $tool is not installed (scripts/bootstrap installs it)"; exit 77; }
done

appstreamcli validate --strict --no-net "$src/dist/zub.metainfo.xml" >"$out.log" 2>&1 || fail "appstreamcli: $(cat "$out.log")"
desktop-file-validate "$src/dist/zub.desktop" >"$out.log" 2>&1 || fail "desktop-file-validate: $(cat "$out.log")"
[ ! -s "$out.log" ] || fail "desktop-file-validate: $(cat "$out.log")"
mandoc -Tlint -W style "$src/dist/zub.1" >"$out.log" 2>&1 || fail "mandoc: $(cat "$out.log")"

rm -f "$out"/*.deb
env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$src" package BUILD="$out" >"$out.log" 2>&1 || { cat "$out.log" >&2; fail "make package"; exit 1; }
# Built with Debian's flags (hardening, fortified sources), the tree compiles without a warning.
grep -E 'warning:' "$out.log" >&2 && fail "make package: the compiler warned"
cli=$(ls "$out"/zub_*_amd64.deb 2>/dev/null || ls "$out"/zub_*.deb)
gui=$(ls "$out"/zub-gui_*.deb)

# lintian as Debian runs it; an override must say why (the files in dist/lintian do). It leaves
# its databases in TMPDIR, so it gets one of its own here, removed after it.
lintianTmp="$out/lintian-tmp"
rm -rf "$lintianTmp" && mkdir -p "$lintianTmp"
TMPDIR="$lintianTmp" lintian --fail-on error,warning "$cli" "$gui" >"$out.log" 2>&1 || fail "lintian: $(cat "$out.log")"
rm -rf "$lintianTmp"
grep '^[EW]:' "$out.log" && fail "lintian found errors or warnings"

# What each package holds and needs: the console package no Qt at all.
dpkg-deb -c "$cli" >"$out.cli-files"
dpkg-deb -c "$gui" >"$out.gui-files"
grep -q '\./usr/bin/zub$' "$out.cli-files" || fail "zub holds no /usr/bin/zub"
grep -q 'man1/zub\.1\.gz$' "$out.cli-files" || fail "zub holds no manual page"
grep -q 'share/zub/examples/ZUBDATA\.TXT$' "$out.cli-files" || fail "zub holds no example quotes"
grep -E 'libzub-qt|\.desktop|icons|metainfo' "$out.cli-files" && fail "zub holds desktop files"
for want in 'usr/lib/systemd/user/zub\.service$' 'usr/lib/systemd/user/zub\.timer$' 'bash-completion/completions/zub$' \
  'zsh/vendor-completions/_zub$' 'fish/vendor_completions\.d/zub\.fish$'; do
  grep -q "$want" "$out.cli-files" || fail "zub holds no $want"
done
dpkg-deb -f "$cli" Depends | grep -qi 'qt' && fail "zub depends on Qt: $(dpkg-deb -f "$cli" Depends)"
dpkg-deb -f "$cli" Depends | grep -q 'libc6' || fail "zub: no dependencies from its libraries"
for want in 'zub/libzub-qt\.so$' 'applications/zub\.desktop$' 'apps/zub\.png$' 'metainfo/zub\.metainfo\.xml$'; do
  grep -q "$want" "$out.gui-files" || fail "zub-gui holds no $want"
done
dpkg-deb -f "$gui" Depends | grep -q "zub (= $(dpkg-deb -f "$cli" Version))" || fail "zub-gui does not depend on this zub"
dpkg-deb -f "$gui" Depends | grep -q 'libqt6widgets6' || fail "zub-gui: no dependency on Qt's libraries"
dpkg-deb -f "$cli" Depends | grep -q 'libacl1' || fail "zub: no dependency on libacl1"

root=$out/unpacked
rm -rf "$root" && mkdir -p "$root"
dpkg-deb -x "$cli" "$root" && dpkg-deb -x "$gui" "$root"
for pkg in zub zub-gui; do
  [ -s "$root/usr/share/doc/$pkg/copyright" ] || fail "$pkg: no copyright"
  grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$root/usr/share/doc/$pkg/copyright" ||
    fail "$pkg: copyright not in the machine-readable format"
  gzip -t "$root/usr/share/doc/$pkg/changelog.Debian.gz" || fail "$pkg: no changelog"
done
for bin in "$root/usr/bin/zub" "$root/usr/lib/"*/zub/libzub-qt.so; do
  file "$bin" | grep -q ', stripped' || fail "$bin is not stripped"
  readelf -d "$bin" | grep -Eq 'RPATH|RUNPATH' && fail "$bin has a run path"
  for dir in "$(cd "$out" && pwd)" "$(cd "$src" && pwd)"; do
    strings -a "$bin" | grep -qF "$dir" && fail "$bin names the build's directory $dir"
  done
done

# The program from the unpacked tree, Qt nowhere in reach: its version, and a signature.
"$root/usr/bin/zub" --version | grep -qx "zub $(dpkg-deb -f "$cli" Version | sed 's/-[^-]*$//')" || fail "zub --version"
home=$out/home
rm -rf "$home" && mkdir -p "$home"
env -i HOME="$home" PATH=/usr/bin:/bin "$root/usr/bin/zub" --desktop PRINT >"$out.log" 2>/dev/null || fail "zub --desktop PRINT"
grep -q '^+---' "$out.log" || fail "zub --desktop PRINT gave no signature: $(cat "$out.log")"
cmp -s "$home/.config/zub/ZUBDATA.TXT" "$root/usr/share/zub/examples/ZUBDATA.TXT" || fail "examples not found from /usr/bin"

[ "$failures" -eq 0 ] && echo "packages clean: $(basename "$cli") $(basename "$gui")"
[ "$failures" -eq 0 ]
