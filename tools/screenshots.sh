#!/usr/bin/env bash
# Makes the README's pictures: runs the built program in a window on an
# Xvfb of its own, once for the isometric view and once for a central
# projection, and writes what the window shows to docs/isometric.png and
# docs/central.png. Builds nothing; run `make` first.
#
#   tools/screenshots.sh [PROGRAM]      PROGRAM defaults to build/projections
#
# Needs Xvfb, xdotool and ImageMagick (tools/install-deps.sh installs them).
# The same program gives the same files, byte for byte.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$root/build/projections}" 2>/dev/null || true)
if [ -z "$program" ] || [ ! -x "$program" ]; then
  echo "screenshots: no program at ${1:-build/projections}; build it first with make" >&2
  exit 1
fi
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing; run tools/install-deps.sh" >&2; exit 1; }
done

work=$(mktemp -d)
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# 96 dpi, so that the window shows one picture pixel per screen pixel.
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1024x768x24 -dpi 96 3>"$work/display" 2>/dev/null &
server=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "screenshots: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

# shoot NAME ANSWERS: the window for the menu answers ANSWERS, as docs/NAME.png.
shoot() {
  local name=$1 answers=$2 window pid
  # Input that ends after the answers leaves the window waiting for its key.
  printf '%b' "$answers" | "$program" >/dev/null 2>&1 &
  pid=$!
  window=$(timeout 10 xdotool search --sync --onlyvisible --name '^projections$' | head -n1) || true
  if [ -z "$window" ]; then
    kill "$pid" 2>/dev/null || true
    echo "screenshots: no window appeared for $name" >&2
    exit 1
  fi
  # The picture follows the window within a frame; give it a moment.
  sleep 0.5
  import -window "$window" "$work/$name.ppm"
  xdotool windowfocus --sync "$window" key space
  wait "$pid" || { echo "screenshots: the program failed for $name" >&2; exit 1; }
  # Two colours, and no time stamps, so that a rerun changes nothing.
  convert "$work/$name.ppm" -strip -type bilevel -define png:exclude-chunks=date,time "$root/docs/$name.png"
  echo "wrote docs/$name.png"
}

mkdir -p "$root/docs"
shoot isometric '1\n'
# A centre near the solid, above and to its right: the edges converge plainly.
shoot central '4\n150 150 120\n'
