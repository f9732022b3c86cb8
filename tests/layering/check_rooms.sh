#!/bin/sh
# Fails when a room's library calls into a room it may not use.
#
# Usage: check_rooms.sh NM ROOM ARCHIVE USES [ROOM ARCHIVE USES]...
#   ROOM     the room's name, as USES lists name it
#   ARCHIVE  its static library
#   USES     the rooms it may call into, separated by commas ("" for none)
#
# Each symbol a room's archive leaves undefined and another room's archive
# defines (strongly: an inline function or a template, defined weakly in every
# archive that uses it, is nobody's) must belong to a room in USES. The link
# line says the same, but only for what the linker needs; this reads every
# object of the archive, also the ones no program links in today.
set -eu

if [ "$#" -lt 4 ] || [ $(( ($# - 1) % 3 )) -ne 0 ]; then
  echo "usage: $0 NM ROOM ARCHIVE USES [ROOM ARCHIVE USES]..." >&2
  exit 2
fi
nm_program=$1
shift

listing=$(mktemp)
report=$(mktemp)
trap 'rm -f "$listing" "$report"' EXIT
uses=""
while [ "$#" -gt 0 ]; do
  room=$1 archive=$2
  uses="$uses $room=$3"
  if [ ! -f "$archive" ]; then
    echo "check_rooms: $room: no library at $archive" >&2
    exit 2
  fi
  # POSIX format: name, type, then value and size; archive members are
  # announced on lines of their own, which the type column tells apart.
  "$nm_program" -P -g "$archive" >"$listing.part" || {
    echo "check_rooms: $room: $nm_program failed on $archive" >&2
    rm -f "$listing.part"
    exit 2
  }
  awk -v room="$room" 'NF >= 2 && $2 ~ /^[A-Za-z]$/ { print room, $2, $1 }' \
    "$listing.part" >>"$listing"
  rm -f "$listing.part"
  shift 3
done

status=0
awk -v uses="$uses" '
  BEGIN {
    rooms = split(uses, entries, " ")
    for (i = 1; i <= rooms; i++) {
      split(entries[i], pair, "=")
      order[i] = pair[1]
      allowed_count = split(pair[2], allowed_rooms, ",")
      for (j = 1; j <= allowed_count; j++) allowed[pair[1], allowed_rooms[j]] = 1
    }
  }
  {
    room = $1; type = $2; symbol = $3
    if (type == "U") {
      undefined[room, symbol] = 1
    } else if (type != "w" && type != "v") {
      defined_here[room, symbol] = 1
      count[room]++
      # Weak and unique definitions (W, V, u) are copies every user makes;
      # the rest is the one definition of the symbol.
      if (type != "W" && type != "V" && type != "u") owner[symbol] = room
    }
  }
  END {
    failed = 0
    for (i = 1; i <= rooms; i++) {
      if (count[order[i]] == 0) {
        printf "check_rooms: %s defines nothing: not a library of the program\n", order[i]
        failed = 1
      }
    }
    for (key in undefined) {
      split(key, part, SUBSEP)
      room = part[1]; symbol = part[2]
      if ((room, symbol) in defined_here || !(symbol in owner)) continue
      home = owner[symbol]
      if (home == room || (room, home) in allowed) continue
      printf "check_rooms: %s calls into %s, which it may not use: %s\n", room, home, symbol
      failed = 1
    }
    if (!failed) printf "check_rooms: %d rooms, every call between them goes the allowed way\n", rooms
    exit failed
  }' "$listing" >"$report" || status=$?
# The linkage names, in the language's own spelling where c++filt is there.
if command -v c++filt >/dev/null 2>&1; then c++filt <"$report"; else cat "$report"; fi
exit "$status"
