#!/bin/sh
# The README's and the manual page's recipes, run as written: the cron line under cron's own
# environment, the mail and news clients' lines through "sh -c" as the clients run them, with
# stand-ins for the clients themselves. Usage: recipes.sh ZUB README MANPAGE EXAMPLES
set -eu
zub=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
readme=$2 manpage=$3 examples=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
home=$tmp/home bin=$tmp/bin
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The lines as a reader copies them: the README as it stands, the manual page with roff's
# "\-" read as "-".
source_lines() {
  case $1 in
    README) cat "$readme" ;;
    manpage) sed 's/\\-/-/g' "$manpage" ;;
  esac
}

# Both homes of the files: ~/.zub, where a shell's recipes start ZUB, and ~/.config/zub, the
# desktop's (zub --desktop), each with the examples.
fresh_home() {
  rm -rf "$home"
  mkdir -p "$home/.zub" "$home/.config/zub"
  cp "$examples"/* "$home/.zub/"
  cp "$examples"/* "$home/.config/zub/"
}

# A user's PATH holds zub (where an install puts it) and, here, stand-ins for the clients that
# record the signature file they would read.
mkdir -p "$bin"
ln -s "$zub" "$bin/zub"
printf '#!/bin/sh\ncat "$HOME/.signature" >"$HOME/seen"\n' >"$bin/slrn"
printf '#!/bin/sh\ncat "$SIG_TXT" >"$HOME/seen"\n' >"$bin/thunderbird"
chmod +x "$bin/slrn" "$bin/thunderbird"

# A signature as PRINT gives it for the examples: the leading empty line, then the box, LF only.
check_signature() {  # what file
  if ! head -c 2 "$2" | od -An -c | grep -q '\\n   +'; then fail "$1: not a signature: $(head -c 80 "$2")"; fi
  if grep -q "$(printf '\r')" "$2"; then fail "$1: carriage returns in the signature"; fi
}

# The environment of a desktop or terminal session.
# The file the Thunderbird stand-in reads is the one its recipe names, in the home at hand.
session() { env -i HOME="$home" PATH="$bin:/usr/bin:/bin" LANG=C.UTF-8 DISPLAY=:31999 SIG_TXT="$dir/sig.txt" "$@"; }

# The recipes of one home: those naming the desktop's (--desktop, ~/.config/zub), or the others.
recipes() {
  if [ "$variant" = desktop ]; then source_lines $src | grep -e '--desktop' -e '\.config/zub'
  else source_lines $src | grep -v -e '--desktop' -e '\.config/zub'; fi
}

check() {  # the recipes of $src for the home $variant, in $dir
  found=""

  # cron: "m h dom mon dow command", run by /bin/sh with cron's HOME and PATH and nothing else.
  line=$(recipes | grep '^\*/10 \* \* \* \* ' | head -n 1)
  if [ -n "$line" ]; then
    found="$found cron"
    cmd=$(printf '%s\n' "$line" | sed 's/^\([^ ]* *\)\{5\}//')
    # A program named in full is taken where the line expects it: here, the one just built.
    prog=${cmd%% *}
    case $prog in
      /*/bin/zub) cmd=$zub${cmd#"$prog"} ;;
    esac
    fresh_home
    rm -f "$dir/MYSIG.TXT"
    # A new user's desktop home is not there until ZUB makes it: the first run makes it and
    # says so in one line, which cron mails once; every run after it has nothing to say.
    [ "$variant" = desktop ] && rm -rf "$dir"
    for run in 1 2 3; do
      out=$(env -i HOME="$home" PATH=/usr/bin:/bin SHELL=/bin/sh LOGNAME=cron /bin/sh -c "$cmd" 2>&1) ||
        fail "$src cron line failed at run $run: $line: $out"
      if [ "$variant" = desktop ] && [ "$run" = 1 ]; then
        case $out in
          "zub: WELCOME TO ZUB: "*) [ "$(printf '%s\n' "$out" | wc -l)" = 1 ] || fail "$src cron line's first run said more than a line: $out" ;;
          *) fail "$src cron line's first run in a new home did not say so: $out" ;;
        esac
      else
        [ -z "$out" ] || fail "$src cron line printed at run $run (cron would mail it): $out"
      fi
    done
    [ -s "$dir/MYSIG.TXT" ] || fail "$src cron line wrote no signature file in $dir"
  fi

  # mutt and neomutt run the signature command that ends in "|" with sh -c.
  cmd=$(recipes | sed -n 's/^set signature="\(.*\)|"$/\1/p' | head -n 1)
  if [ -n "$cmd" ]; then
    found="$found mutt"
    fresh_home
    session /bin/sh -c "$cmd" >"$tmp/out" 2>"$tmp/err" || fail "$src mutt line failed: $(cat "$tmp/err")"
    [ -s "$tmp/err" ] && fail "$src mutt line said: $(cat "$tmp/err")"
    check_signature "$src mutt line" "$tmp/out"
    [ -e "$dir/MYSIG.TXT" ] && fail "$src mutt line wrote the signature file"
  fi

  # tin runs a sigfile that starts with "!" as a command.
  cmd=$(recipes | sed -n 's/^sigfile=!//p' | head -n 1)
  if [ -n "$cmd" ]; then
    found="$found tin"
    fresh_home
    session /bin/sh -c "$cmd" >"$tmp/out" 2>"$tmp/err" || fail "$src tin line failed: $(cat "$tmp/err")"
    check_signature "$src tin line" "$tmp/out"
  fi

  # slrn and Thunderbird read a file, refreshed as they start; a failed refresh keeps it.
  for client in slrn thunderbird; do
    line=$(recipes | grep "; exec $client\$" | head -n 1)
    [ -n "$line" ] || continue
    found="$found $client"
    fresh_home
    session /bin/sh -c "$line" 2>"$tmp/err" || fail "$src $client line failed: $(cat "$tmp/err")"
    check_signature "$src $client line" "$home/seen"
    cp "$home/seen" "$tmp/before"
    rm "$dir/ZUBDATA.TXT" "$home/seen"
    session /bin/sh -c "$line" 2>/dev/null || fail "$src $client line: the client did not start after a failed refresh"
    cmp -s "$home/seen" "$tmp/before" || fail "$src $client line: a failed refresh changed the signature file"
  done

  [ "$found" = " cron mutt tin slrn thunderbird" ] || fail "$src lacks a recipe for $dir; found:$found"
  echo "$src ($variant):$found"
}

for src in README manpage; do
  variants="zub"
  [ "$src" = README ] && variants="zub desktop"
  for variant in $variants; do
    dir=$home/.zub
    [ "$variant" = desktop ] && dir=$home/.config/zub
    check
  done
done

[ "$failures" -eq 0 ]
