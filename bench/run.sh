#!/usr/bin/env bash
# Runs every performance measurement and prints each figure beside its budget.
#
#   bash bench/run.sh [--assert all|none|CLASS[,CLASS...]] [SECTION...]
#
# SECTIONs, all by default:
#   count     instructions of one whole picture, per menu choice, of
#             painting a window's pixels from it, of a move while
#             exploring against the first picture, and of a run that
#             writes a PNG with --hidden dashed against one with show
#             (callgrind)
#   time      time of one whole picture, per menu choice (Google Benchmark)
#   window    Enter to picture, peak memory and shared objects in a window
#             under Xvfb, against the fair floor (C on libX11 alone that
#             draws the same lines and letters with drawing requests), with
#             the floor that puts a 24-bit image, the SDL2 window and the
#             usual SDL2 program beside them; an arrow key to its picture
#             while exploring, against the fair floor's redraw; the bytes
#             sent to the X server, through a proxy on its socket, up to the
#             first picture and for each move; the CPU of the wait
#   terminal  the picture's write and, exploring, the write of a moved
#             picture; peak memory against the floor (C that writes the
#             same bytes), shared objects and the CPU of the wait in a
#             200 x 70 tmux pane without a window system
#   web       the web page (make web): the program's bytes, and navigation
#             to the menu against a floor page, in headless Chromium
#   solids    a binary STL height field of 1,000,000 triangles read and
#             drawn to a PNG by the program, against a C floor that reads,
#             merges and draws it (time and VmHWM, medians of interleaved
#             runs); ReadSolid alone beside them; the instructions of ten
#             times the triangles (callgrind); --hidden dashed on a torus of
#             100,000 triangles against the same torus of 10,000; and a
#             field of 2,000,000 triangles read and drawn at all
#   files     the picture files at 8192 x 8192: the SVG's and the PDF's peak
#             memory against their own at 640 x 480, the PNG's against libpng
#             alone writing the same rows, the PNG's size against optipng's
# --assert says which missed budgets make the exit status non-zero (all by
# default): all, none, or classes apart by commas: count (instructions and
# the terminal's write), memory (peak sizes as ratios to the floors),
# objects (shared objects on each path), bytes (sent to the X server),
# ratio (Enter to the window's picture and exploring's key to its picture
# as ratios to the fair floor's in the same run, and the solids' times as
# ratios to their floor and to each other), time (the other times), cpu
# (the wait), web
# (the web page's budgets) and size (a file's bytes against its floor). A
# section whose tools are missing says so and is skipped.
#
# Builds into build-bench/ (BUILD overrides: a tree that is already
# configured keeps its settings and gains the benchmarks). RUNS (20) and
# WAIT (10 s) set the window runs and the length of the waits; TERMINAL_RUNS (5) the
# terminal's runs of the program and of its floor; FILE_RUNS (5) the runs of
# each file and of the PNG's floor.
set -uo pipefail
cd "$(dirname "$0")/.."

BUILD=${BUILD:-build-bench}
RUNS=${RUNS:-20}
WAIT=${WAIT:-10}
TERMINAL_RUNS=${TERMINAL_RUNS:-5}
FILE_RUNS=${FILE_RUNS:-5}
INSTRUCTION_BUDGET=150000
EXPLORE_MOVES=10                      # arrow keys for the count of a redraw
PAINT_BUDGET_1=3000000                # instructions, painting 640 x 480
PAINT_BUDGET_2=9000000                # and 1280 x 960
TERMINAL_WRITE_BUDGET=30000           # bytes
WEB_BYTES_BUDGET=262144               # the program's wasm and JavaScript: 256 KiB
WEB_GZIP_BUDGET=102400                # the same after gzip -9: 100 KiB
WEB_MENU_RATIO=2                      # navigation to menu, against the floor page
WAIT_CPU_BUDGET=10                    # ms over WAIT seconds
WINDOW_TIME_RATIO=1.2                 # Enter to picture / the fair floor's start to picture
FRAME_MS=16.7                         # one frame at 60 Hz: a key to its new picture, exploring
EXPLORE_RATIO=2                       # a move's redraw against the first picture, in instructions
HIDDEN_RATIO=1.5                      # --hidden dashed against show, a whole run writing the PNG
SOLID_TIME_RATIO=3                    # a 1,000,000-triangle STL read and drawn to a PNG / the C floor's time
SOLID_PEAK_RATIO=2                    # and its VmHWM / the floor's
SOLID_COUNT_RATIO=12                  # instructions of 1,000,000 triangles / of 100,000
SOLID_HIDDEN_RATIO=15                 # --hidden dashed, a torus of 100,000 triangles / of 10,000, in time
SOLID_LARGEST=2000000                 # triangles that load and draw at all
EXPLORE_FLOOR_RATIO=1.5               # a key to its moved picture / the fair floor's redraw
WINDOW_PEAK_RATIO=1.3                 # VmHWM / the fair floor's
WINDOW_FIRST_BYTES=60000              # to the X server, from the connection to the first picture
WINDOW_MOVE_BYTES=50000               # to the X server, for each move while exploring
TERMINAL_PEAK_RATIO=2                 # VmHWM / the floor's
FILE_SIDE=8192                        # the largest picture, against 640 x 480
VECTOR_PEAK_RATIO=1.2                 # an SVG's or PDF's VmHWM at FILE_SIDE / at 640 x 480
PNG_PEAK_RATIO=2                      # the PNG's VmHWM at FILE_SIDE / libpng's alone
PNG_SIZE_RATIO=1.02                   # the PNG's bytes at FILE_SIDE / optipng -o2's
# Shared objects mapped on each path, as measured (docs/performance.md):
# libc, libm and the loader (the C++ runtime is linked into the program);
# the window adds libxcb and the four libraries behind it.
TERMINAL_OBJECTS=3
WINDOW_OBJECTS=8

