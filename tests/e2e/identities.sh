#!/bin/sh
# The README's "Several identities" recipes in the clients themselves: neomutt driven as a user
# drives it, under tmux (its batch mode adds no signature), and aerc the same way, each sending
# through a stand-in sendmail that keeps every message, and tin posting from a local spool
# through a stand-in inews; two identities, one message to each, and each sent mail must end in
# its own identity's signature, the work one with a quote holding the word of its --match.
# Emacs's and the other clients' commands (tin's too) are run through "sh -c" as the clients
# run them. Exits 77 (skipped) when neomutt or tmux is missing.
# Usage: identities.sh ZUB README
set -eu
zub=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
readme=$2
for tool in tmux neomutt; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed (scripts/bootstrap installs it for the tests)"; exit 77; }
done
tmp=$(mktemp -d)
sock=$tmp/tmux.sock
trap 'tmux -S "$sock" kill-server 2>/dev/null || true; rm -rf "$tmp"' EXIT
home=$tmp/home bin=$tmp/bin out=$tmp/sent
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The section's lines as a reader copies them.
section() { sed -n '/^### Several identities$/,/^##/p' "$readme"; }
[ -n "$(section)" ] || { echo "FAIL: the README has no section \"Several identities\"" >&2; exit 1; }

# Two homes: the work one's quotes hold the word "linux" in one record of ten.
mkdir -p "$home/.config/zub/work" "$home/.config/zub/home" "$home/Mail/work/cur" "$home/Mail/work/new" \
  "$home/Mail/work/tmp" "$bin" "$out" "$home/run"
chmod 700 "$home/run"
for id in work home; do printf '[Config]\r\nBoxType=104\r\nLeadingNL=0\r\n' >"$home/.config/zub/$id/ZUB.INI"; done
printf 'Ada Quill, Work Ltd\n' >"$home/.config/zub/work/ZUBADR.TXT"
printf 'Ada at home\n' >"$home/.config/zub/home/ZUBADR.TXT"
for n in 1 2 3 4 5 6 7 8 9; do printf 'Work quote %s.\n~\n' "$n"; done >"$home/.config/zub/work/ZUBDATA.TXT"
printf 'Running LINUX since 1994.\n' >>"$home/.config/zub/work/ZUBDATA.TXT"
printf 'Gardens grow.\n~\nBread rises.\n' >"$home/.config/zub/home/ZUBDATA.TXT"
ln -s "$zub" "$bin/zub"
printf '#!/bin/sh\nn=$(ls "%s" | wc -l)\ncat >"%s/mail$n"\n' "$out" "$out" >"$bin/sendmail"
chmod +x "$bin/sendmail"

session() { env -i HOME="$home" TMPDIR="$tmp" PATH="$bin:/usr/bin:/bin" TERM=xterm LANG=C.UTF-8 XDG_RUNTIME_DIR="$home/run" "$@"; }

# The signature of identity ID in FILE: its address, no other identity's, and for work a
# quote holding the word.
check_signature() {  # what ID FILE
  if [ "$2" = work ]; then mine='Ada Quill, Work Ltd' other='Ada at home'; else mine='Ada at home' other='Ada Quill, Work Ltd'; fi
  grep -q "$mine" "$3" || fail "$1: no $2 signature in: $(tail -n 6 "$3" | tr '\n' '|')"
  grep -q "$other" "$3" && fail "$1: the other identity's signature in the $2 one"
  if [ "$2" = work ]; then grep -q 'Running LINUX since 1994' "$3" || fail "$1: the work quote lacks the word: $(tail -n 3 "$3" | tr '\n' '|')"; fi
  return 0
}

# Waits until the screen of the client under tmux shows TEXT (10 s at most).
wait_for() {  # what TEXT
  i=0
  while ! tmux -S "$sock" capture-pane -p -t zub 2>/dev/null | grep -qF -- "$2"; do
    i=$((i + 1))
    [ "$i" -le 100 ] || { fail "$1: the screen never showed \"$2\": $(tmux -S "$sock" capture-pane -p -t zub 2>/dev/null | grep -v '^$' | tr '\n' '|')"; return 1; }
    sleep 0.1
  done
}
# Waits until COUNT messages were sent (10 s at most).
wait_sent() {  # what COUNT
  i=0
  while [ "$(ls "$out" | wc -l)" -lt "$2" ]; do
    i=$((i + 1))
    [ "$i" -le 100 ] || { fail "$1: no message was sent"; return 1; }
    sleep 0.1
  done
  sleep 0.2  # the stand-in has the whole message once it ends
}
# One tmux server for the whole test, kept by a session of its own, so that a client's session
# ending never races the next one's start.
tmux -S "$sock" new-session -d -s keep "sleep 600"
client() { tmux -S "$sock" new-session -d -s zub -x 160 -y 50 "$*" || fail "tmux could not start: $*"; }
# Types an aerc command as a user does: the line, seen on the screen, then Enter, taken once
# the line is gone from the screen (keys sent faster than aerc reads them can be lost).
command_line() {  # what TEXT
  tmux -S "$sock" send-keys -t zub -l "$2"
  wait_for "$1" "$2" || return 1
  tmux -S "$sock" send-keys -t zub Enter
  i=0
  while tmux -S "$sock" capture-pane -p -t zub 2>/dev/null | grep -qF -- "$2"; do
    i=$((i + 1))
    [ "$i" -le 100 ] || { fail "$1: \"$2\" was never taken"; return 1; }
    sleep 0.1
  done
}
end_client() {
  tmux -S "$sock" kill-session -t zub 2>/dev/null || true
  while tmux -S "$sock" has-session -t zub 2>/dev/null; do sleep 0.1; done
}

