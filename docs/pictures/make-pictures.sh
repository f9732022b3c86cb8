#!/usr/bin/env bash
# Remakes the pictures of the teacher's guides from the real program, so that
# they show what a teacher sees today:
#   windows-console.png   a Command Prompt, the two answers and the stamp
#   windows-launcher.png  the launcher's window at the end of a draw
#   windows-notepad.png   the result file as the launcher opens it in Notepad
#   linux-terminal.png    a draw and its result file in a Linux terminal
#   browser-page.png      the page examdraw.html at a phone's width: made
#                         instead by the page's browser test, as
#                         node tests/web/page_test.js build-wasm/examdraw.html <folder>
# The Windows pictures are of the 64-bit build under wine, in a wine desktop
# of its own, in Romanian; everything runs in a virtual X display, so nothing
# shows on the screen. Wine draws its windows' frames, menus and banners its
# own way, not as Windows 10 or 11 do: a Windows picture is cut down to the
# text inside the window (the dialogue, the launcher's end screen, the table),
# which every Windows shows alike.
# The draw and the stamp are whatever the clock gives on the day.
#
# Needs (Debian 12): xvfb imagemagick xdotool xterm wine fonts-wine
# fonts-dejavu-core locales-all, and the builds:
#   EXAMDRAW_NATIVE_BUILD  native build dir holding examdraw (default build)
#   EXAMDRAW_WIN64_BUILD   64-bit Windows build dir holding examdraw.exe
#                          (default build-win64, cmake --preset win64)
# Run it from anywhere: bash docs/pictures/make-pictures.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD
pictures=$repo/docs/pictures
native=$(realpath -m "${EXAMDRAW_NATIVE_BUILD:-build}")
win64=$(realpath -m "${EXAMDRAW_WIN64_BUILD:-build-win64}")

fail() {
  echo "make-pictures: $*" >&2
  exit 1
}

for tool in Xvfb:xvfb import:imagemagick xdotool:xdotool xterm:xterm wine:wine python3:python3; do
  command -v "${tool%%:*}" >/dev/null || fail "${tool%%:*} is missing (apt-get install ${tool#*:})"
done
[ -d /usr/share/wine/fonts ] || fail "wine's own fonts are missing (apt-get install fonts-wine)"
[ -x "$native/examdraw" ] || fail "no $native/examdraw: build it first (cmake --build $native --target examdraw)"
[ -f "$win64/examdraw.exe" ] || fail "no $win64/examdraw.exe: build it first (cmake --preset win64 && cmake --build --preset win64)"

scratch=$(mktemp -d)
xvfb_pid=
cleanup() {
  WINEPREFIX=$scratch/wine wineserver -k 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# A display number that no running X server holds.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=:$display
sleep 2
kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"

# Waits until a command succeeds, for at most $1 seconds.
wait_for() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 5))); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  return 1
}

# The window id of the first X window whose name matches $1 (wine gives each
# of its windows one, even inside its desktop).
window_named() {
  xdotool search --name "$1" 2>/dev/null | head -1
}

# Saves one window as a small PNG: few colours, no metadata.
capture() {
  local window=$1 output=$2
  import -silent -window "$window" -strip -colors 64 "PNG8:$output"
  echo "wrote ${output#"$repo"/} ($(wc -c <"$output") bytes)"
}

# Saves what a wine window shows inside it, without wine's frame, title,
# menus, scroll and status bars: the rows and columns mostly of the text's
# background colour ($3, "R G B": black for a console, for Notepad the
# window colour set below, which nothing else has) are the text area, cut
# down to the text with a margin of the background colour.
capture_text() {
  local window=$1 output=$2 background=$3
  import -silent -window "$window" -depth 8 "$scratch/window.ppm"
  local area
  area=$(python3 - "$scratch/window.ppm" "$background" <<'PYTHON'
import re, sys
data = open(sys.argv[1], "rb").read()
header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
width, height = int(header.group(1)), int(header.group(2))
pixels = data[header.end():]
background = bytes(int(level) for level in sys.argv[2].split())
def pixel(x, y):
    at = 3 * (y * width + x)
    return pixels[at:at + 3]
rows = [y for y in range(height)
        if sum(pixel(x, y) == background for x in range(width)) * 2 > width]
top, bottom = rows[0], rows[-1]
columns = [x for x in range(width)
           if sum(pixel(x, y) == background for y in range(top, bottom + 1)) * 2 > bottom - top]
left, right = columns[0], columns[-1]
text = [(x, y) for y in range(top, bottom + 1) for x in range(left, right + 1)
        if pixel(x, y) != background]
margin = 8
x0 = max(left, min(x for x, _ in text) - margin)
x1 = min(right, max(x for x, _ in text) + margin)
y0 = max(top, min(y for _, y in text) - margin)
y1 = min(bottom, max(y for _, y in text) + margin)
print(f"{x1 - x0 + 1}x{y1 - y0 + 1}+{x0}+{y0}")
PYTHON
  ) || fail "no text area found in the window for ${output#"$repo"/}"
  convert "$scratch/window.ppm" -crop "$area" +repage -strip -colors 64 "PNG8:$output"
  echo "wrote ${output#"$repo"/} ($(wc -c <"$output") bytes, the text area $area of the window)"
}

