#!/usr/bin/env bash
# Checks of what installing and packaging give, against the built tree:
#   install_check.sh CASE SOURCE_DIR BUILD_DIR VERSION
# CASE is one of:
#   manual      the manual page renders without warnings, is dated and
#               versioned as the release, and says what --help says
#   layout      cmake --install and make install (PREFIX, DESTDIR) put the
#               program, the compressed page and the documents in place
#   unwritable  an install beneath a regular file fails with CMake's
#               message and a non-zero code, and makes nothing
#   package     the Debian package: its name, fields, dependencies and files
#   completions the shells' completions parse, offer the options and the
#               views, and name every long option and view that --help names
set -euo pipefail
case_name=$1 source=$2 build=$3 version=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
export LC_ALL=C.UTF-8 MANWIDTH=80

# The files of an installation below PREFIX, with their modes, sorted. zsh
# looks in vendor-completions below /usr, as Debian has it, and in
# site-functions elsewhere.
expected_files() {
  local prefix=$1 solid zsh=site-functions
  case $prefix in /usr | ./usr) zsh=vendor-completions ;; esac
  {
    printf '%s\n' \
      "755 $prefix/bin/projections" \
      "644 $prefix/share/applications/projections.desktop" \
      "644 $prefix/share/bash-completion/completions/projections" \
      "644 $prefix/share/doc/projections/README.md" \
      "644 $prefix/share/doc/projections/changelog.gz" \
      "644 $prefix/share/doc/projections/copyright" \
      "644 $prefix/share/fish/vendor_completions.d/projections.fish" \
      "644 $prefix/share/icons/hicolor/scalable/apps/projections.svg" \
      "644 $prefix/share/man/man1/projections.1.gz" \
      "644 $prefix/share/zsh/$zsh/_projections"
    # The bundled solids, for users to copy.
    for solid in "$source"/solids/shelf/*.off; do
      echo "644 $prefix/share/projections/solids/${solid##*/}"
    done
  } | sort
}

# A gzip file as Debian wants it: no file name, no time stamp, the
# strongest compression (RFC 1952: FLG, MTIME and XFL in bytes 3 to 8).
check_gzip_header() {
  local header
  header=$(od -An -tu1 -N9 "$1" | xargs)
  [ "$header" = "31 139 8 0 0 0 0 0 2" ] || fail "$1: gzip header '$header', not '31 139 8 0 0 0 0 0 2'"
}

# The options and their values as the first column of --help writes them
# ("-o, --output FILE"), one a line.
help_options() {
  sed -n 's/^  \(-[^ ].*[^ ]\)  .*/\1/p; s/^  \(-[^ ]*\)$/\1/p' "$1" | sed 's/ *$//'
}

# The headings of the entries in one section of the page: in its roff,
# the lines that an indented block follows, without their font changes.
page_headings() {
  awk -v section=".SH \"$2\"" -v plain=".SH $2" '
    /^\.SH/ { on = ($0 == section || $0 == plain) }
    on && $0 == ".RS 4" && previous !~ /^\./ { print previous }
    { previous = $0 }' "$1" | sed 's/\\f[BIR]//g; s/\\&//g; s/\\-/-/g'
}

# The option names in some lines of text, one a line, sorted.
option_names() {
  grep -oE '(^|[ ,(])--?[A-Za-z][A-Za-z-]*' | sed 's/^[ ,(]//' | sort -u
}

