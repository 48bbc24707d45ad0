#!/bin/sh
# Prints the terminal picture as text, for the README: the program run in
# a detached tmux of COLUMNS x ROWS with no window system, the menu
# answered with KEYS (tmux send-keys words), the pane captured; braille, in
# a UTF-8 locale.
#
#   tests/terminal_capture.sh PROGRAM [COLUMNS ROWS [KEYS...]]
#   e.g. tests/terminal_capture.sh build/projections 120 50 1 Enter
set -eu
program=$(realpath "$1")
columns=${2:-120}
rows=${3:-50}
[ $# -gt 3 ] && shift 3 || set -- 1 Enter
socket="projections-capture-$$"
tmux() { command tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmux kill-server 2>/dev/null || true' EXIT
tmux new-session -d -s t -x "$columns" -y "$rows" "env -u DISPLAY -u WAYLAND_DISPLAY -u LC_ALL -u LC_CTYPE LANG=C.UTF-8 '$program'; sleep 120"
until tmux capture-pane -p -t t | grep -q 'Central     4'; do sleep 0.1; done
tmux send-keys -t t "$@"
# The picture comes in one write; a moment for tmux to take it in.
sleep 1
tmux capture-pane -p -t t | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' | sed 's/[[:space:]]*$//'
