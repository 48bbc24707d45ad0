#!/usr/bin/env bash
# The benchmark step of continuous integration: builds the benchmarks and
# fails when a picture's instruction count misses its budget, or the web
# page its budgets of size and of start-up against its floor page.
# Instruction counts and sizes repeat exactly from run to run, and the web
# page's start-up is a ratio to a page measured beside it in the same run;
# the other timing and memory figures of a shared machine do not hold so
# well, so they are measured and printed but not asserted.
set -euo pipefail
cd "$(dirname "$0")/.."
sh tools/install-deps.sh valgrind libbenchmark-dev libxdamage-dev strace chromium
exec bash bench/run.sh --assert count,web