check_manual() {
  local page=$build/projections.1 errors
  [ -f "$page" ] || fail "no manual page at $page"
  errors=$(man --warnings -l "$page" 2>&1 >"$tmp/page.txt") || fail "man -l failed: $errors"
  [ -z "$errors" ] || fail "man --warnings -l says: $errors"
  errors=$(man --warnings -l "$page.gz" 2>&1 >"$tmp/page-gz.txt") || fail "man -l of the compressed page failed"
  [ -z "$errors" ] || fail "man --warnings -l of the compressed page says: $errors"
  cmp -s "$tmp/page.txt" "$tmp/page-gz.txt" || fail "the compressed page renders differently"
  gzip -dc "$page.gz" | cmp -s - "$page" || fail "the compressed page is not the page"
  check_gzip_header "$page.gz"

  # Dated as the newest changelog entry, versioned as the project.
  local stamp day
  stamp=$(sed -n 's/^ -- .*>  //p' "$source/packaging/changelog" | head -n 1)
  day=$(date -u -d "$stamp" +%F)
  grep -qxF ".TH \"projections\" \"1\" \"$day\" \"projections $version\"" "$page" ||
    fail "the page's title line is not dated $day and versioned $version: $(grep '^\.TH' "$page")"

  for section in NAME SYNOPSIS DESCRIPTION OPTIONS EXPLORING DISPLAYS FILES ENVIRONMENT "EXIT STATUS" EXAMPLES BUGS; do
    grep -qx "$section" "$tmp/page.txt" || fail "the page has no section $section"
  done
  grep -qx '       -o, --output FILE' "$tmp/page.txt" || fail "the page does not describe --output"

  # --help and the page say the same: each option of --help heads an entry
  # of OPTIONS with the same value, the page has no option that --help
  # lacks, and the exit codes are the same.
  "$build/projections" --help >"$tmp/help.txt" || fail "--help did not end with 0"
  page_headings "$page" OPTIONS >"$tmp/headings.txt"
  local entry
  while IFS= read -r entry; do
    grep -q -- "^${entry}\(,\|$\)" "$tmp/headings.txt" || fail "--help's '$entry' heads no entry of the page's OPTIONS"
  done < <(help_options "$tmp/help.txt")
  help_options "$tmp/help.txt" >"$tmp/help-options.txt"
  [ "$(wc -l <"$tmp/help-options.txt")" -ge 9 ] || fail "too few options read from --help: $(cat "$tmp/help-options.txt")"
  option_names <"$tmp/help.txt" >"$tmp/help-names.txt"
  option_names <"$tmp/headings.txt" >"$tmp/page-names.txt"
  diff "$tmp/help-names.txt" "$tmp/page-names.txt" >&2 || fail "--help and the page's OPTIONS name different options"
  # Each key of the page's EXPLORING is one that --help names.
  local key
  while IFS= read -r key; do
    grep -qw -- "$key" "$tmp/help.txt" || fail "the page's key '$key' is not in --help"
  done < <(page_headings "$page" EXPLORING | sed 's/, /\n/g')
  [ "$(page_headings "$page" EXPLORING | wc -l)" -ge 5 ] || fail "too few keys in the page's EXPLORING"
  # Where to report bugs: the page's BUGS says what the last line of --help
  # says, the address the build was given.
  local bugs
  bugs=$(awk '/^BUGS$/ { on = 1; next } /^[A-Z]/ { on = 0 } on && NF' "$tmp/page.txt" | sed 's/^ *//')
  [ "$bugs" = "$(tail -n 1 "$tmp/help.txt")" ] || fail "the page's BUGS says '$bugs', --help '$(tail -n 1 "$tmp/help.txt")'"
  [[ $bugs == "Report bugs to: <"*">" ]] || fail "the page's BUGS names no address: $bugs"
  sed -n '/^Exit status/,/^$/p' "$tmp/help.txt" | grep -oE '\b[0-9]+\b' | sort -n >"$tmp/help-codes.txt"
  page_headings "$page" "EXIT STATUS" | sort -n >"$tmp/page-codes.txt"
  diff "$tmp/help-codes.txt" "$tmp/page-codes.txt" >&2 || fail "--help and the page's EXIT STATUS give different codes"
}

# The files below ROOT with their modes, as expected_files writes them.
installed_files() {
  (cd "$1" && find . -type f -printf '%m %p\n' | sed 's| \./| /|' | sort)
}

