#!/usr/bin/env bash
# The benchmark step of continuous integration: builds the benchmarks and
# fails when a picture's instruction count misses its budget. Instruction
# counts repeat exactly from run to run; the timing and memory figures of a
# shared machine do not, so they are measured and printed but not asserted.
set -euo pipefail
cd "$(dirname "$0")/.."
sh tools/install-deps.sh valgrind libbenchmark-dev libxdamage-dev strace
exec bash bench/run.sh --assert count
