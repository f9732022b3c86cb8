#!/bin/sh
# Runs the launcher with wine's cmd in <folder> and ends the program inside it
# with control-C, as a teacher's Ctrl+C would: wine turns a SIGINT sent to
# the program's process into the console's control-C event. Only the
# program gets it (cmd under wine has no handler and would die), so this
# shows what the launcher does after the program has ended that way.
#   launcher_control_c.sh <wine> <folder> questions
#       control-C while the program waits for the group code
#   launcher_control_c.sh <wine> <folder> draw <group code> <count>
#       control-C during a long draw: the program opens the result file
#       before it draws, so the file's appearance is the sign that the draw
#       has started. The program is stopped (SIGSTOP) the moment it appears,
#       then given control-C and let go: the draw of a large count takes far
#       longer than that, so the table is still empty or nearly so, and the
#       launcher's scan of it is short however slow the machine is.
# Prints what the launcher wrote; for the draw, standard error tells the
# file's size when the program was stopped. The program's process is found,
# by a mark in its environment that only this run has, while it waits for the
# group code, before anything is timed.
set -eu
wine=$1 folder=$2 when=$3 group=${4:-} count=${5:-}
cd "$folder"
rm -f answers launcher-output.txt
mkfifo answers
mark="examdraw-launcher-test-$$"

# The launcher's output through a pipe: wine cannot cut a file that the
# program did not open itself, and the program cuts a disk-file standard output.
(EXAMDRAW_LAUNCHER_RUN=$mark "$wine" cmd /c examdraw-start.cmd <answers 2>&1 | cat >launcher-output.txt) &
exec 3>answers

# Waits up to 120 seconds for a condition (a shell command).
wait_for() {
  tries=0
  until eval "$1"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 600 ]; then
      echo "launcher_control_c.sh: gave up waiting for: $1" >&2
      cat launcher-output.txt >&2
      exec 3>&-
      exit 1
    fi
    sleep 0.2
  done
}

program_process() {
  for process in /proc/[0-9]*; do
    if { tr '\0' '\n' <"$process/environ"; } 2>/dev/null | grep -qx "EXAMDRAW_LAUNCHER_RUN=$mark" &&
      { tr '\0' '\n' <"$process/cmdline"; } 2>/dev/null | grep -q 'examdraw\.exe'; then
      echo "${process#/proc/}"
      return 0
    fi
  done
  return 1
}

wait_for 'grep -q "Grupa:" launcher-output.txt'
wait_for 'program=$(program_process)'
if [ "$when" = draw ]; then
  result=$(printf 'Numere de ordine - Grupa %-6s.rez' "$group")
  printf '%s\n%s\n' "$group" "$count" >&3
  # Only the shell's own test between two looks, so that nothing slows the
  # look itself.
  tries=0
  until [ -e "$result" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 12000 ] || ! kill -0 "$program" 2>/dev/null; then
      echo "launcher_control_c.sh: the draw never started (no $result)" >&2
      cat launcher-output.txt >&2
      exec 3>&-
      exit 1
    fi
    sleep 0.01
  done
  kill -STOP "$program"
  echo "launcher_control_c.sh: stopped with $(wc -c <"$result") bytes written" >&2
  kill -INT "$program"
  kill -CONT "$program"
else
  kill -INT "$program"
fi
# The launcher then waits at pause for a key.
wait_for '! kill -0 "$program" 2>/dev/null'
printf '\n' >&3
exec 3>&-
wait
rm -f answers
cat launcher-output.txt