check_installation() {
  local root=$1 prefix=$2
  diff <(expected_files "$prefix") <(installed_files "$root") >&2 || fail "the files installed below $root"
  cmp -s "$root$prefix/share/doc/projections/README.md" "$source/README.md" || fail "README.md is not the project's"
  local solid
  for solid in "$source"/solids/shelf/*.off; do
    cmp -s "$root$prefix/share/projections/solids/${solid##*/}" "$solid" || fail "${solid##*/} is not the project's"
  done
  gzip -dc "$root$prefix/share/man/man1/projections.1.gz" | cmp -s - "$build/projections.1" ||
    fail "the installed page is not the built one"
  gzip -dc "$root$prefix/share/doc/projections/changelog.gz" | cmp -s - "$source/packaging/changelog" ||
    fail "the installed changelog is not packaging/changelog"
  check_gzip_header "$root$prefix/share/man/man1/projections.1.gz"
  check_gzip_header "$root$prefix/share/doc/projections/changelog.gz"
  check_copyright "$root$prefix/share/doc/projections/copyright"
  [ "$("$root$prefix/bin/projections" --version)" = "projections $version" ] || fail "the installed program's version"
  check_stripped "$root$prefix/bin/projections"
  check_desktop "$root$prefix"
}

# No symbols and no debug information: the installed program is stripped,
# the build's own copy is not.
check_stripped() {
  # Read whole before grep looks: grep -q stops reading at its match, and
  # under pipefail the writer it leaves behind would fail the pipe.
  local sections
  sections=$(readelf -SW "$1")
  grep -qE '\.(symtab|debug_[a-z]+|comment) ' <<<"$sections" && fail "$1 is not stripped"
  sections=$(readelf -SW "$build/projections")
  grep -qE '\.debug_info ' <<<"$sections" || fail "the build's program has no debug information to strip"
  return 0
}

# The desktop entry, valid to desktop-file-validate, starts the program in
# a terminal; the icon it names is the build's SVG, a square that
# rsvg-convert draws.
check_desktop() {
  local prefix=$1 entry=$1/share/applications/projections.desktop icon=$1/share/icons/hicolor/scalable/apps/projections.svg
  local errors
  errors=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate $entry: $errors"
  [ -z "$errors" ] || fail "desktop-file-validate $entry says: $errors"
  grep -qx 'Exec=projections' "$entry" || fail "$entry does not start projections"
  grep -qx 'Terminal=true' "$entry" || fail "$entry does not ask for a terminal"
  grep -qx 'Icon=projections' "$entry" || fail "$entry does not name the icon"
  cmp -s "$icon" "$build/projections.svg" || fail "$icon is not the build's icon"
  local size
  for size in "" 16 48 256; do
    rsvg-convert ${size:+-w $size -h $size} "$icon" -o "$tmp/icon.png" || fail "rsvg-convert cannot draw $icon"
    # The PNG's width and height, 32-bit big-endian in its IHDR chunk.
    read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$tmp/icon.png")
    [ "$w" = "$h" ] && [ -z "$size" -o "$w" = "$size" ] || fail "$icon drawn ${size:-at its size} is $w x $h"
  done
}

# The copyright file carries LICENSE's holder and its whole text.
check_copyright() {
  local file=$1
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$file" ||
    fail "$file is not in the machine-readable format"
  grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$source/LICENSE")" "$file" || fail "$file names another holder"
  grep -qx 'License: Expat' "$file" || fail "$file does not name the licence"
  # The licence text: after the copyright line of LICENSE; in the file,
  # after "License:", each line indented by one blank, "." for an empty one.
  sed '1,/^Copyright (c)/d' "$source/LICENSE" | sed '/./,$!d' >"$tmp/terms"
  sed '1,/^License: Expat$/d' "$file" | sed 's/^ //; s/^\.$//' >"$tmp/terms-in-file"
  cmp -s "$tmp/terms" "$tmp/terms-in-file" || fail "$file does not carry LICENSE's text"
}

