#!/usr/bin/env bash
# Makes the Debian package from the build in build/ (make package), checks it
# with lintian, installs it with apt-get as a user would, runs the installed
# program, and removes it again. A trap removes it also when a step fails,
# so that nothing of it stays half-installed. Needs root or sudo.
#
#   bash tools/package.sh        BUILD=dir for another build folder
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
apt_get() { $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -qq "$@"; }
step() { echo "== package: $*"; }

sh tools/install-deps.sh lintian
make --no-print-directory package BUILD="$build"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$build/projections_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "package: no $deb" >&2; exit 1; }

step "lintian $deb"
# Errors and warnings fail; the informational tags are shown. Those that
# remain: the fortify and bind-now hardening notes (the build uses its own
# flags, not dpkg-buildflags), "Memery", the program's own message, and
# "defaulH", the first bytes of "(default " of --help that the compiler
# writes into an instruction.
lintian --fail-on error,warning --display-info "$deb"

# Removes the package, also a half-installed one.
remove() {
  local status
  status=$(dpkg-query -W -f='${Status}' projections 2>/dev/null || true)
  case $status in
    "" | *" not-installed") ;;
    *) apt_get purge projections >/dev/null 2>&1 || $sudo dpkg --purge --force-all projections ;;
  esac
}
work=$(mktemp -d)
trap 'remove; rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM
# apt reads a local package as its own unprivileged user.
chmod 755 "$work"
install -m 644 "$deb" "$work/"
fail() {
  echo "package: FAIL: $*" >&2
  exit 1
}

step "apt-get install ./$(basename "$deb")"
(cd "$work" && apt_get install "./$(basename "$deb")")
[ "$(command -v projections)" = /usr/bin/projections ] || fail "projections is not /usr/bin/projections"
[ "$(projections --version)" = "projections $(dpkg-deb -f "$deb" Version)" ] ||
  fail "the installed program says '$(projections --version)', the package is $(dpkg-deb -f "$deb" Version)"
[ "$(man -w projections)" = /usr/share/man/man1/projections.1.gz ] || fail "man finds '$(man -w projections)'"
warnings=$(MANWIDTH=80 man --warnings projections 2>&1 >"$work/page.txt") || fail "man projections failed: $warnings"
[ -z "$warnings" ] || fail "man --warnings projections says: $warnings"
grep -q -- '--output FILE' "$work/page.txt" || fail "the installed page does not describe --output"
desktop-file-validate /usr/share/applications/projections.desktop || fail "the installed desktop entry is not valid"
[ -f /usr/share/icons/hicolor/scalable/apps/projections.svg ] || fail "no icon in /usr/share/icons/hicolor/scalable/apps"
sections=$(readelf -SW /usr/bin/projections)
grep -qE '\.(symtab|debug_info) ' <<<"$sections" && fail "the installed program is not stripped"

step "the installed program draws"
# A PNG: its signature, then the IHDR chunk with 640 and 480 as 32-bit
# big-endian numbers.
projections --view isometric -o "$work/isometric.png" </dev/null
[ "$(od -An -tu1 -N24 "$work/isometric.png" | xargs)" = \
  "137 80 78 71 13 10 26 10 0 0 0 13 73 72 68 82 0 0 2 128 0 0 1 224" ] || fail "isometric.png is no 640 x 480 PNG"
# The dialogue from a pipe, and the picture to a file that an independent
# reader draws at its size.
printf '4\n150 150 120\n' | projections -o "$work/central.svg" >"$work/dialogue.txt"
grep -q "Enter coordinates of the centre of designing" "$work/dialogue.txt" || fail "the dialogue did not ask for the centre"
rsvg-convert "$work/central.svg" -o "$work/central.png" || fail "central.svg does not draw"
[ "$(od -An -tu1 -j16 -N8 "$work/central.png" | xargs)" = "0 0 2 128 0 0 1 224" ] || fail "central.svg is not 640 x 480"
# The dialogue from a pipe: an answer of the wrong form ends it with 106.
code=0
printf 'x\n' | projections >"$work/dialogue.txt" 2>&1 || code=$?
[ "$code" -eq 106 ] || fail "a wrong answer ended with $code, not 106"
grep -q "Runtime error 106 at" "$work/dialogue.txt" || fail "a wrong answer: $(cat "$work/dialogue.txt")"

step "apt-get purge projections"
apt_get purge projections >/dev/null
for path in /usr/bin/projections /usr/share/man/man1/projections.1.gz /usr/share/doc/projections \
  /usr/share/applications/projections.desktop /usr/share/icons/hicolor/scalable/apps/projections.svg \
  /usr/share/bash-completion/completions/projections /usr/share/zsh/vendor-completions/_projections \
  /usr/share/fish/vendor_completions.d/projections.fish; do
  [ ! -e "$path" ] || fail "$path stayed after the package's removal"
done
echo "package: $deb built, lintian clean, installed, run and removed"