# Types a line, as a teacher would, into the window that has the focus.
type_line() {
  xdotool type --delay 40 "$1"
  xdotool key Return
}

# --- Windows: a fresh wine prefix with the .zip's folder in Documents.
version=$(sed -n 's/^project(examdraw VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
export WINEPREFIX=$scratch/wine WINEDEBUG=-all
# Notepad and the console in Romanian, as on a teacher's computer.
export LANG=ro_RO.UTF-8 LC_ALL=ro_RO.UTF-8
# (grep reads the whole list: with -q, locale could die of a closed pipe.)
locale -a 2>/dev/null | grep -ix 'ro_RO.utf8' >/dev/null || {
  echo "NOTE: no ro_RO.UTF-8 locale (apt-get install locales-all): the Windows pictures are in English"
  export LANG=C.UTF-8 LC_ALL=C.UTF-8
}
wineboot -i >/dev/null 2>&1
# The symbols of the title bars' buttons, which wine does not always find.
cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
folder_unix=$WINEPREFIX/drive_c/users/Profesor/Documents/examdraw-$version-win32
folder='C:\users\Profesor\Documents\examdraw-'$version-win32
mkdir -p "$folder_unix"
cp "$win64/examdraw.exe" "$folder_unix/"
sed 's/\r*$/\r/' packaging/windows/examdraw-start.cmd >"$folder_unix/examdraw-start.cmd"
# A console of 80 x 18 characters;
# Notepad at a fixed place and size, its text on a white that is one step
# off wine's own white, so that the text area can be told from the menus.
cat >"$scratch/settings.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Console]
"WindowSize"=dword:00120050
"ScreenBufferSize"=dword:00120050

[HKEY_CURRENT_USER\Software\Microsoft\Notepad]
"iWindowPosX"=dword:00000010
"iWindowPosY"=dword:00000010
"iWindowPosDX"=dword:000001b8
"iWindowPosDY"=dword:00000190
"iPointSize"=dword:00000064
"lfFaceName"="Courier New"

[HKEY_CURRENT_USER\Control Panel\Colors]
"Window"="255 255 254"
REG
wine regedit /S "$scratch/settings.reg" >/dev/null 2>&1
wineserver -w

# Starts a console program in a wine desktop of its own, in the folder, and
# waits for its window; prints the window's id.
start_console() {
  (cd "$folder_unix" && exec wine explorer /desktop=examdraw,900x600 wineconsole "$@") >/dev/null 2>&1 &
  local window
  for _ in $(seq 150); do
    window=$(window_named 'cmd\.exe')
    [ -z "$window" ] || break
    sleep 0.2
  done
  [ -n "$window" ] || fail "the console window did not appear"
  sleep 2
  echo "$window"
}

# The Command Prompt: the program typed by name, the two answers, the stamp.
# The folder is named as Windows writes it (C:\Users), and the screen is
# cleared of wine's banner first.
console=$(start_console cmd)
type_line "cd /d C:\\Users\\Profesor\\Documents\\examdraw-$version-win32"
type_line cls
sleep 0.5
type_line examdraw
sleep 1
type_line MI11
sleep 0.5
type_line 6
wait_for 20 test -e "$folder_unix/Numere de ordine - Grupa MI11  .rez" || fail "the Command Prompt run wrote no result file"
sleep 1
capture_text "$console" "$pictures/windows-console.png" "0 0 0"
type_line exit
wineserver -w

# The launcher: its end screen, and the result file that it opens in Notepad.
launcher=$(start_console cmd /c "$folder\\examdraw-start.cmd")
type_line MI11
sleep 0.5
type_line 6
wait_for 30 window_named 'Notepad' || fail "the launcher did not open Notepad"
sleep 2
capture_text "$(window_named 'Notepad')" "$pictures/windows-notepad.png" "255 255 254"
xdotool key alt+F4
sleep 1.5
capture_text "$launcher" "$pictures/windows-launcher.png" "0 0 0"
xdotool key space
wineserver -w

# --- Linux: a draw in a terminal, and the result file shown there with cat.
home=$scratch/home
mkdir -p "$home/examene"
printf '%s\n' "PS1='profesor@pc:\\w\$ '" 'cd ~/examene' >"$home/.bashrc"
xterm -title examdraw-linux -geometry 64x25 -fa 'DejaVu Sans Mono' -fs 10 -bg white -fg black +sb \
  -e env -i HOME="$home" PATH="$native:/usr/bin:/bin" TERM=xterm LANG=C.UTF-8 \
  bash --rcfile "$home/.bashrc" -i >/dev/null 2>&1 &
wait_for 20 window_named '^examdraw-linux$' || fail "xterm did not start"
terminal=$(window_named '^examdraw-linux$')
sleep 1
xdotool windowfocus --sync "$terminal" 2>/dev/null || true
type_line examdraw
sleep 0.5
type_line MI11
sleep 0.5
type_line 6
wait_for 10 test -e "$home/examene/Numere de ordine - Grupa MI11  .rez" || fail "the Linux run wrote no result file"
type_line 'cat Numere*MI11*.rez'
sleep 1
capture "$terminal" "$pictures/linux-terminal.png"
type_line exit