check_layout() {
  DESTDIR=$tmp/stage cmake --install "$build" --prefix /usr >"$tmp/log" 2>&1 || fail "cmake --install: $(cat "$tmp/log")"
  check_installation "$tmp/stage" /usr
  # make install takes PREFIX and DESTDIR; the build itself is done.
  make -s -C "$source" -o build install BUILD="$build" PREFIX=/opt/projections DESTDIR="$tmp/made" >"$tmp/log" 2>&1 ||
    fail "make install: $(cat "$tmp/log")"
  check_installation "$tmp/made" /opt/projections
  # Without DESTDIR the prefix is the whole path.
  make -s -C "$source" -o build install BUILD="$build" PREFIX="$tmp/direct" >"$tmp/log" 2>&1 ||
    fail "make install: $(cat "$tmp/log")"
  check_installation "$tmp/direct" ""
}

check_unwritable() {
  echo "a file, not a folder" >"$tmp/plain"
  local code=0
  cmake --install "$build" --prefix "$tmp/plain/usr" >"$tmp/log" 2>&1 || code=$?
  [ "$code" -ne 0 ] || fail "cmake --install beneath a regular file ended with 0"
  grep -q "CMake Error" "$tmp/log" || fail "cmake --install gave no CMake error: $(cat "$tmp/log")"
  grep -q "cannot create directory: $tmp/plain/usr" "$tmp/log" || fail "cmake --install did not say where: $(cat "$tmp/log")"
  code=0
  make -s -C "$source" -o build install BUILD="$build" PREFIX="$tmp/plain/usr" >"$tmp/log" 2>&1 || code=$?
  [ "$code" -ne 0 ] || fail "make install beneath a regular file ended with 0"
  grep -q "cannot create directory: $tmp/plain/usr" "$tmp/log" || fail "make install did not pass CMake's message on: $(cat "$tmp/log")"
  [ "$(cat "$tmp/plain")" = "a file, not a folder" ] || fail "the regular file was changed"
  [ "$(find "$tmp" -mindepth 1 | sort | xargs)" = "$tmp/log $tmp/plain" ] || fail "something was made: $(find "$tmp")"
}

# The Debian package that holds PATH, as dpkg knows it: by the path itself,
# or by the file it leads to, with or without the merged /usr.
owning_package() {
  local path=$1 real candidate
  real=$(readlink -f "$1")
  for candidate in "$path" "$real" "${path#/usr}" "${real#/usr}"; do
    dpkg -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1 | grep . && return 0
  done
  fail "no package holds $path"
}

