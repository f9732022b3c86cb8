#!/bin/sh
# Fails when two units of a source tree include each other, directly or
# through others.
#
# Usage: check_include_cycles.sh ROOT
#   ROOT  the folder the #include "..." names are relative to (src)
#
# A unit is a header and the source of its name beside it (x.h and x.cpp):
# what one of them includes, the unit includes. A file included by a name
# that is no file under ROOT is not part of the tree and is passed over.
# Every cycle is named by a chain of units that closes it, found by a walk in
# name order.
set -eu
# One name order on every machine.
LC_ALL=C
export LC_ALL

if [ "$#" -ne 1 ] || [ ! -d "$1" ]; then
  echo "usage: $0 ROOT" >&2
  exit 2
fi
root=$1

edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
# "unit included-unit" for every quoted include of every file, in name order.
(cd "$root" && find . -type f \( -name '*.h' -o -name '*.cpp' \) | sed 's|^\./||' | sort) |
  while IFS= read -r file; do
    unit=${file%.*}
    # Every unit is named, so that one without includes still counts.
    echo "$unit"
    awk '/^[ \t]*#[ \t]*include[ \t]*"/ {
           name = $0
           sub(/^[^"]*"/, "", name)
           sub(/".*$/, "", name)
           print name
         }' "$root/$file" |
      while IFS= read -r included; do
        if [ -f "$root/$included" ]; then echo "$unit ${included%.*}"; fi
      done
  done >"$edges"

awk '
  # Depth-first, in name order: a unit met again while it is still on the
  # path closes a cycle, the part of the path from it onward.
  function visit(unit,    count, i, next_unit, j, chain) {
    state[unit] = "on path"
    path[++depth] = unit
    count = split(targets[unit], next_units, " ")
    for (i = 1; i <= count; i++) {
      next_unit = next_units[i]
      if (state[next_unit] == "on path") {
        chain = ""
        for (j = 1; j <= depth; j++) {
          if (chain != "" || path[j] == next_unit) chain = chain path[j] " -> "
        }
        printf "check_include_cycles: units include each other: %s%s\n", chain, next_unit
        cycles++
      } else if (state[next_unit] == "") {
        visit(next_unit)
        # The visit below reused the array: take the list of this unit again.
        count = split(targets[unit], next_units, " ")
      }
    }
    depth--
    state[unit] = "done"
  }
  NF == 1 { if (!($1 in known)) { known[$1] = 1; order[++units] = $1 } }
  NF == 2 && $1 != $2 && !(($1, $2) in edge) {
    edge[$1, $2] = 1
    targets[$1] = targets[$1] " " $2
  }
  END {
    cycles = 0
    depth = 0
    for (u = 1; u <= units; u++) {
      if (state[order[u]] == "") visit(order[u])
    }
    if (units == 0) {
      print "check_include_cycles: no sources under the root"
      exit 2
    }
    if (cycles == 0) printf "check_include_cycles: %d units, no two include each other\n", units
    exit cycles > 0
  }' "$edges"
