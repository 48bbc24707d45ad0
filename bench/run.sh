#!/usr/bin/env bash
# Runs every performance measurement and prints each figure beside its budget.
#
#   bash bench/run.sh [--assert all|count|none] [SECTION...]
#
# SECTIONs, all by default:
#   count     instructions of one whole picture, per menu choice (callgrind)
#   time      time of one whole picture, per menu choice (Google Benchmark)
#   window    Enter to picture, waiting CPU and peak memory in a window
#             under Xvfb, against the minimal SDL2 program
#   terminal  the picture's write, waiting CPU and peak memory in a
#             200 x 70 tmux pane without a window system
#   web       the web page (make web): the program's bytes, and navigation
#             to the menu against a floor page, in headless Chromium
# --assert says which missed budgets make the exit status non-zero: all (the
# default), none, or sections apart by commas (count,web). A section whose
# tools are missing says so and is skipped.
#
# Builds into build-bench/ (BUILD overrides). RUNS (10) and WAIT (10 s) set
# the window runs and the length of the waits.
set -uo pipefail
cd "$(dirname "$0")/.."

BUILD=${BUILD:-build-bench}
RUNS=${RUNS:-10}
WAIT=${WAIT:-10}
INSTRUCTION_BUDGET=150000
TERMINAL_WRITE_BUDGET=30000           # bytes
WEB_BYTES_BUDGET=250000               # the program's wasm and JavaScript
WEB_GZIP_BUDGET=100000                # the same after gzip -9
WEB_MENU_RATIO=2                      # navigation to menu, against the floor page
TERMINAL_PEAK_BUDGET=$((10 * 1024))   # KiB
WAIT_CPU_BUDGET=10                    # ms over WAIT seconds

assert=all
sections=()
while [ $# -gt 0 ]; do
  case "$1" in
    --assert) assert=$2; shift 2 ;;
    count|time|window|terminal|web) sections+=("$1"); shift ;;
    *) echo "usage: bash bench/run.sh [--assert all|none|SECTION,...] [count] [time] [window] [terminal] [web]" >&2; exit 2 ;;
  esac