# ---- neomutt: the send-hooks as the README writes them; a message to each identity ----
hooks=$(section | grep '^send-hook ')
[ "$(printf '%s\n' "$hooks" | wc -l)" -ge 2 ] || fail "the README names no send-hook for each identity"
{
  printf 'set sendmail="%s/sendmail"\nset editor="true"\nset abort_unmodified=no\nset record=""\nset copy=no\n' "$bin"
  printf 'set realname="Ada Quill" folder="%s/Mail" spoolfile="%s/Mail/work"\n' "$home" "$home"
  printf '%s\n' "$hooks"
} >"$home/.muttrc"
n=0
for to in boss@work.example friend@example.net; do
  client "$(command -v env) -i HOME=$home TMPDIR=$tmp PATH=$bin:/usr/bin:/bin TERM=xterm LANG=C.UTF-8 neomutt -s Hello $to"
  if wait_for "neomutt to $to" "To: $to"; then
    tmux -S "$sock" send-keys -t zub Enter
    wait_for "neomutt to $to" "Subject: Hello" && tmux -S "$sock" send-keys -t zub Enter
    wait_for "neomutt to $to" "y:Send" && tmux -S "$sock" send-keys -t zub y
    n=$((n + 1))
    wait_sent "neomutt to $to" "$n" || true
  fi
  end_client
done
[ -f "$out/mail0" ] && check_signature "neomutt, mail to work" work "$out/mail0"
[ -f "$out/mail1" ] && check_signature "neomutt, mail home" home "$out/mail1"
[ -f "$out/mail0" ] && ! grep -q '^From: .*ada.quill@work.example' "$out/mail0" && fail "neomutt: the work mail is not from work"
echo "neomutt: $n messages sent"

