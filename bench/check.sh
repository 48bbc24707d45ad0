#!/usr/bin/env bash
# The benchmark step of continuous integration: builds the benchmarks and
# fails when a figure that repeats from run to run misses its budget: the
# instruction counts, the peak sizes as ratios to the floors measured in the
# same run (their medians move by less than the margin to the budget; see
# docs/performance.md), the shared objects mapped on each path, the bytes
# that the X11 window sends to the X server, Enter to the window's picture
# and an arrow key to its picture while exploring as ratios to the fair
# floor's measured beside them (medians of interleaved runs), the web
# page's budgets of size and of start-up against its floor page (a ratio to
# a page measured beside it in the same run), and the picture files' peaks
# and the PNG's size against their floors. The other times and the CPU of the waits are measured and
# printed but not asserted.
set -euo pipefail
cd "$(dirname "$0")/.."
sh tools/install-deps.sh valgrind libbenchmark-dev libxdamage-dev strace chromium optipng
exec bash bench/run.sh --assert count,memory,objects,bytes,ratio,web,size
