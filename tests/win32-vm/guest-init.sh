#!/bin/sh
# The first and only process of the test VM (installed as /sbin/examdraw-vm-init
# and started by the kernel with init=). It sets up the few file systems that
# wine needs, then, as the kernel command line says:
#   examdraw_vm=prepare  creates the 32-bit wine prefix /root/.wine once, while
#                        the image is being built, so that runs start from it;
#   examdraw_vm=run      mounts the host's 9p share "job" at /run/job and runs
#                        its guest-run.sh, which does the rest.
# The first serial port is the console: boot messages and this script's notes.
# Powers the VM off at the end, whatever happened.
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
export HOME=/root
export LANG=C.UTF-8

say() { echo "examdraw-vm: $*" >/dev/console; }
finish() {
  sync
  # A clean file system: the image must not need its journal replayed.
  busybox mount -o remount,ro / 2>/dev/null
  busybox poweroff -f
  # Not reached; init must never return.
  sleep 3600
}

# The initramfs has already moved /sys and /dev (devtmpfs) here.
[ -e /proc/mounts ] || busybox mount -t proc proc /proc
mounted() { busybox grep -q "^[^ ]* $1 " /proc/mounts; }
mounted /sys || busybox mount -t sysfs sysfs /sys
mounted /dev || busybox mount -t devtmpfs devtmpfs /dev
busybox mkdir -p /dev/pts /dev/shm
busybox mount -t devpts -o gid=5,mode=620,ptmxmode=666 devpts /dev/pts
busybox mount -t tmpfs -o mode=1777 tmpfs /dev/shm
busybox mount -t tmpfs -o mode=1777 tmpfs /tmp
busybox mount -t tmpfs tmpfs /run
busybox hostname examdraw-vm
[ -e /dev/ptmx ] || busybox ln -s pts/ptmx /dev/ptmx
busybox ip link set lo up 2>/dev/null

mode=
for word in $(busybox cat /proc/cmdline); do
  case "$word" in
    examdraw_vm=*) mode=${word#examdraw_vm=} ;;
  esac
done

export WINEARCH=win32
export WINEPREFIX=/root/.wine
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

case "$mode" in
  prepare)
    started=$(busybox date +%s)
    # Creates the prefix; wineserver -w waits until wine's processes have
    # ended and the registry is written out.
    if wine wineboot --init </dev/null >/tmp/wineboot.log 2>&1 && wineserver -w; then
      say "wine prefix ready in $(($(busybox date +%s) - started)) s"
      echo ok >/root/.examdraw-vm-prepared
    else
      say "wineboot failed:"
      busybox cat /tmp/wineboot.log >/dev/console
    fi
    finish
    ;;
  run) ;;
  *)
    say "no examdraw_vm= on the kernel command line"
    finish
    ;;
esac

modprobe 9pnet_virtio 2>/dev/null
modprobe 9p 2>/dev/null
busybox mkdir -p /run/job
if ! busybox mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000,cache=mmap job /run/job; then
  say "cannot mount the job share"
  finish
fi
say "job starts after $(busybox cut -d' ' -f1 /proc/uptime) s of uptime"
# The rest comes with the job (guest-run.sh), so that it can change without a
# new image.
bash /run/job/guest-run.sh
finish
