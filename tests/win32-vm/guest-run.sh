#!/bin/bash
# Runs a job inside the test VM, started by the VM's init (guest-init.sh) from
# the host's job share, /run/job, which holds this script, "mounts" (one
# "tag directory" line per shared host directory, mounted at the same path as
# on the host), "command.sh" and, unless wine is not wanted, no
# "no-wine-session". The job's standard output and error go to the second
# serial port (the host's standard output); its exit status is written to
# /run/job/status.
say() { echo "examdraw-vm: $*" >/dev/console; }
uptime() { busybox cut -d' ' -f1 /proc/uptime; }

while read -r tag directory; do
  [ -n "$tag" ] || continue
  busybox mkdir -p "$directory" &&
    busybox mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000,cache=mmap "$tag" "$directory" ||
    say "cannot mount $directory"
done </run/job/mounts

# The job's output: raw, without line-end translation.
out=/dev/ttyS1
busybox stty -F "$out" raw -echo 2>/dev/null

if [ ! -e /run/job/no-wine-session ]; then
  started=$(uptime)
  # Starts wine's service processes with their standard handles on /dev/null,
  # so that they never hold a pipe of the job's programs.
  if wineserver -p600 </dev/null >/dev/null 2>&1 &&
    wine wineboot --init </dev/null >/tmp/wineboot.log 2>&1; then
    say "wine session started (uptime ${started} s to $(uptime) s)"
  else
    say "wineboot failed (the job runs anyway):"
    busybox cat /tmp/wineboot.log >/dev/console
  fi
fi

say "command starts at uptime $(uptime) s"
bash /run/job/command.sh </dev/null >"$out" 2>&1
status=$?
say "command ended with status ${status} at uptime $(uptime) s"
echo "$status" >/run/job/status
wineserver -k >/dev/null 2>&1