done
[ ${#sections[@]} -eq 0 ] && sections=(count time window terminal web)
wants() { local s; for s in "${sections[@]}"; do [ "$s" = "$1" ] && return 0; done; return 1; }

tmp=$(mktemp -d)
xvfb_pid=""
tmux_socket="projections-bench-$$"
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  tmux -L "$tmux_socket" kill-server 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

missed=0
# row SECTION FIGURE MEASURED BUDGET VERDICT
row() {
  printf '  %-50s %12s   %-30s %s\n' "$2" "$3" "$4" "$5"
  if [ "$5" = MISSED ] && { [ "$assert" = all ] || [[ ",$assert," == *",$1,"* ]]; }; then missed=1; fi
}
verdict() { awk -v m="$1" -v b="$2" 'BEGIN { print (m <= b) ? "ok" : "MISSED" }'; }
have() { command -v "$1" >/dev/null 2>&1; }

# --- Build ---------------------------------------------------------------
echo "Building the benchmarks in $BUILD/"
if ! { cmake -S . -B "$BUILD" -DPROJECTIONS_BENCH=ON -DPROJECTIONS_TESTS=OFF -DPROJECTIONS_WERROR=ON \
         -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$tmp/build.log" 2>&1 &&
       cmake --build "$BUILD" -j "$(nproc 2>/dev/null || echo 2)" >>"$tmp/build.log" 2>&1; }; then
  cat "$tmp/build.log"
  echo "the benchmarks did not build" >&2
  exit 1
fi
bin="$(cd "$BUILD" && pwd)/bench"
program="$(cd "$BUILD" && pwd)/projections"
names=(Isometric Cavalier Cabinet Central)

# --- Instructions --------------------------------------------------------
if wants count; then
  echo
  echo "Drawing the whole picture, 640 x 480 in memory: instructions (callgrind)"
  if ! have valgrind; then
    echo "  skipped: no valgrind"
    [ "$assert" != none ] && missed=1
  else
    for choice in 1 2 3 4; do
      out="$tmp/callgrind.$choice"
      if valgrind --tool=callgrind --toggle-collect='DrawWholePicture*' --callgrind-out-file="$out" \
           "$bin/picture_count" "$choice" >"$tmp/valgrind.log" 2>&1; then
        n=$(awk '/^(summary|totals):/ { print $2; exit }' "$out")
        row count "${names[choice - 1]}" "${n:-?}" "<= $INSTRUCTION_BUDGET" "$(verdict "${n:-1e99}" "$INSTRUCTION_BUDGET")"
      else
        cat "$tmp/valgrind.log"
        row count "${names[choice - 1]}" "failed" "<= $INSTRUCTION_BUDGET" MISSED
      fi
    done
  fi
fi

# --- Time ----------------------------------------------------------------
if wants time; then
  echo
  echo "Drawing the whole picture, 640 x 480 in memory: time (Google Benchmark; for the record)"
  "$bin/picture_bench" --benchmark_min_time=0.5 --benchmark_format=csv 2>/dev/null |
    awk -F, '/^"BM_WholePicture/ { split($1, n, "/"); printf "  %-50s %9.1f us   %-30s\n", n[2], $3, "(no budget)" }'
fi

# --- Window --------------------------------------------------------------
if wants window; then
  echo
  echo "In a window under Xvfb, against the minimal SDL2 program (median of $RUNS runs each, alternating)"
  if ! have Xvfb || [ ! -x "$bin/window_probe" ]; then
    echo "  skipped: needs Xvfb and $bin/window_probe (libxdamage-dev)"
  else
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.05; done
    if DISPLAY=":$(cat "$tmp/display")" "$bin/window_probe" "$program" "$bin/minimal_sdl" "$RUNS" "$WAIT" \
         >"$tmp/window" 2>"$tmp/window.err"; then
      get() { awk -v k="$1" '$1 == k { print $2 }' "$tmp/window"; }
      p=$(get program_ms) m=$(get minimal_ms) pp=$(get program_peak_kib) mp=$(get minimal_peak_kib)
      enter_budget=$(awk -v m="$m" 'BEGIN { printf "%.1f", 0.5 * m }')
      peak_budget=$(awk -v m="$mp" 'BEGIN { printf "%.0f", 0.15 * m }')
      row window "Enter to picture (ms)" "$p" "<= 0.5 x $m = $enter_budget" "$(verdict "$p" "$enter_budget")"
      row window "  minimal SDL2 program, start to frame (ms)" "$m" "" ""
      row window "CPU while waiting $(get wait_seconds) s, utime+stime (ms)" "$(get wait_cpu_ms)" "<= $WAIT_CPU_BUDGET" \
        "$(verdict "$(get wait_cpu_ms)" "$WAIT_CPU_BUDGET")"
      row window "  the same from the threads' run times (ms)" "$(get wait_run_ms)" "<= $WAIT_CPU_BUDGET" \
        "$(verdict "$(get wait_run_ms)" "$WAIT_CPU_BUDGET")"
      row window "Peak resident size (KiB)" "$pp" "<= 0.15 x $mp = $peak_budget" "$(verdict "$pp" "$peak_budget")"
      row window "  VmHWM before the key (KiB)" "$(get wait_hwm_kib)" "<= $peak_budget" \
        "$(verdict "$(get wait_hwm_kib)" "$peak_budget")"
      row window "  minimal SDL2 program (KiB)" "$mp" "" ""
    else
      cat "$tmp/window.err"
      row window "window measurements" "failed" "" MISSED
    fi
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
  fi
fi

# --- Terminal ------------------------------------------------------------
# The program in a tmux pane of 200 x 70 with no window system named.
tmux_start() {
  printf 'set -g status off\n' >"$tmp/tmux.conf"
  env -u DISPLAY -u WAYLAND_DISPLAY tmux -u -L "$tmux_socket" -f "$tmp/tmux.conf" \
    new-session -d -x 200 -y 70 "exec $1"
}
tmux_do() { tmux -u -L "$tmux_socket" "$@"; }
# Waits until the pane shows TEXT (a grep pattern, bytes); false after 10 s.
tmux_await() {
  for _ in $(seq 200); do
    tmux_do capture-pane -p 2>/dev/null | LC_ALL=C grep -q "$1" && return 0
    sleep 0.05
  done
  return 1
}
braille=$'\xe2[\xa0-\xa3]'
tmux_end() {
  tmux_do send-keys q 2>/dev/null
  for _ in $(seq 100); do tmux_do has-session 2>/dev/null || return 0; sleep 0.05; done
  tmux_do kill-server 2>/dev/null
}
# utime + stime in ms, and the sum of the threads' run times in ms.
cpu_of() {
  awk -v hz="$(getconf CLK_TCK)" '{ sub(/.*\) /, ""); printf "%.1f", ($12 + $13) * 1000 / hz }' "/proc/$1/stat"
  printf ' '
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.3f\n", s / 1e6 }'
}

if wants terminal; then
  echo
  echo "In a 200 x 70 terminal (tmux, no window system)"
  if ! have tmux; then
    echo "  skipped: no tmux"
  else
    if ! have strace; then
      echo "  the picture's write: skipped, no strace"
    else
      tmux_start "strace -o $tmp/trace -e trace=write -s 0 $program"
      if tmux_await "Central     4" && tmux_do send-keys 1 Enter && tmux_await "$braille"; then
        tmux_end
        # Writes of a kilobyte or more: the dialogue's lines are far shorter.
        read -r count largest < <(awk '/^write\(1,/ { n = $NF + 0; if (n >= 1024) { c++; if (n > m) m = n } }
                                        END { print c + 0, m + 0 }' "$tmp/trace")
        row terminal "Writes of the picture" "$count" "1" "$([ "$count" = 1 ] && echo ok || echo MISSED)"
        row terminal "Bytes of that write" "$largest" "<= $TERMINAL_WRITE_BUDGET" \
          "$(verdict "$largest" "$TERMINAL_WRITE_BUDGET")"
      else
        tmux_end
        row terminal "the picture's write" "no picture" "" MISSED
      fi
    fi
    tmux_start "$program"
    pid=$(tmux_do display -p '#{pane_pid}')
    if tmux_await "Central     4" && tmux_do send-keys 1 Enter && tmux_await "$braille"; then
      read -r stat0 run0 < <(cpu_of "$pid")
      start=$(date +%s.%N)
      sleep "$WAIT"
      read -r stat1 run1 < <(cpu_of "$pid")
      waited=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
      hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
      tmux_end
      cpu=$(awk -v a="$stat0" -v b="$stat1" 'BEGIN { printf "%.1f", b - a }')
      run=$(awk -v a="$run0" -v b="$run1" 'BEGIN { printf "%.3f", b - a }')
      row terminal "CPU while waiting $waited s, utime+stime (ms)" "$cpu" "<= $WAIT_CPU_BUDGET" \
        "$(verdict "$cpu" "$WAIT_CPU_BUDGET")"
      row terminal "  the same from the threads' run times (ms)" "$run" "<= $WAIT_CPU_BUDGET" \
        "$(verdict "$run" "$WAIT_CPU_BUDGET")"
      row terminal "Peak resident size, VmHWM before the key (KiB)" "$hwm" "<= $TERMINAL_PEAK_BUDGET" \
        "$(verdict "$hwm" "$TERMINAL_PEAK_BUDGET")"
    else
      tmux_end
      row terminal "the terminal run" "no picture" "" MISSED
    fi
  fi
fi

# --- Web -----------------------------------------------------------------
if wants web; then
  echo
  echo "The web page in headless Chromium over loopback, against the floor page (median of $RUNS loads each, alternating)"
  if ! have node || ! have chromium; then
    echo "  skipped: needs node and chromium (make web-test installs them)"
    [[ ",$assert," == *",web,"* ]] && missed=1
  elif ! make --no-print-directory web >"$tmp/web.log" 2>&1; then
    cat "$tmp/web.log"
    row web "the web page" "did not build" "" MISSED
  elif node bench/web_bench.mjs build/web "$RUNS" >"$tmp/web" 2>"$tmp/web.err"; then
    get() { awk -v k="$1" '$1 == k { print $2 }' "$tmp/web"; }
    bytes=$(get program_bytes) gz=$(get program_gzip_bytes) menu=$(get menu_ms) floor=$(get floor_menu_ms)
    menu_budget=$(awk -v f="$floor" -v r="$WEB_MENU_RATIO" 'BEGIN { printf "%.1f", r * f }')
    row web "Program's wasm and JavaScript (bytes)" "$bytes" "<= $WEB_BYTES_BUDGET" "$(verdict "$bytes" "$WEB_BYTES_BUDGET")"
    row web "  the same after gzip -9 (bytes)" "$gz" "<= $WEB_GZIP_BUDGET" "$(verdict "$gz" "$WEB_GZIP_BUDGET")"
    row web "Navigation to the menu (ms)" "$menu" "<= $WEB_MENU_RATIO x $floor = $menu_budget" \
      "$(verdict "$menu" "$menu_budget")"
    row web "  the floor page: the menu written by a script (ms)" "$floor" "" ""
    row web "Enter to the picture on the canvas (ms)" "$(get enter_to_picture_ms)" "(no budget)" ""
  else
    cat "$tmp/web.err"
    row web "web measurements" "failed" "" MISSED
  fi
fi

echo
if [ "$missed" -ne 0 ]; then
  echo "A budget was missed."
  exit 1
fi
echo "Every budget checked holds."