check_package() {
  local arch deb
  arch=$(dpkg --print-architecture)
  (cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/log" 2>&1) ||
    fail "cpack: $(cat "$tmp/log")"
  deb=$tmp/out/projections_${version}_${arch}.deb
  [ -f "$deb" ] || fail "no $deb: $(ls "$tmp/out")"

  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = projections ] || fail "Package: $(field Package)"
  [ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
  [ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
  [ "$(field Maintainer)" = "The projections developers <maintainers@projections.invalid>" ] ||
    fail "Maintainer: $(field Maintainer)"
  [ "$(field Section)" = education ] || fail "Section: $(field Section)"
  [ "$(field Priority)" = optional ] || fail "Priority: $(field Priority)"
  [ "$(field Description | wc -l)" -gt 3 ] || fail "no extended description: $(field Description)"
  # The changelog's newest entry is this version.
  [ "$(dpkg-parsechangelog -l "$source/packaging/changelog" -S Version)" = "$version" ] ||
    fail "packaging/changelog's newest entry is not $version"

  # Every library the program needs, found independently (the package that
  # holds each NEEDED object), is a dependency, and the C library's has the
  # lowest version that the symbols in use call for, as only dpkg-shlibdeps
  # works it out.
  local depends library path owner
  depends=$(field Depends)
  # (ldd names the dynamic loader by its path alone: the C++ runtime linked
  # into the program calls it directly.)
  for library in $(readelf -dW "$build/projections" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(ldd "$build/projections" | awk -v lib="$library" '$1 == lib && $2 == "=>" { print $3 }
                                                              $1 ~ /^\// && substr($1, length($1) - length(lib)) == "/" lib { print $1 }')
    [ -n "$path" ] || fail "$library is not found on this machine"
    owner=$(owning_package "$path")
    [[ ", $depends," == *", $owner,"* || ", $depends," == *", $owner ("* ]] ||
      fail "$library ($owner) is not in Depends: $depends"
  done
  [[ ", $depends," == *", libc6 (>= "* ]] || fail "no lowest version of libc6 in Depends: $depends"

  # A library that the program opens itself is not NEEDED: it is one that
  # the dynamic loader opens for the program while it writes a PNG, or one
  # that the program names in its text. Its package is recommended, and
  # nothing else is.
  local needed multiarch recommends wanted="" opened
  needed=$(readelf -dW "$build/projections" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
  LD_DEBUG=files "$build/projections" --view isometric -o "$tmp/loaded.png" </dev/null 2>"$tmp/loader.log" ||
    fail "writing a PNG: $(grep -v 'file=\|link map\|calling\|^ *[0-9]*:[[:space:]]*$' "$tmp/loader.log" | head -n 5)"
  opened=$(sed -n 's/.*file=\([^ ]*\) \[0\];  dynamically loaded by .*/\1/p' "$tmp/loader.log")
  # A name may follow other bytes that happen to be printable, so that
  # strings shows them in front of it.
  for library in $( (echo "$opened"; strings -a "$build/projections" |
      grep -oE 'lib[A-Za-z0-9_+-]+(\.[A-Za-z0-9_+-]+)*\.so(\.[0-9]+)+$') | grep . | sort -u); do
    grep -qxF "$library" <<<"$needed" && continue
    path=/usr/lib/$multiarch/$library
    [ -e "$path" ] || fail "$library, which the program opens, is not found on this machine"
    wanted="$wanted $(owning_package "$path")"
  done
  recommends=$(field Recommends | tr -d ' ' | tr ',' ' ')
  [ "$(printf '%s\n' $wanted | sort -u | xargs)" = "$(printf '%s\n' $recommends | sed 's/(.*//' | sort -u | xargs)" ] ||
    fail "Recommends is '$(field Recommends)', the libraries that the program opens are in:$wanted"

  # The files, owned by root, with Debian's modes; the program stripped.
  dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $2, $6 }' | sort >"$tmp/listing"
  diff <(expected_files ./usr | sed 's/^[0-9]* \(.*\)/root\/root \1/' | sort) <(awk '{ print $1, $2 }' "$tmp/listing") >&2 ||
    fail "the package's files"
  dpkg-deb -c "$deb" | awk '$2 != "root/root"' | grep . && fail "files not owned by root"
  dpkg-deb -x "$deb" "$tmp/root"
  diff <(expected_files /usr) <(installed_files "$tmp/root") >&2 || fail "the package's modes"
  readelf -SW "$tmp/root/usr/bin/projections" | grep -qE '\.(symtab|debug_info|comment) ' &&
    fail "the packaged program is not stripped"
  gzip -dc "$tmp/root/usr/share/man/man1/projections.1.gz" | cmp -s - "$build/projections.1" ||
    fail "the packaged page is not the built one"
  check_copyright "$tmp/root/usr/share/doc/projections/copyright"
  [ "$("$tmp/root/usr/bin/projections" --version)" = "projections $version" ] ||
    fail "the packaged program does not report the package's version"
}

# The long options that --help names, one a line (--help, --view, ...).
help_long_options() {
  "$build/projections" --help | grep -oE '(^|[ ,(])--[a-z][a-z-]*' | sed 's/^[ ,(]//' | sort -u
}

# The names that OPTION takes, as the program lists them when it is given
# another ("invalid view 'x': isometric, cavalier, cabinet, central, or 1
# to 4"), one a line; numbers left out.
option_values() {
  "$build/projections" "$1" '?' 2>&1 | sed -n "1s/^projections: invalid [^']*'?': //p" | tr ',' ' ' | tr ' ' '\n' |
    grep -E '^[a-z][a-z0-9]*$' | grep -vxE 'or|to' || true
}

check_completions() {
  local bash_file=$source/packaging/completions/projections.bash zsh_file=$source/packaging/completions/_projections
  local fish_file=$source/packaging/completions/projections.fish option value
  bash -n "$bash_file" || fail "bash -n $bash_file"
  head -n 1 "$zsh_file" | grep -qx '#compdef projections' || fail "$zsh_file does not begin with #compdef projections"
  if command -v zsh >/dev/null; then zsh -n "$zsh_file" || fail "zsh -n $zsh_file"; else echo "no zsh here: $zsh_file not parsed"; fi
  if command -v fish >/dev/null; then fish -n "$fish_file" || fail "fish -n $fish_file"; else echo "no fish here: $fish_file not parsed"; fi

  # Every long option of --help, and every view, display, format, mode of
  # hidden edges and up axis that the program takes, is in each file: an option or
  # a name added to the program and not to the completions fails here.
  [ "$(help_long_options | wc -l)" -ge 10 ] || fail "too few long options read from --help: $(help_long_options | xargs)"
  local views displays
  views=$(option_values --view)
  displays=$(option_values --display)
  grep -qx isometric <<<"$views" || fail "the views read from the program: $(xargs <<<"$views")"
  grep -qx terminal <<<"$displays" || fail "the displays read from the program: $(xargs <<<"$displays")"
  while IFS= read -r option; do
    grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" "$bash_file" || fail "$bash_file does not complete $option"
    grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" "$zsh_file" || fail "$zsh_file does not complete $option"
    grep -qE -- "-l ${option#--}( |$)" "$fish_file" || fail "$fish_file does not complete $option"
  done < <(help_long_options)
  local file context lines
  for option in --view --display --format --hidden --up; do
    for value in $(option_values "$option"); do
      for file in "$bash_file" "$zsh_file" "$fish_file"; do
        # On the option's line; in bash, on the line after its case.
        context=0
        [ "$file" = "$bash_file" ] && context=1
        lines=$(grep -A$context -E -- "(^|[^a-z-])(${option#--}|$option)[^a-z-]" "$file" || true)
        grep -qw -- "$value" <<<"$lines" || fail "$file does not offer $value after $option"
      done
    done
  done

  # The solids that come with the program, by the names --solid takes.
  local solids
  solids=$("$build/projections" --list-solids | cut -d ' ' -f 1)
  grep -qx cube <<<"$solids" || fail "the solids listed by the program: $(xargs <<<"$solids")"
  for value in $solids; do
    for file in "$bash_file" "$zsh_file" "$fish_file"; do
      grep -qw -- "$value" "$file" || fail "$file does not offer the solid $value"
    done
  done

  # bash offers them as it completes a line: the options after -, the
  # views after --view, also behind an =.
  completed() {
    bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _projections; printf "%s\n" "${COMPREPLY[@]}"' \
      bash "$bash_file" "$@" | sort | xargs
  }
  [ "$(completed projections --vi)" = "--view" ] || fail "bash completes --vi to '$(completed projections --vi)'"
  [ "$(completed projections --view '')" = "1 2 3 4 5 cabinet cavalier central dimetric isometric" ] ||
    fail "bash completes --view to '$(completed projections --view '')'"
  [ "$(completed projections --view = ca)" = "cabinet cavalier" ] ||
    fail "bash completes --view=ca to '$(completed projections --view = ca)'"
  [ "$(completed projections --display '')" = "sdl terminal window x11" ] ||
    fail "bash completes --display to '$(completed projections --display '')'"
  [ "$(completed projections --solid tr)" = "triangular-prism truncated-pyramid" ] ||
    fail "bash completes --solid tr to '$(completed projections --solid tr)'"
  # fish, where it is here, the same.
  if command -v fish >/dev/null; then
    [ "$(fish -c "source $fish_file; complete -C 'projections --view '" | cut -f1 | sort | xargs)" = \
      "1 2 3 4 5 cabinet cavalier central dimetric isometric" ] || fail "fish does not complete the views"
  fi
}

case $case_name in
  completions) check_completions ;;
  manual) check_manual ;;
  layout) check_layout ;;
  unwritable) check_unwritable ;;
  package) check_package ;;
  *) fail "unknown case $case_name" ;;
esac
echo "ok: $case_name"
