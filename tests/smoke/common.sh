# What the smoke tests share: waiting for a condition without guessing how long it takes.
# The script that sources it defines fail().

# Polls a condition (a command) until it holds; fails the test after the deadline (20 s).
wait_for() {
  what=$1; shift
  i=0
  until "$@" >/dev/null 2>&1; do
    i=$((i + 1))
    [ "$i" -gt 400 ] && fail "timed out waiting for $what"
    sleep 0.05
  done
}
