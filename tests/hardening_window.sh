#!/usr/bin/env bash
# The real program drawing in a window on an X server of its own, ended in
# the ways a window run can end that the window tests leave out:
#   stdout-closed    standard output closed (>&-): the dialogue's text goes
#                    nowhere, the window still shows, a key ends it with 0;
#   broken-pipe      standard output a pipe whose reader has gone (| head -c1):
#                    the same;
#   connection-lost  the window system drops the program while the picture is
#                    shown (its client killed): it ends at once with 1.
#
#   hardening_window.sh PROGRAM CASE [DISPLAY]
# DISPLAY, when given, is the window driver that --display names (x11,
# sdl); without it the program chooses.
set -u
program=$1
case=$2
choice=()
[ $# -ge 3 ] && choice=(--display "$3")
work=$(mktemp -d)
xvfb=""
prog=""
reader=""
cleanup() {
  for p in $prog $reader $xvfb; do kill -9 "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 800x600x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "Xvfb did not start:"
  cat "$work/xvfb.log"
  exit 1
fi
export DISPLAY=":$(tr -d '\n' <"$work/display")"
unset WAYLAND_DISPLAY

case $case in
  stdout-closed)
    printf '1\n' | "$program" "${choice[@]}" >&- 2>"$work/err" &
    prog=$!
    want=0
    ;;
  broken-pipe)
    mkfifo "$work/out"
    head -c1 <"$work/out" >/dev/null &
    reader=$!
    printf '4\n10 20 30\n' | "$program" "${choice[@]}" >"$work/out" 2>"$work/err" &
    prog=$!
    want=0
    ;;
  connection-lost)
    printf '2\n' | "$program" "${choice[@]}" >/dev/null 2>"$work/err" &
    prog=$!
    want=1
    ;;
  *)
    echo "no such case: $case"
    exit 2
    ;;
esac

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^projections$' 2>/dev/null | head -1)
if [ -z "$window" ]; then
  echo "FAIL $case: no window appeared"
  cat "$work/err"
  exit 1
fi
if [ "$case" = connection-lost ]; then
  xdotool windowkill "$window"
else
  xdotool windowfocus --sync "$window" key space
fi

# It must end by itself, soon.
for _ in $(seq 200); do
  kill -0 "$prog" 2>/dev/null || break
  sleep 0.05
done
if kill -0 "$prog" 2>/dev/null; then
  echo "FAIL $case: the program still runs 10 s after the $([ "$case" = connection-lost ] && echo "window system dropped it" || echo key)"
  cat "$work/err"
  exit 1
fi
wait "$prog"
rc=$?
prog=""
if [ "$rc" -ne "$want" ]; then
  echo "FAIL $case: exit code $rc, not $want"
  cat "$work/err"
  exit 1
fi
if [ "$case" = connection-lost ] && ! grep -q '^projections: ' "$work/err"; then
  echo "FAIL $case: no line on standard error says why it ended:"
  cat "$work/err"
  exit 1
fi
if grep -qE 'Sanitizer|runtime error' "$work/err"; then
  echo "FAIL $case: the sanitizers reported:"
  cat "$work/err"
  exit 1
fi
echo "ok $case: exit code $rc"
