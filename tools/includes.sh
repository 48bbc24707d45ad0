#!/usr/bin/env bash
# Checks that the sources of a folder include, of the project's own headers,
# only those of the folders it may use.
#
#   bash tools/includes.sh SOURCE_ROOT FOLDER ALLOWED...
#
# FOLDER and each ALLOWED are paths below SOURCE_ROOT (faces, platform/heap);
# a folder may always include its own headers. Headers in angle brackets are
# the system's and not checked. Prints every include that breaks the rule
# with its file and line and exits 1; prints nothing and exits 0 otherwise.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: bash tools/includes.sh SOURCE_ROOT FOLDER ALLOWED..." >&2; exit 2; }
root=$1 folder=$2
shift 2
[ -d "$root/$folder" ] || { echo "includes.sh: no such folder: $root/$folder" >&2; exit 2; }
status=0
while IFS= read -r hit; do
  file=${hit%%:*} rest=${hit#*:} line=${rest%%:*}
  header=$(sed -E 's/^[^"]*"([^"]*)".*/\1/' <<<"${rest#*:}")
  ok=0
  for allowed in "$folder" "$@"; do
    case $header in "$allowed"/*) ok=1 ;; esac
  done
  if [ $ok = 0 ]; then
    echo "${file#"$root"/}:$line: includes $header, outside what $folder may use" >&2
    status=1
  fi
done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$root/$folder"/*.h "$root/$folder"/*.cpp || true)
exit $status
