#!/usr/bin/env bash
# Standard input without limits: a number of 100 MB, a blank line of 100 MB,
# one of 30 MB under a memory limit, and the endless zero bytes of
# /dev/zero. Whatever the input, the program's memory stays bounded by what
# a token needs, and an input that is no terminal is read in blocks.
# Prints each figure beside its budget; exits 1 when one is missed.
#
#   bash tools/input_limits.sh PROGRAM
set -uo pipefail
shopt -s lastpipe  # a measure at the end of a pipe sets its figures here
if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: bash tools/input_limits.sh PROGRAM" >&2
  exit 2
fi
program=$1
work=$(mktemp -d)
zero_pid=""
cleanup() {
  [ -n "$zero_pid" ] && kill "$zero_pid" 2>/dev/null && wait "$zero_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

peak_budget=16384      # KiB resident at the peak, whatever the input
read_budget=65536      # bytes read of a 100 MB number before it is refused
refuse_budget=2000     # ms to refuse a 100 MB number
block_floor=4096       # bytes per read of an input that is no terminal
extra_memory=16384     # KiB of address space beyond the program's own at the menu

status=0
row() {
  printf '  %-60s %12s   %-18s %s\n' "$1" "$2" "$3" "$4"
  [ "$4" = ok ] || status=1
}
at_most() { [ -n "$1" ] && [ "$1" -le "$2" ] && echo ok || echo MISSED; }
at_least() { [ -n "$1" ] && [ "$1" -ge "$2" ] && echo ok || echo MISSED; }
is() { [ "$1" = "$2" ] && echo ok || echo MISSED; }
ms_now() { echo $(($(date +%s%N) / 1000000)); }
# Runs a command: its exit code in $code, its peak resident size (KiB) in
# $peak, its time (ms) in $took.
measure() {
  local t
  t=$(ms_now)
  /usr/bin/time -f %M -o "$work/peak" "$@"
  code=$?
  took=$(($(ms_now) - t))
  peak=$(tail -1 "$work/peak")
}

head -c 100000000 /dev/zero | tr '\0' 1 >"$work/number"
echo >>"$work/number"
head -c 100000000 /dev/zero | tr '\0' ' ' >"$work/blank100"
printf '\n1\n' >>"$work/blank100"
head -c 30000000 /dev/zero | tr '\0' ' ' >"$work/blank30"
printf '\n1\n' >>"$work/blank30"

# A 100 MB number at the menu: the input error (106) once the token is too
# long, after a block or so, from a file and from a pipe. How far the
# program read the file is the offset of the descriptor it shares with us.
exec 3<"$work/number"
measure "$program" <&3 >/dev/null 2>&1
read_bytes=$(awk '/^pos:/ { print $2 }' "/proc/$BASHPID/fdinfo/3")
exec 3<&-
row "100 MB number from a file: exit code" "$code" "106" "$(is "$code" 106)"
row "100 MB number from a file: ms to refuse it" "$took" "<= $refuse_budget" "$(at_most "$took" $refuse_budget)"
row "100 MB number from a file: bytes read" "$read_bytes" "<= $read_budget" "$(at_most "$read_bytes" $read_budget)"
row "100 MB number from a file: peak resident KiB" "$peak" "<= $peak_budget" "$(at_most "$peak" $peak_budget)"
cat "$work/number" 2>/dev/null | measure "$program" >/dev/null 2>&1
row "100 MB number from a pipe: exit code" "$code" "106" "$(is "$code" 106)"
row "100 MB number from a pipe: ms to refuse it" "$took" "<= $refuse_budget" "$(at_most "$took" $refuse_budget)"
row "100 MB number from a pipe: peak resident KiB" "$peak" "<= $peak_budget" "$(at_most "$peak" $peak_budget)"

# A 100 MB blank line, then the answer 1: all skipped without being kept,
# and the answer taken (graphics cannot start on pipes: exit code 1).
cat "$work/blank100" | measure "$program" >/dev/null 2>&1
row "100 MB blank line, then 1: exit code" "$code" "1" "$(is "$code" 1)"
row "100 MB blank line, then 1: peak resident KiB" "$peak" "<= $peak_budget" "$(at_most "$peak" $peak_budget)"

# /dev/zero: blanks without end. Still reading after 2 s, in blocks, with
# the memory it had after the first block.
# The bytes per read are counted between the first and the second second,
# apart from what the start-up reads.
io() { awk '/^(rchar|syscr):/ { printf "%s ", $2 }' "/proc/$zero_pid/io" 2>/dev/null; }
"$program" </dev/zero >/dev/null 2>&1 &
zero_pid=$!
sleep 1
read -r bytes1 reads1 <<<"$(io)"
sleep 1
read -r bytes2 reads2 <<<"$(io)"
if kill -0 "$zero_pid" 2>/dev/null; then running=yes; else running=no; fi
hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$zero_pid/status" 2>/dev/null)
own=$(awk '/^VmPeak:/ { print $2 }' "/proc/$zero_pid/status" 2>/dev/null)
per_read=""
if [ -n "${reads2:-}" ] && [ "$reads2" -gt "${reads1:-0}" ]; then
  per_read=$(((bytes2 - bytes1) / (reads2 - reads1)))
fi
kill "$zero_pid" 2>/dev/null
wait "$zero_pid" 2>/dev/null
zero_pid=""
row "/dev/zero for 2 s: still reading" "$running" "yes" "$(is "$running" yes)"
row "/dev/zero for 2 s: peak resident KiB" "${hwm:-?}" "<= $peak_budget" "$(at_most "$hwm" $peak_budget)"
row "/dev/zero for 2 s: bytes per read" "${per_read:-?}" ">= $block_floor" "$(at_least "$per_read" $block_floor)"

# A 30 MB blank line with no more address space than the program has at
# the menu (measured just above) and 16 MB: the answer after it is still
# read, and nothing runs out of memory (std::bad_alloc would be exit 134).
limit=$((${own:-0} + extra_memory))
(
  ulimit -v "$limit"
  exec "$program" <"$work/blank30" >/dev/null 2>&1
)
code=$?
row "30 MB blank line under ulimit -v $limit KiB: exit code" "$code" "1" "$(is "$code" 1)"
exit $status
