#!/bin/sh
# Fails when a room derives from a class of another room that is not named as
# handed down.
#
# Usage: check_handed_down.sh NM HANDED_DOWN ROOM ARCHIVE [ROOM ARCHIVE]...
#   HANDED_DOWN  the interfaces a lower room calls through and a higher room
#                implements, as namespace::Class, separated by commas
#   ROOM         the room's name, which is also its namespace
#   ARCHIVE      its static library
#
# A call through a virtual function leaves no undefined symbol behind, so the
# symbol check of check_rooms.sh cannot see a lower room calling a higher one
# that way. What can be seen is the other end: a class of one room that
# another room's code derives from (or throws) brings that class's type
# information into the other room's library. Each such class must be named in
# HANDED_DOWN, so that every way back up is a decision written in the build;
# and each name there must still be found, so that the list does not outlive
# the design.
set -eu

if [ "$#" -lt 4 ] || [ $(( ($# - 2) % 2 )) -ne 0 ]; then
  echo "usage: $0 NM HANDED_DOWN ROOM ARCHIVE [ROOM ARCHIVE]..." >&2
  exit 2
fi
nm_program=$1 handed_down=$2
shift 2
if ! command -v c++filt >/dev/null 2>&1; then
  echo "check_handed_down: c++filt is needed to read the type names (binutils)" >&2
  exit 2
fi

listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
rooms=""
while [ "$#" -gt 0 ]; do
  room=$1 archive=$2
  rooms="$rooms $room"
  if [ ! -f "$archive" ]; then
    echo "check_handed_down: $room: no library at $archive" >&2
    exit 2
  fi
  # The type information objects the room's code names, demangled: "typeinfo
  # for ns::Class". A weak copy counts as much as a reference.
  "$nm_program" -P -g "$archive" >"$listing.part" || {
    echo "check_handed_down: $room: $nm_program failed on $archive" >&2
    rm -f "$listing.part"
    exit 2
  }
  awk 'NF >= 2 && $1 ~ /^_ZTI/ { print $1 }' "$listing.part" | sort -u | c++filt |
    awk -v room="$room" 'sub(/^typeinfo for /, "") { print room, $0 }' >>"$listing"
  rm -f "$listing.part"
  shift 2
done

awk -v rooms="$rooms" -v handed_down="$handed_down" '
  BEGIN {
    count = split(rooms, names, " ")
    for (i = 1; i <= count; i++) is_room[names[i]] = 1
    listed = split(handed_down, entries, ",")
    for (i = 1; i <= listed; i++) named[entries[i]] = 1
  }
  {
    room = $1
    type = substr($0, length(room) + 2)
    home = type
    if (!sub(/::.*/, "", home) || !(home in is_room) || home == room) next
    seen[type] = 1
    if (type in named || (room, type) in reported) next
    reported[room, type] = 1
    printf "check_handed_down: %s derives from %s of room %s, which is not named as handed down\n", room, type, home
    failed = 1
  }
  END {
    for (type in named) {
      if (type in seen) continue
      printf "check_handed_down: %s is named as handed down, but no other room derives from it\n", type
      failed = 1
    }
    if (!failed) printf "check_handed_down: %d rooms, every class derived across rooms is named (%d)\n", count, listed
    exit failed
  }' "$listing"
