#!/usr/bin/env bash
# Finds circles among compiled files: object files that call into each
# other, directly or round a loop, as their symbols show.
#
#   bash tools/circles.sh OBJECT...
#
# An argument may hold several objects apart by ";", as CMake lists them.
#
# An object file A leans on B when A leaves undefined a symbol that B
# defines (strong symbols only: inline functions and templates are defined
# weakly in every file that uses them, and tie no one to anyone). Prints
# every circle with the symbols that close it and exits 1; prints nothing
# and exits 0 when there is none. NM names the nm to read them with (llvm-nm
# for the web build's WebAssembly objects).
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: bash tools/circles.sh OBJECT..." >&2; exit 2; }
nm=${NM:-nm}
command -v "$nm" >/dev/null || { echo "circles.sh: $nm is missing (binutils)" >&2; exit 2; }

IFS=';' read -r -a objects <<<"$(IFS=';'; echo "$*")"
for object in "${objects[@]}"; do
  [ -n "$object" ] || continue
  [ -f "$object" ] || { echo "circles.sh: no such object file: $object" >&2; exit 2; }
  # "U symbol" for what it needs, "D symbol" for what it defines strongly.
  "$nm" --extern-only --format=posix "$object" |
    awk -v file="$object" '$2 == "U" { print file, "U", $1 } $2 ~ /^[TDBRC]$/ { print file, "D", $1 }'
done | awk '
  $2 == "D" { owner[$3] = $1; next }
  { need[++n] = $1 SUBSEP $3 }
  END {
    for (i = 1; i <= n; i++) {
      split(need[i], p, SUBSEP)
      from = p[1]; sym = p[2]; to = owner[sym]
      if (to == "" || to == from) continue
      if (!((from, to) in edge)) { edge[from, to] = sym; out[from] = out[from] " " to; files[from]; files[to] }
    }
    # Tarjan: every strongly connected set of more than one file is a circle.
    found = 0
    for (f in files) if (!(f in index_of)) visit(f)
    exit found ? 1 : 0
  }
  function visit(v,   ws, k, w, members, size) {
    index_of[v] = low[v] = ++counter
    stack[++top] = v; on_stack[v] = 1
    split(out[v], ws, " ")
    for (k in ws) {
      w = ws[k]
      if (!(w in index_of)) { visit(w); if (low[w] < low[v]) low[v] = low[w] }
      else if (on_stack[w] && index_of[w] < low[v]) low[v] = index_of[w]
    }
    if (low[v] != index_of[v]) return
    size = 0; members = ""
    do { w = stack[top--]; on_stack[w] = 0; member[++size] = w; members = members "\n  " w } while (w != v)
    if (size < 2) return
    found = 1
    print "circle of " size " files:" members
    for (a = 1; a <= size; a++) for (b = 1; b <= size; b++)
      if ((member[a], member[b]) in edge) print "  " member[a] " -> " member[b] ": " edge[member[a], member[b]]
  }
' | { command -v c++filt >/dev/null && c++filt || cat; }
