#!/bin/sh
# The shells' completions as this build installs them (into a temporary DESTDIR): bash's
# function called as bash calls it, over a table of partial lines; fish's asked by fish itself
# (complete -C) and zsh's checked by zsh -n, where those shells are installed. Every option and
# mode word that zub --help lists is offered by each.
# Usage: completions.sh PROGRAM BUILD_DIR PREFIX
set -eu
export LC_ALL=C
program=$1 build=$2 prefix=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

DESTDIR=$tmp/root cmake -P "$build/dist/cmake_install.cmake" >/dev/null
share=$tmp/root$prefix/share
bash_file=$share/bash-completion/completions/zub
zsh_file=$share/zsh/vendor-completions/_zub
fish_file=$share/fish/vendor_completions.d/zub.fish
for f in "$bash_file" "$zsh_file" "$fish_file"; do
  [ -f "$f" ] || fail "not installed: $f"
done

# What the usage lists: the mode words (capitals at the start of a line) and the options.
"$program" --help >"$tmp/usage"
modes=$(sed -n 's/^  \([A-Z][A-Z]*\) .*/\1/p' "$tmp/usage" | sort | tr '\n' ' ')
# The options: the words of a line's start that begin with "-" ("-h, --help"); and --match,
# which the completions offer before the usage lists it.
options=$( (awk '/^  -/ { for (i = 1; i <= NF && $i ~ /^-/; i++) { sub(/,$/, "", $i); print $i } }' "$tmp/usage"
  echo --match) | sort -u | tr '\n' ' ')
modes=${modes% } options=${options% }
[ -n "$modes" ] && [ -n "$options" ] || fail "no mode words or options found in zub --help"

# bash: each row is a line typed so far (the cursor at its end) and what Tab offers, sorted.
# Directories for -C are those of the current directory.
mkdir -p "$tmp/cwd/alpha" "$tmp/cwd/al two" "$tmp/cwd/beta"
: >"$tmp/cwd/also-a-file"
cat >"$tmp/rows" <<ROWS
zub -|$options
zub --d|--desktop
zub --v|--version
zub |$modes
zub a|AUTO
zub si|SILENT
zub Pr|PRINT
zub -C |al two alpha beta
zub -C al|al two alpha
zub -C alpha |$modes
zub -C alpha -|$options
zub --desktop p|PRINT
zub --match x |$modes
zub --match |
zub --match = |
zub --match = x |$modes
zub AUTO |
zub AUTO -|
zub silent a|
zub --help |
zub -- |$modes
zub -- -|
ROWS
cat >"$tmp/complete.bash" <<'BASH'
source "$1"
complete -p zub | grep -q -- '-F _zub' || { echo "no completion function for zub"; exit 1; }
while IFS='|' read -r typed want; do
  read -r -a COMP_WORDS <<<"$typed"
  [[ $typed == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$typed COMP_POINT=${#typed}
  COMPREPLY=()
  _zub zub "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  got=$(printf '%s\n' "${COMPREPLY[@]}" | grep . | sort | tr '\n' ' ')
  got=${got% }
  [[ $got == "$want" ]] || echo "\"$typed\": offered \"$got\", expected \"$want\""
done <"$2"
BASH
(cd "$tmp/cwd" && bash --norc --noprofile "$tmp/complete.bash" "$bash_file" "$tmp/rows") >"$tmp/bash.out" 2>&1 ||
  fail "bash: $(cat "$tmp/bash.out")"
[ -s "$tmp/bash.out" ] && fail "bash: $(cat "$tmp/bash.out")"

if command -v fish >/dev/null 2>&1; then
  fish --no-execute "$fish_file" >"$tmp/fish.out" 2>&1 || fail "fish --no-execute: $(cat "$tmp/fish.out")"
  ask() { (cd "$tmp/cwd" && fish --no-config -c "source '$fish_file'; complete -C '$1'" | cut -f1 | sort | tr '\n' ' ' | sed 's/ $//'); }
  got=$(ask 'zub -'); for o in $options; do
    case " $got " in *" $o "*) ;; *) fail "fish: \"zub -\" does not offer $o: $got" ;; esac
  done
  [ "$(ask 'zub ')" = "$modes" ] || fail "fish: \"zub \" offers \"$(ask 'zub ')\", expected \"$modes\""
  [ "$(ask 'zub -C al')" = "al two/ alpha/" ] || fail "fish: \"zub -C al\" offers \"$(ask 'zub -C al')\""
  [ -z "$(ask 'zub PRINT ')" ] || fail "fish: \"zub PRINT \" offers \"$(ask 'zub PRINT ')\""
else
  echo "fish is not installed (scripts/bootstrap installs it): its completion is not checked"
fi

if command -v zsh >/dev/null 2>&1; then
  zsh -n "$zsh_file" >"$tmp/zsh.out" 2>&1 || fail "zsh -n: $(cat "$tmp/zsh.out")"
  for word in $modes $options; do
    grep -q -e "$word" "$zsh_file" || fail "zsh: $word is not offered"
  done
else
  echo "zsh is not installed (scripts/bootstrap installs it): its completion is not checked"
fi

[ "$failures" -eq 0 ]
