# What the smoke tests share: waiting for a condition without guessing how long it takes, and
# an X server of their own. The script that sources it defines fail() and WORK.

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

# Starts Xvfb on a display it picks itself, which it names once it accepts connections, and
# makes it the display of what follows (XVFB_PID is the server's, to end it). -noreset: the
# polls are each the server's only client for a moment, and a server that resets when its last
# client leaves could refuse the next one in the middle of that reset.
start_xvfb() {
  mkfifo "$WORK/displayfd"
  Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/displayfd" 2>"$WORK/xvfb.err" &
  XVFB_PID=$!
  read -r DISPLAY_NUM <"$WORK/displayfd" || fail "Xvfb did not start"
  export DISPLAY=":$DISPLAY_NUM"
  unset WAYLAND_DISPLAY
  export QT_QPA_PLATFORM=xcb
  # A busy machine may refuse the first clients for a moment: wait until one gets in.
  wait_for "the X server" xdpyinfo
}