assert=all
sections=()
while [ $# -gt 0 ]; do
  case "$1" in
    --assert) assert=$2; shift 2 ;;
    count|time|window|terminal|web|solids|files) sections+=("$1"); shift ;;
    *) echo "usage: bash bench/run.sh [--assert all|none|CLASS,...] [count] [time] [window] [terminal] [web] [solids]" \
            "[files]" >&2
       exit 2 ;;
  esac
done
[ ${#sections[@]} -eq 0 ] && sections=(count time window terminal web solids files)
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
# row CLASS FIGURE MEASURED BUDGET VERDICT
row() {
  printf '  %-54s %12s   %-34s %s\n' "$2" "$3" "$4" "$5"
  if [ "$5" = MISSED ] && { [ "$assert" = all ] || [[ ",$assert," == *",$1,"* ]] ||
                           { [ "$1" = any ] && [ "$assert" != none ]; }; }; then missed=1; fi
}
verdict() { awk -v m="$1" -v b="$2" 'BEGIN { print (m <= b) ? "ok" : "MISSED" }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
have() { command -v "$1" >/dev/null 2>&1; }

# --- Build ---------------------------------------------------------------
echo "Building the benchmarks in $BUILD/"
# A tree of its own gets the benchmarks' settings; a tree that is there
# already (BUILD=build, as CI gives it after make test) keeps its tests and
# warnings and only gains the benchmarks, so that its objects, compiled
# with the same flags, are not compiled again.
settings=(-DPROJECTIONS_TESTS=OFF -DPROJECTIONS_WERROR=ON)
[ "$BUILD" != build-bench ] && [ -f "$BUILD/CMakeCache.txt" ] && settings=()
if ! { cmake -S . -B "$BUILD" -DPROJECTIONS_BENCH=ON "${settings[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         >"$tmp/build.log" 2>&1 &&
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
    # count FUNCTION PROGRAM ARGUMENT: the instructions spent inside FUNCTION
    # while PROGRAM runs with ARGUMENT; nothing, with valgrind's log shown,
    # when it fails.
    count() {
      if valgrind --tool=callgrind --toggle-collect="$1*" --callgrind-out-file="$tmp/callgrind.out" \
           "$bin/$2" "$3" >"$tmp/valgrind.log" 2>&1; then
        awk '/^(summary|totals):/ { print $2; exit }' "$tmp/callgrind.out"
      else
        cat "$tmp/valgrind.log" >&2
      fi
    }
    # counted FIGURE COUNT BUDGET: its row, or its failure.
    counted() { row count "$1" "${2:-failed}" "<= $3" "$(verdict "${2:-1e99}" "$3")"; }
    for choice in 1 2 3 4; do
      counted "${names[choice - 1]}" "$(count DrawWholePicture picture_count "$choice")" "$INSTRUCTION_BUDGET"
    done
    echo
    echo "Painting the isometric picture into a window's pixels, 4 bytes a pixel: instructions (callgrind)"
    painted=$(count PaintWindowRows paint_count 1)
    counted "640 x 480 (scale 1)" "$painted" "$PAINT_BUDGET_1"
    counted "1280 x 960 (scale 2)" "$(count PaintWindowRows paint_count 2)" "$PAINT_BUDGET_2"
    if [ -x "$bin/bitmap_count" ]; then
      echo
      echo "Painting it as the X11 window's 1-bit image: instructions (callgrind; for the record)"
      row count "640 x 480 (scale 1)" "$(count PaintBitmapRows bitmap_count 1)" "(no budget)" ""
      row count "1280 x 960 (scale 2)" "$(count PaintBitmapRows bitmap_count 2)" "(no budget)" ""
    fi
    echo
    echo "Exploring: a move's redraw against the first picture, each drawn and painted at scale 1 (callgrind)"
    first=$(count DrawPicture explore_count 0) moved=$(count Explore explore_count "$EXPLORE_MOVES")
    if [ -n "$first" ] && [ -n "$moved" ] && [ -n "$painted" ]; then
      # The in-memory screen paints nothing; a window paints both pictures
      # the same.
      first=$((first + painted)) per=$((moved / EXPLORE_MOVES + painted))
      er=$(ratio "$per" "$first")
      row count "The first picture, drawn and painted (instructions)" "$first" "" ""
      row count "A move: its key, the redraw and the painting (instructions)" "$per" "" ""
      row count "  ratio" "$er" "<= $EXPLORE_RATIO" "$(verdict "$er" "$EXPLORE_RATIO")"
    else
      row count "exploring's counts" "failed" "" MISSED
    fi
    echo
    echo "Hidden edges: the program writing the block at 640 x 480 to a PNG, --hidden dashed against show,"
    echo "from main on (callgrind)"
    # run_count ARGUMENT...: the instructions of the program's run with
    # ARGUMENTs, from main on (the loader's start and the static
    # constructors left out: the same for both).
    run_count() {
      if valgrind --tool=callgrind --toggle-collect="${collect:-main}" --callgrind-out-file="$tmp/callgrind.out" \
           "$program" "$@" -o "$tmp/hidden.png" >"$tmp/valgrind.log" 2>&1; then
        awk '/^(summary|totals):/ { print $2; exit }' "$tmp/callgrind.out"
      else
        cat "$tmp/valgrind.log" >&2
      fi
    }
    views=("--view isometric" "--view cavalier" "--view cabinet" "--centre 150,150,120")
    for choice in 1 2 3 4; do
      # shellcheck disable=SC2206
      view=(${views[choice - 1]})
      shown=$(run_count "${view[@]}") dashed=$(run_count "${view[@]}" --hidden dashed)
      if [ -n "$shown" ] && [ -n "$dashed" ]; then
        hr=$(ratio "$dashed" "$shown")
        row count "${names[choice - 1]}: show, dashed (instructions)" "$shown" "$dashed" ""
        row count "  ratio" "$hr" "<= $HIDDEN_RATIO" "$(verdict "$hr" "$HIDDEN_RATIO")"
      else
        row count "${names[choice - 1]}: hidden edges' counts" "failed" "" MISSED
      fi
    done
    # What the visibility itself costs, beside the PNG that the run writes.
    row count "Isometric, the picture alone (DrawPicture): show, dashed" "$(collect='DrawPicture*' run_count --view 1)" \
      "$(collect='DrawPicture*' run_count --view 1 --hidden dashed)" "(no budget)"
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
  echo "In a window under Xvfb, against the fair floor (medians of $RUNS runs each, interleaved)"
  if ! have Xvfb || [ ! -x "$bin/window_probe" ] || [ ! -x "$bin/floor_xdraw" ] || [ ! -x "$bin/floor_xlib" ]; then
    echo "  skipped: needs Xvfb and $bin/window_probe (libxdamage-dev)"
  else
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.05; done
    if DISPLAY=":$(cat "$tmp/display")" "$bin/window_probe" "$program" "$bin/floor_xdraw" "$bin/floor_xlib" \
         "$bin/minimal_sdl" "$RUNS" "$WAIT" >"$tmp/window" 2>"$tmp/window.err"; then
      get() { awk -v k="$1" '$1 == k { print $2 }' "$tmp/window"; }
      fm=$(get floor_ms) fh=$(get floor_hwm_kib)
      tr=$(get program_ms_ratio) pr=$(get program_hwm_ratio)
      row time "Enter to picture, X11 window (ms)" "$(get program_ms)" "" ""
      row time "  fair floor, Enter to picture (ms)" "$fm" "" ""
      row ratio "  ratio" "$tr" "<= $WINDOW_TIME_RATIO" "$(verdict "$tr" "$WINDOW_TIME_RATIO")"
      row time "  image floor, start to frame (ms), ratio" "$(get image_floor_ms)" "$(get program_image_ms_ratio) x it" ""
      row time "  SDL2 window, Enter to picture (ms), ratio" "$(get sdl_ms)" "$(get sdl_ms_ratio) x the fair floor" ""
      row time "  usual SDL2 program, start to frame (ms)" "$(get minimal_ms)" "" ""
      row memory "Peak resident size, VmHWM, X11 window (KiB)" "$(get program_hwm_kib)" "spread $(get program_hwm_spread)" ""
      row memory "  fair floor (KiB)" "$fh" "spread $(get floor_hwm_spread)" ""
      row memory "  ratio" "$pr" "<= $WINDOW_PEAK_RATIO" "$(verdict "$pr" "$WINDOW_PEAK_RATIO")"
      row memory "  image floor (KiB), ratio" "$(get image_floor_hwm_kib)" "$(get program_image_hwm_ratio) x it" ""
      row memory "  SDL2 window (KiB), ratio" "$(get sdl_hwm_kib)" "$(get sdl_hwm_ratio) x the fair floor" ""
      row memory "  usual SDL2 program (KiB)" "$(get minimal_hwm_kib)" "" ""
      row memory "  ru_maxrss of the X11 window, the fair floor (KiB)" "$(get program_maxrss_kib)" "$(get floor_maxrss_kib)" ""
      row objects "Shared objects mapped, X11 window" "$(get program_objects)" "<= $WINDOW_OBJECTS" \
        "$(verdict "$(get program_objects)" "$WINDOW_OBJECTS")"
      row objects "  fair floor, image floor, SDL2 window, usual SDL2" "$(get floor_objects)" \
        "$(get image_floor_objects), $(get sdl_objects), $(get minimal_objects)" ""
      em=$(get explore_ms) er=$(get explore_ms_ratio)
      row time "Exploring, an arrow key to its picture, X11 window (ms)" "$em" "<= $FRAME_MS" "$(verdict "$em" "$FRAME_MS")"
      row ratio "  fair floor, a key to its next picture (ms)" "$(get explore_floor_ms)" "" ""
      row ratio "  ratio" "$er" "<= $EXPLORE_FLOOR_RATIO" "$(verdict "$er" "$EXPLORE_FLOOR_RATIO")"
      row ratio "  the first move of a session, X11 window (ms)" "$(get explore_first_ms)" "" ""
      row time "  SDL2 window (ms)" "$(get explore_sdl_ms)" "<= $FRAME_MS" "$(verdict "$(get explore_sdl_ms)" "$FRAME_MS")"
      fb=$(get program_bytes) mb=$(get explore_bytes_move_max)
      row bytes "Bytes to the X server up to the first picture, X11 window" "$fb" "<= $WINDOW_FIRST_BYTES" \
        "$(verdict "$fb" "$WINDOW_FIRST_BYTES")"
      row bytes "  fair floor, image floor" "$(get floor_bytes)" "$(get image_floor_bytes)" ""
      row bytes "  exploring's first picture, X11 window" "$(get explore_bytes_first)" "" ""
      row bytes "Bytes to the X server for a move, X11 window, largest" "$mb" "<= $WINDOW_MOVE_BYTES" \
        "$(verdict "$mb" "$WINDOW_MOVE_BYTES")"
      row bytes "  median; the fair floor's median" "$(get explore_bytes_move_median)" \
        "$(get explore_floor_bytes_move_median)" ""
      # Shared memory (MIT-SHM) would need requests to its extension: with
      # none, every byte went through the socket, where it was counted.
      xr=$(( $(get program_extension_requests) + $(get explore_extension_requests) ))
      row bytes "  requests to extensions, X11 window (the fair floor's)" "$xr" "0 ($(get floor_extension_requests))" \
        "$([ "$xr" = 0 ] && echo ok || echo MISSED)"
      row cpu "CPU while waiting $(get wait_seconds) s, utime+stime (ms)" "$(get wait_cpu_ms)" "<= $WAIT_CPU_BUDGET" \
        "$(verdict "$(get wait_cpu_ms)" "$WAIT_CPU_BUDGET")"
      row cpu "  the same from the threads' run times (ms)" "$(get wait_run_ms)" "<= $WAIT_CPU_BUDGET" \
        "$(verdict "$(get wait_run_ms)" "$WAIT_CPU_BUDGET")"
    else
      cat "$tmp/window.err"
      row any "window measurements" "failed" "" MISSED
    fi
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
  fi
fi

# --- Terminal ------------------------------------------------------------
# The program in a tmux pane of 200 x 70 with no window system named, in a
# locale of braille.
tmux_start() {
  printf 'set -g status off\n' >"$tmp/tmux.conf"
  env -u DISPLAY -u WAYLAND_DISPLAY -u LC_ALL -u LC_CTYPE LANG=C.UTF-8 tmux -u -L "$tmux_socket" -f "$tmp/tmux.conf" \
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
# Ends what runs in the pane with KEY (q by default), else ends tmux.
tmux_end() {
  tmux_do send-keys "${1:-q}" 2>/dev/null
  for _ in $(seq 100); do tmux_do has-session 2>/dev/null || return 0; sleep 0.05; done
  tmux_do kill-server 2>/dev/null
}
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
objects_of() { awk '$6 ~ /\.so/ { print $6 }' "/proc/$1/maps" | sort -u | wc -l; }
# Runs COMMAND in the pane, types 1 and Enter (after the menu, for the
# program), and once the braille picture shows prints its VmHWM (KiB) and
# the shared objects it maps; nothing when no picture came.
terminal_run() {
  local command=$1 menu=$2 pid
  tmux_start "$command"
  pid=$(tmux_do display -p '#{pane_pid}')
  if { [ "$menu" = no ] || tmux_await "Central     4"; } && tmux_do send-keys 1 Enter && tmux_await "$braille"; then
    echo "$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status") $(objects_of "$pid")"
  fi
  tmux_end "$([ "$menu" = no ] && echo Enter || echo q)"
}
# utime + stime in ms, and the sum of the threads' run times in ms.
cpu_of() {
  awk -v hz="$(getconf CLK_TCK)" '{ sub(/.*\) /, ""); printf "%.1f", ($12 + $13) * 1000 / hz }' "/proc/$1/stat"
  printf ' '
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.3f\n", s / 1e6 }'
}

if wants terminal; then
  echo
  echo "In a 200 x 70 terminal (tmux, no window system), against the floor (medians of $TERMINAL_RUNS runs each, interleaved)"
  if ! have tmux; then
    echo "  skipped: no tmux"
  else
    bytes=""
    if ! have strace; then
      echo "  the picture's write and the floor: skipped, no strace"
    else
      tmux_start "strace -o $tmp/trace -e trace=write -e write=1 -s 0 $program"
      if tmux_await "Central     4" && tmux_do send-keys 1 Enter && tmux_await "$braille"; then
        tmux_end
        # Writes of a kilobyte or more: the dialogue's lines are far shorter.
        read -r count largest < <(awk '/^write\(1,/ { n = $NF + 0; if (n >= 1024) { c++; if (n > m) m = n } }
                                        END { print c + 0, m + 0 }' "$tmp/trace")
        row count "Writes of the picture" "$count" "1" "$([ "$count" = 1 ] && echo ok || echo MISSED)"
        row count "Bytes of that write" "$largest" "<= $TERMINAL_WRITE_BUDGET" \
          "$(verdict "$largest" "$TERMINAL_WRITE_BUDGET")"
        # Every byte the program wrote to its terminal, for the floor to write.
        perl -ne 'if (/^ \| [0-9a-f]{5}  (.{49})/) { ($h = $1) =~ s/\s+//g; print pack("H*", $h) }' "$tmp/trace" \
          >"$tmp/terminal.bytes"
        bytes="$tmp/terminal.bytes"
      else
        tmux_end
        row any "the picture's write" "no picture" "" MISSED
      fi
    fi
    if have strace; then
      # Exploring: an arrow key read, then the moved picture written over
      # the old one, in place.
      tmux_start "strace -ttt -o $tmp/explore.trace -e trace=read,write -s 0 $program --explore --centre 150,150,120"
      big_writes() { awk '/ write\(1,/ && $NF + 0 >= 1024 { n++ } END { print n + 0 }' "$tmp/explore.trace"; }
      if tmux_await "$braille" && tmux_do send-keys Right; then
        for _ in $(seq 200); do [ "$(big_writes)" -ge 2 ] && break; sleep 0.05; done
        tmux_end
        read -r redraws redrawn redraw_ms < <(awk '
          / write\(1,/ && $NF + 0 >= 1024 { if (!first) { first = 1; next } if (key) { n++; if (!b) { b = $NF; t = $1 - key } } }
          / read\(0,/ && first && !key && $NF + 0 > 0 { key = $1 }
          END { printf "%d %d %.2f\n", n, b, t * 1000 }' "$tmp/explore.trace")
        row count "Exploring: writes of the moved picture" "$redraws" "1" "$([ "$redraws" = 1 ] && echo ok || echo MISSED)"
        row count "  bytes of that write" "$redrawn" "<= $TERMINAL_WRITE_BUDGET" \
          "$(verdict "$redrawn" "$TERMINAL_WRITE_BUDGET")"
        row time "  the key read to that write, under strace (ms)" "$redraw_ms" "<= $FRAME_MS" \
          "$(verdict "$redraw_ms" "$FRAME_MS")"
      else
        tmux_end
        row any "exploring in the terminal" "no picture" "" MISSED
      fi
    fi
    : >"$tmp/program.runs"
    : >"$tmp/floor.runs"
    for _ in $(seq "$TERMINAL_RUNS"); do
      terminal_run "$program" yes >>"$tmp/program.runs"
      [ -n "$bytes" ] && terminal_run "$bin/floor_terminal $bytes" no >>"$tmp/floor.runs"
    done
    if [ ! -s "$tmp/program.runs" ]; then
      row any "the terminal runs" "no picture" "" MISSED
    else
      ph=$(awk '{ print $1 }' "$tmp/program.runs" | median)
      po=$(awk '{ print $2 }' "$tmp/program.runs" | median)
      row memory "Peak resident size, VmHWM before the key (KiB)" "$ph" "" ""
      if [ -s "$tmp/floor.runs" ]; then
        fh=$(awk '{ print $1 }' "$tmp/floor.runs" | median)
        spread=$(awk '{ v[NR] = $1 } END { lo = hi = v[1]; for (i in v) { if (v[i] < lo) lo = v[i]; if (v[i] > hi) hi = v[i] }
                      printf "%.3f", (hi - lo) / lo }' "$tmp/floor.runs")
        tr=$(ratio "$ph" "$fh")
        row memory "  floor (KiB)" "$fh" "spread $spread" ""
        row memory "  ratio" "$tr" "<= $TERMINAL_PEAK_RATIO" "$(verdict "$tr" "$TERMINAL_PEAK_RATIO")"
      fi
      row objects "Shared objects mapped" "$po" "<= $TERMINAL_OBJECTS" "$(verdict "$po" "$TERMINAL_OBJECTS")"
    fi
    tmux_start "$program"
    pid=$(tmux_do display -p '#{pane_pid}')
    if tmux_await "Central     4" && tmux_do send-keys 1 Enter && tmux_await "$braille"; then
      read -r stat0 run0 < <(cpu_of "$pid")
      start=$(date +%s.%N)
      sleep "$WAIT"
      read -r stat1 run1 < <(cpu_of "$pid")
      waited=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
      tmux_end
      cpu=$(awk -v a="$stat0" -v b="$stat1" 'BEGIN { printf "%.1f", b - a }')
      run=$(awk -v a="$run0" -v b="$run1" 'BEGIN { printf "%.3f", b - a }')
      row cpu "CPU while waiting $waited s, utime+stime (ms)" "$cpu" "<= $WAIT_CPU_BUDGET" \
        "$(verdict "$cpu" "$WAIT_CPU_BUDGET")"
      row cpu "  the same from the threads' run times (ms)" "$run" "<= $WAIT_CPU_BUDGET" \
        "$(verdict "$run" "$WAIT_CPU_BUDGET")"
    else
      tmux_end
      row any "the terminal's wait" "no picture" "" MISSED
    fi
  fi
fi

# --- Solids --------------------------------------------------------------
if wants solids; then
  echo
  echo "A binary STL of 1,000,000 triangles read and drawn to a PNG, against the floor (medians of $RUNS runs"
  echo "each, interleaved; wall time and VmHWM of each whole process)"
  # timed_peak RUNS_FILE COMMAND...: the command's wall time (ms) and its
  # VmHWM (KiB, bench/peak) appended to RUNS_FILE, when it succeeds.
  timed_peak() {
    local runs=$1 t0 t1 hwm
    shift
    t0=$EPOCHREALTIME
    hwm=$("$bin/peak" "$@" 2>>"$tmp/solids.err" | awk '$1 == "VmHWM" { print $2 }') || return 0
    t1=$EPOCHREALTIME
    [ -n "$hwm" ] && awk -v a="$t0" -v b="$t1" -v h="$hwm" 'BEGIN { printf "%.1f %s\n", (b - a) * 1000, h }' >>"$runs"
  }
  column_median() { awk -v c="$1" '{ print $c }' "$2" | median; }
  if ! "$bin/solid_read" generate "$tmp/field.stl" 1000 500 || ! "$bin/solid_read" generate "$tmp/field100k.stl" 250 200 ||
     ! "$bin/solid_read" torus "$tmp/torus10k.stl" 100 50 || ! "$bin/solid_read" torus "$tmp/torus100k.stl" 316 158; then
    row any "the solids" "not written" "" MISSED
  else
    : >"$tmp/drawn.runs"
    : >"$tmp/floor_solid.runs"
    : >"$tmp/solid.runs"
    for _ in $(seq "$RUNS"); do
      timed_peak "$tmp/drawn.runs" "$program" --solid "$tmp/field.stl" --view isometric -o "$tmp/field.png"
      timed_peak "$tmp/floor_solid.runs" "$bin/floor_solid" "$tmp/field.stl"
      "$bin/solid_read" read "$tmp/field.stl" >>"$tmp/solid.runs"
    done
    if [ "$(wc -l <"$tmp/drawn.runs")" -ne "$RUNS" ] || [ "$(wc -l <"$tmp/floor_solid.runs")" -ne "$RUNS" ] ||
       [ "$(wc -l <"$tmp/solid.runs")" -ne "$RUNS" ]; then
      cat "$tmp/solids.err"
      row any "the solid's runs" "failed" "" MISSED
    else
      dm=$(column_median 1 "$tmp/drawn.runs") fm=$(column_median 1 "$tmp/floor_solid.runs")
      dh=$(column_median 2 "$tmp/drawn.runs") fh=$(column_median 2 "$tmp/floor_solid.runs")
      tr=$(ratio "$dm" "$fm") pr=$(ratio "$dh" "$fh")
      row ratio "Read and drawn to a PNG, --solid FILE (ms)" "$dm" "" ""
      row ratio "  floor: read, merge, draw into 1 bit a pixel (ms)" "$fm" "" ""
      row ratio "  ratio" "$tr" "<= $SOLID_TIME_RATIO" "$(verdict "$tr" "$SOLID_TIME_RATIO")"
      row memory "Peak resident size, VmHWM (KiB)" "$dh" "" ""
      row memory "  floor (KiB)" "$fh" "" ""
      row memory "  ratio" "$pr" "<= $SOLID_PEAK_RATIO" "$(verdict "$pr" "$SOLID_PEAK_RATIO")"
      sm=$(column_median 1 "$tmp/solid.runs") sh=$(column_median 2 "$tmp/solid.runs")
      row time "  ReadSolid alone, open to solid (ms), VmHWM (KiB)" "$sm" "$sh" "(for the record)"
      row count "  vertices, faces" "$(awk 'NR == 1 { print $3 ", " $4 }' "$tmp/solid.runs")" "" ""
    fi

    echo
    echo "Ten times the triangles: the program's run from main on, 100,000 and 1,000,000 triangles (callgrind)"
    solid_count() {
      if valgrind --tool=callgrind --toggle-collect=main --callgrind-out-file="$tmp/callgrind.out" \
           "$program" --solid "$1" --view isometric -o "$tmp/counted.png" >"$tmp/valgrind.log" 2>&1; then
        awk '/^(summary|totals):/ { print $2; exit }' "$tmp/callgrind.out"
      else
        cat "$tmp/valgrind.log" >&2
      fi
    }
    if ! have valgrind; then
      echo "  skipped: no valgrind"
    else
      small=$(solid_count "$tmp/field100k.stl") large=$(solid_count "$tmp/field.stl")
      if [ -n "$small" ] && [ -n "$large" ]; then
        cr=$(ratio "$large" "$small")
        row count "100,000 and 1,000,000 triangles (instructions)" "$small" "$large" ""
        row count "  ratio" "$cr" "<= $SOLID_COUNT_RATIO" "$(verdict "$cr" "$SOLID_COUNT_RATIO")"
      else
        row count "the solids' instruction counts" "failed" "" MISSED
      fi
    fi

    echo
    echo "--hidden dashed on a torus of 100,000 triangles against the same torus of 10,000 (medians of $RUNS runs each,"
    echo "interleaved)"
    : >"$tmp/torus10k.runs"
    : >"$tmp/torus100k.runs"
    for _ in $(seq "$RUNS"); do
      timed_peak "$tmp/torus10k.runs" "$program" --solid "$tmp/torus10k.stl" --view isometric --hidden dashed \
        -o "$tmp/torus.png"
      timed_peak "$tmp/torus100k.runs" "$program" --solid "$tmp/torus100k.stl" --view isometric --hidden dashed \
        -o "$tmp/torus.png"
    done
    if [ "$(wc -l <"$tmp/torus10k.runs")" -ne "$RUNS" ] || [ "$(wc -l <"$tmp/torus100k.runs")" -ne "$RUNS" ]; then
      cat "$tmp/solids.err"
      row any "the torus's runs" "failed" "" MISSED
    else
      am=$(column_median 1 "$tmp/torus10k.runs") bm=$(column_median 1 "$tmp/torus100k.runs")
      hr=$(ratio "$bm" "$am")
      row ratio "10,000 and 100,000 triangles (ms)" "$am" "$bm" ""
      row ratio "  ratio" "$hr" "<= $SOLID_HIDDEN_RATIO" "$(verdict "$hr" "$SOLID_HIDDEN_RATIO")"
      row memory "  VmHWM at 100,000 triangles (KiB)" "$(column_median 2 "$tmp/torus100k.runs")" "(for the record)" ""
    fi
    rm -f "$tmp/field100k.stl" "$tmp/torus10k.stl" "$tmp/torus100k.stl"

    echo
    echo "The largest: a height field of $SOLID_LARGEST triangles read and drawn to a PNG"
    rm -f "$tmp/field.stl"
    : >"$tmp/largest.runs"
    if "$bin/solid_read" generate "$tmp/largest.stl" 1000 $((SOLID_LARGEST / 2000)); then
      timed_peak "$tmp/largest.runs" "$program" --solid "$tmp/largest.stl" --view isometric -o "$tmp/largest.png"
    fi
    if [ -s "$tmp/largest.runs" ] && [ -s "$tmp/largest.png" ]; then
      read -r lm lh <"$tmp/largest.runs"
      row any "Drawn (ms), VmHWM (KiB)" "$lm" "$lh" "ok"
    else
      cat "$tmp/solids.err"
      row any "$SOLID_LARGEST triangles" "not drawn" "" MISSED
    fi
    rm -f "$tmp/largest.stl"
  fi
fi

# --- Web -----------------------------------------------------------------
if wants web; then
  echo
  echo "The web page in headless Chromium over loopback, against the floor page (median of $RUNS loads each, alternating)"
  if ! have node || ! have chromium; then
    echo "  skipped: needs node and chromium (make web-test installs them)"
    [[ ",$assert," == *",web,"* ]] && missed=1
  elif ! make --no-print-directory web-test-deps >"$tmp/web.log" 2>&1; then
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

# --- Files ---------------------------------------------------------------
# The isometric picture written as each file, its peak memory read as it
# exits (bench/peak), at 640 x 480 and at FILE_SIDE x FILE_SIDE, runs
# interleaved, medians; the PNG's floor is libpng alone writing the
# program's own rows again with the same filters and level
# (bench/floor_png), which gives the very same bytes.
if wants files; then
  echo
  echo "Picture files, $FILE_SIDE x $FILE_SIDE against 640 x 480 and against the floors" \
    "(medians of $FILE_RUNS runs each, interleaved)"
  if [ ! -x "$bin/peak" ] || [ ! -x "$bin/floor_png" ]; then
    row any "the files' probes" "not built" "" MISSED
  else
    big="${FILE_SIDE}x${FILE_SIDE}"
    # peak_of NAME COMMAND...: one run's VmHWM (KiB) appended to NAME's runs.
    peak_of() {
      local name=$1
      shift
      "$bin/peak" "$@" 2>>"$tmp/files.err" | awk '$1 == "VmHWM" { print $2 }' >>"$tmp/files.$name"
    }
    for _ in $(seq "$FILE_RUNS"); do
      for format in svg pdf png; do
        peak_of "$format.small" "$program" --view isometric -o "$tmp/small.$format"
        peak_of "$format.big" "$program" --view isometric --size "$big" -o "$tmp/big.$format"
      done
      peak_of png.floor "$bin/floor_png" "$tmp/big.png" "$tmp/floor.png"
    done
    file_median() { [ -s "$tmp/files.$1" ] && median <"$tmp/files.$1"; }
    for format in svg pdf; do
      small=$(file_median "$format.small") bigger=$(file_median "$format.big")
      if [ -n "$small" ] && [ -n "$bigger" ]; then
        fr=$(ratio "$bigger" "$small")
        label=$(echo "$format" | tr a-z A-Z)
        row memory "$label peak, VmHWM at $big (KiB)" "$bigger" "" ""
        row memory "  at 640 x 480 (KiB)" "$small" "" ""
        row memory "  ratio" "$fr" "<= $VECTOR_PEAK_RATIO" "$(verdict "$fr" "$VECTOR_PEAK_RATIO")"
      else
        cat "$tmp/files.err" 2>/dev/null
        row memory "$format peaks" "failed" "" MISSED
      fi
    done
    pngh=$(file_median png.big) floorh=$(file_median png.floor)
    if [ -n "$pngh" ] && [ -n "$floorh" ]; then
      pr=$(ratio "$pngh" "$floorh")
      row memory "PNG peak, VmHWM at $big (KiB)" "$pngh" "" ""
      row memory "  floor: libpng alone, the same rows (KiB)" "$floorh" "" ""
      row memory "  ratio" "$pr" "<= $PNG_PEAK_RATIO" "$(verdict "$pr" "$PNG_PEAK_RATIO")"
      same=$(cmp -s "$tmp/big.png" "$tmp/floor.png" && echo yes || echo no)
      row size "  the floor's bytes are the PNG's" "$same" "yes" "$([ "$same" = yes ] && echo ok || echo MISSED)"
    else
      cat "$tmp/files.err" 2>/dev/null
      row memory "the PNG's peak" "failed" "" MISSED
    fi
    if ! have optipng; then
      echo "  the PNG's size: skipped, no optipng"
      [[ ",$assert," == *",size,"* ]] && missed=1
    else
      for which in big small; do
        optipng -quiet -o2 -out "$tmp/$which.opti.png" "$tmp/$which.png" 2>>"$tmp/files.err"
      done
      pb=$(stat -c %s "$tmp/big.png") ob=$(stat -c %s "$tmp/big.opti.png")
      sr=$(awk -v a="$pb" -v b="$ob" 'BEGIN { printf "%.3f", a / b }')
      row size "PNG at $big (bytes)" "$pb" "" ""
      row size "  optipng -o2 of it (bytes)" "$ob" "" ""
      row size "  ratio" "$sr" "<= $PNG_SIZE_RATIO" "$(verdict "$sr" "$PNG_SIZE_RATIO")"
      row size "  at 640 x 480: the PNG, optipng's (bytes; no budget)" "$(stat -c %s "$tmp/small.png")" \
        "$(stat -c %s "$tmp/small.opti.png")" ""
    fi
  fi
fi

echo
if [ "$missed" -ne 0 ]; then
  echo "A budget was missed."
  exit 1
fi
echo "Every budget checked holds."
