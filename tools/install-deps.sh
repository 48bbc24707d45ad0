#!/bin/sh
# Installs the Debian packages that building and testing need, and any
# further packages named as arguments, when they are missing. Quiet when
# everything is there.
#
#   sh tools/install-deps.sh                 what make and make test need
#   sh tools/install-deps.sh valgrind strace  and these as well
#
# make web adds emscripten (which brings clang, lld and binaryen), make
# web-test chromium.
set -e
# Runs side by side (the stages of CI) take turns, each checking anew.
if command -v flock >/dev/null 2>&1; then
  exec 9>"${TMPDIR:-/tmp}/projections-install-deps-$(id -u).lock"
  flock 9
fi
packages="build-essential cmake pkg-config scdoc man-db libsdl2-dev libx11-dev libxcb1-dev libpng-dev libxml2-dev libgtest-dev libgmock-dev xvfb xdotool imagemagick tmux librsvg2-bin poppler-utils $*"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# The lock is not handed on: a service that an install starts must not
# keep it.
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq 9>&-
$sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends $missing 9>&-
