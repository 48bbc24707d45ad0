#!/usr/bin/env bash
# The hardening run, after the normal suite:
#   1. the whole test suite built with AddressSanitizer, UndefinedBehavior-
#      Sanitizer (float-cast-overflow and float-divide-by-zero included, no
#      recovery) and LeakSanitizer, window (Xvfb) and terminal (tmux) tests
#      included; the fault injection runs are part of it;
#   2. each libFuzzer target for FUZZ_SECONDS (60) on a copy of its seed
#      corpus;
#   3. one run of the whole program under valgrind's memcheck, on a
#      terminal of its own where the terminal display draws the picture;
#   4. standard input without limits (tools/input_limits.sh): the memory
#      and the reads of the plain build on endless and huge inputs.
# Prints a short summary and exits non-zero when any check fails.
#
#   bash tools/hardening.sh                  as CI runs it
#   FUZZ_SECONDS=600 bash tools/hardening.sh  a longer fuzzing run
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
started=$(date +%s)
fuzz_seconds=${FUZZ_SECONDS:-60}
jobs=$(nproc 2>/dev/null || echo 2)
work=$(mktemp -d)
fuzz_pids=()
fuzz_names=()
cleanup() {
  for p in "${fuzz_pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
ulimit -c 0  # the quit tests end the program with a core-dumping signal

status=0
summary=()
pass() { summary+=("  ok    $1"); }
fail() { summary+=("  FAIL  $1"); status=1; }
since() { echo $(($(date +%s) - $1)); }

# --- What the checks need beyond the build's own packages ------------------
sh tools/install-deps.sh clang libclang-rt-14-dev llvm valgrind time ||
  { echo "hardening: the packages could not be installed"; exit 1; }

# --- 1. The sanitizer suite -----------------------------------------------
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$root/tests/support/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
t=$(date +%s)
echo "hardening: sanitizer build"
# -O1 with line tables only: the sanitizers' usual level, half the compile
# time of -O2 -g, and the program's asserts stay on.
if cmake -S . -B build-hard-san -DPROJECTIONS_SANITIZE=ON -DPROJECTIONS_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
     -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" >"$work/san-config.log" 2>&1 &&
   cmake --build build-hard-san -j "$jobs" >"$work/san-build.log" 2>&1; then
  built=$(since "$t")
  t=$(date +%s)
  echo "hardening: sanitizer suite"
  ctest --test-dir build-hard-san --output-on-failure -j "$jobs" --timeout 300 >"$work/san-ctest.log" 2>&1
  san=$?
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$work/san-ctest.log" | tail -1)
  faults=$(grep -cE 'Test +#[0-9]+: .*(FailingHeap|FragmentedHeap|FragmentedAndFailingHeap|EveryAllocationFailingInTurn|ViewWithoutMemory).* Passed' "$work/san-ctest.log")
  if [ "$san" -eq 0 ]; then
    pass "sanitizer suite (ASan, UBSan, LSan): ${line:-no summary}; fault injection tests among them: $faults (build $built s, run $(since "$t") s)"
  else
    grep -E '\*\*\*|Failed|ERROR: (Address|Leak)Sanitizer|runtime error:' "$work/san-ctest.log" | head -40
    fail "sanitizer suite: ${line:-ctest did not finish} ($(since "$t") s)"
  fi
else
  tail -n 40 "$work/san-config.log" "$work/san-build.log"
  fail "sanitizer build"
fi

# --- 2. The fuzz targets ----------------------------------------------------
t=$(date +%s)
targets="fuzz_tokens fuzz_dialogue fuzz_centre fuzz_solids"
echo "hardening: fuzz build"
if CC=clang CXX=clang++ cmake -S . -B build-hard-fuzz -DPROJECTIONS_FUZZ=ON -DPROJECTIONS_TESTS=OFF \
     -DPROJECTIONS_WERROR=ON >"$work/fuzz-config.log" 2>&1 &&
   cmake --build build-hard-fuzz -j "$jobs" --target $targets >"$work/fuzz-build.log" 2>&1; then
  echo "hardening: fuzzing each target for $fuzz_seconds s"
  for target in $targets; do
    mkdir -p "$work/corpus/$target" "$work/artifacts/$target"
    cp fuzz/corpus/$target/* "$work/corpus/$target/"
    run=(build-hard-fuzz/fuzz/$target -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048
         -print_final_stats=1 -artifact_prefix="$work/artifacts/$target/" "$work/corpus/$target")
    # Side by side: the time is bounded by the clock, and on a machine of
    # fewer cores each target simply makes fewer runs.
    "${run[@]}" >"$work/$target.log" 2>&1 &
    fuzz_pids+=($!)
    fuzz_names+=("$target")
  done
  for i in "${!fuzz_pids[@]}"; do
    wait "${fuzz_pids[$i]}"
    echo $? >"$work/${fuzz_names[$i]}.rc"
  done
  fuzz_pids=()
  for target in $targets; do
    rc=$(cat "$work/$target.rc")
    runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$work/$target.log" | grep -oE '[0-9]+$')
    seeds=$(ls fuzz/corpus/$target | wc -l)
    corpus=$(ls "$work/corpus/$target" | wc -l)
    if [ "$rc" -eq 0 ]; then
      pass "$target: ${runs:-?} runs in $fuzz_seconds s, corpus $seeds seeds -> $corpus inputs, no crash"
    else
      mkdir -p build-hard-fuzz/crashes
      cp "$work/artifacts/$target/"* build-hard-fuzz/crashes/ 2>/dev/null
      grep -E "^$target:|ERROR:|SUMMARY:|runtime error:|centre " "$work/$target.log" | head -20
      fail "$target: exit code $rc after ${runs:-?} runs; reproducer in build-hard-fuzz/crashes/"
    fi
  done
  summary+=("        (fuzzing $(since "$t") s with its build)")
else
  tail -n 40 "$work/fuzz-config.log" "$work/fuzz-build.log"
  fail "fuzz build (clang)"
fi

# --- 3. Valgrind ------------------------------------------------------------
t=$(date +%s)
echo "hardening: valgrind run"
# In CI the plain build of the normal suite is there already; elsewhere one
# of our own, so as not to build in a folder someone else is using.
plain=build-hard
if [ "${CI:-}" = true ] && [ -f build/CMakeCache.txt ]; then plain=build; fi
if { [ -f "$plain/CMakeCache.txt" ] || cmake -S . -B "$plain" -DPROJECTIONS_WERROR=ON >"$work/vg-config.log" 2>&1; } &&
   cmake --build "$plain" -j "$jobs" --target projections hardening_pty_run >"$work/vg-build.log" 2>&1; then
  # The central view, after a refused centre, drawn in braille; then a key.
  "$plain/tests/hardening_pty_run" '4\n0 0 0\n10 20 30\n' -- \
    valgrind --log-file="$work/valgrind.log" --error-exitcode=99 --leak-check=full \
    --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect \
    "$plain/projections" >"$work/valgrind.out" 2>&1
  rc=$?
  errors=$(grep -oE 'ERROR SUMMARY: [0-9]+ errors' "$work/valgrind.log" | grep -oE '[0-9]+' | head -1)
  inuse=$(grep -oE 'in use at exit: [0-9,]+ bytes' "$work/valgrind.log" | grep -oE '[0-9,]+' | head -1)
  if [ "$rc" -eq 0 ] && [ "${errors:-1}" -eq 0 ] && grep -q $'\xe2\xa0' "$work/valgrind.out"; then
    pass "valgrind memcheck, whole program on a terminal: ${errors} errors, ${inuse:-?} bytes in use at exit ($(since "$t") s)"
  else
    cat "$work/valgrind.log" | tail -40
    fail "valgrind memcheck: exit code $rc, ${errors:-?} errors"
  fi
else
  tail -n 40 "$work/vg-config.log" "$work/vg-build.log" 2>/dev/null
  fail "plain build for valgrind"
fi

# --- 4. Standard input without limits ----------------------------------------
t=$(date +%s)
echo "hardening: input without limits"
if [ -x "$plain/projections" ]; then
  if bash tools/input_limits.sh "$plain/projections" >"$work/input.log" 2>&1; then
    pass "input without limits: every figure within its budget ($(since "$t") s)"
  else
    fail "input without limits: a figure over its budget (MISSED below)"
  fi
  sed 's/^/        /' "$work/input.log" >"$work/input.rows"
  mapfile -t rows <"$work/input.rows"
  summary+=("${rows[@]}")
else
  fail "input without limits: no plain build"
fi

echo
echo "== Hardening summary ($(since "$started") s) =="
printf '%s\n' "${summary[@]}"
exit $status