# ---- aerc: a signature-cmd for each [account], where aerc is installed ----
if command -v aerc >/dev/null 2>&1; then
  rm -f "$out"/*
  mkdir -p "$home/.config/aerc" "$home/Mail/home/cur" "$home/Mail/home/new" "$home/Mail/home/tmp"
  for id in work home; do
    cmd=$(section | sed -n "/^\[$id\]\$/,/^\$/s/^signature-cmd = //p" | head -n 1)
    [ -n "$cmd" ] || fail "the README names no aerc signature-cmd for [$id]"
    from='Ada Quill <ada.quill@work.example>'
    [ "$id" = home ] && from='Ada Quill <ada@home.example>'
    printf '[%s]\nsource = maildir://%s/Mail/%s\noutgoing = %s/sendmail\nfrom = %s\nsignature-cmd = %s\n\n' \
      "$id" "$home" "$id" "$bin" "$from" "$cmd"
  done >"$home/.config/aerc/accounts.conf"
  chmod 600 "$home/.config/aerc/accounts.conf"
  printf '[compose]\neditor=true\n' >"$home/.config/aerc/aerc.conf"
  client "$(command -v env) -i HOME=$home TMPDIR=$tmp PATH=$bin:/usr/bin:/bin TERM=xterm LANG=C.UTF-8 XDG_RUNTIME_DIR=$home/run aerc"
  n=0
  for id in work home; do
    wait_for "aerc" "Connected" || break
    command_line "aerc, $id" ":change-tab $id" || break
    command_line "aerc, $id" ":compose -H 'To: someone@example.net' -H 'Subject: Hello $id'" || break
    wait_for "aerc, $id" "Send this email?" || break
    tmux -S "$sock" send-keys -t zub y
    n=$((n + 1))
    wait_sent "aerc, $id" "$n" || break
  done
  end_client
  [ -f "$out/mail0" ] && check_signature "aerc, work account" work "$out/mail0"
  [ -f "$out/mail1" ] && check_signature "aerc, home account" home "$out/mail1"
  echo "aerc: $n messages sent"
else
  echo "aerc: not installed, its commands run through sh -c below"
fi

# ---- tin: the private sigfile in tinrc, the work one for a group through attributes; tin reads
# a local spool of two groups and posts through a stand-in inews, where tin is installed ----
if command -v tin >/dev/null 2>&1; then
  rm -f "$out"/*
  tin_lines=$(section | sed -n '/^# tin/,/^$/p')
  lib=$tmp/news spool=$tmp/spool
  mkdir -p "$home/.tin" "$lib" "$spool/comp/os/linux/misc" "$spool/rec/gardens"
  printf 'comp.os.linux.misc 0000000000 0000000001 y\nrec.gardens 0000000000 0000000001 y\n' >"$lib/active"
  printf 'comp.os.linux.misc\tLinux\nrec.gardens\tGardens\n' >"$lib/newsgroups"
  printf 'comp.os.linux.misc: \nrec.gardens: \n' >"$home/.newsrc"
  printf '#!/bin/sh\nn=$(ls "%s" | wc -l)\ncat >"%s/mail$n"\n' "$out" "$out" >"$bin/inews"
  chmod +x "$bin/inews"
  {
    printf '%s\n' "$tin_lines" | sed -n '/^scope=/q;/^sigfile=/p'
    printf 'inews_prog=%s/inews\nmail_address=Ada Quill <ada@home.example>\n' "$bin"
  } >"$home/.tin/tinrc"
  printf '%s\n' "$tin_lines" | sed -n '/^scope=/,$p' >"$home/.tin/attributes"
  grep -q '^scope=comp\.os\.linux' "$home/.tin/attributes" || fail "the README's tin recipe names no group for work"
  client "$(command -v env) -i HOME=$home TMPDIR=$tmp PATH=$bin:/usr/bin:/bin TERM=xterm LANG=C.UTF-8 EDITOR=true TIN_LIBDIR=$lib TIN_SPOOLDIR=$spool tin"
  n=0
  for group in comp.os.linux.misc rec.gardens; do
    wait_for "tin" "Group Selection" || break
    [ "$group" = rec.gardens ] && tmux -S "$sock" send-keys -t zub j
    tmux -S "$sock" send-keys -t zub w
    wait_for "tin, $group" "Post subject" || break
    tmux -S "$sock" send-keys -t zub Hello Enter
    wait_for "tin, $group" "p=post" || break
    tmux -S "$sock" send-keys -t zub p
    n=$((n + 1))
    wait_sent "tin, $group" "$n" || break
  done
  end_client
  [ -f "$out/mail0" ] && check_signature "tin, comp.os.linux.misc" work "$out/mail0"
  [ -f "$out/mail1" ] && check_signature "tin, rec.gardens" home "$out/mail1"
  [ -f "$out/mail1" ] && ! grep -q '^Newsgroups: rec.gardens' "$out/mail1" && fail "tin: the second article is not in rec.gardens"
  echo "tin: $n articles posted"
else
  echo "tin: not installed, its commands run through sh -c below"
fi

# ---- the commands the other recipes name, through sh -c as their clients run them ----
run_command() {  # what ID COMMAND
  session /bin/sh -c "$3" >"$tmp/sig" 2>"$tmp/err" || fail "$1 failed: $3: $(cat "$tmp/err")"
  [ -s "$tmp/err" ] && fail "$1 said: $(cat "$tmp/err")"
  check_signature "$1" "$2" "$tmp/sig"
}
id_of() { case $1 in *zub/work*) echo work ;; *) echo home ;; esac; }
found=""
for cmd in $(section | sed -n 's/^sigfile=!//p' | tr ' ' '\001'); do
  cmd=$(printf '%s' "$cmd" | tr '\001' ' ')
  run_command "tin's sigfile" "$(id_of "$cmd")" "$cmd"
  found="$found tin"
done
for cmd in $(section | sed -n 's/^ *"\(zub -C [^"]*PRINT\)")*$/\1/p' | tr ' ' '\001'); do
  cmd=$(printf '%s' "$cmd" | tr '\001' ' ')
  run_command "Emacs's message-signature" "$(id_of "$cmd")" "$cmd"
  found="$found emacs"
done
for cmd in $(section | sed -n 's/^| [A-Za-z ]* | .* | `sh -c "\(.*\)"` |$/\1/p' | tr ' ' '\001'); do
  cmd=$(printf '%s' "$cmd" | tr '\001' ' ')
  run_command "a client's command output" "$(id_of "$cmd")" "$cmd"
  found="$found command"
done
script=$(section | sed -n 's/^| Evolution | .* | `#!\/bin\/sh` and `\(.*\)` |$/\1/p')
if [ -n "$script" ]; then
  printf '#!/bin/sh\n%s\n' "$script" >"$tmp/signature.sh"
  chmod +x "$tmp/signature.sh"
  run_command "Evolution's script" "$(id_of "$script")" "$tmp/signature.sh"
  found="$found evolution"
fi
case $found in
  *tin*tin*emacs*emacs*command*command*evolution) ;;
  *) fail "the section lacks a recipe; found:$found" ;;
esac
echo "commands:$found"

[ "$failures" -eq 0 ]
