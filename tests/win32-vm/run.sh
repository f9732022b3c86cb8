#!/usr/bin/env bash
# Runs one command inside the test VM for the 32-bit Windows executable: a
# small Debian system with 32-bit wine, booted under qemu's emulation (this
# machine's kernel cannot run i386 code). The VM image is built first when it
# is not cached (see build-image.sh).
#
#   tests/win32-vm/run.sh [options] [--] COMMAND [ARGUMENT...]
#
#   --share DIR        a host directory seen at the same path inside the VM,
#                      read-write (repeatable; default: this project's tree)
#   --env NAME=VALUE   set in the command's environment (repeatable);
#   --env NAME         the same, with NAME's value here
#   --timeout SECONDS  the whole run, boot included, is ended after this
#                      (default 3600); the status is then 124
#   --no-wine-session  do not start wine before the command
#
# Inside, the command runs as root in the current directory (when it is in a
# share, else in /) with a 32-bit wine prefix (WINEARCH=win32,
# WINEPREFIX=/root/.wine), WINEDEBUG=-all and WINEDLLOVERRIDES=mscoree,mshtml=,
# after wine's session has been started (so that wine's service processes never
# hold the command's pipes). "wine" there is the 32-bit wine. Its standard input
# is empty; its standard output and error, merged, arrive here on standard
# output as they are written. The status of this script is the command's. The
# VM's own notes (boot and wine times) go to standard error. Nothing the
# command writes outside the shares outlives the run.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
project=$(cd "$here/../.." && pwd)

shares=()
environment=()
timeout=3600
wine_session=yes
while [ $# -gt 0 ]; do
  case "$1" in
    --share)
      shares+=("$(cd "$2" && pwd)")
      shift 2
      ;;
    --env)
      case "$2" in
        *=*) environment+=("$2") ;;
        *) environment+=("$2=${!2-}") ;;
      esac
      shift 2
      ;;
    --timeout)
      timeout=$2
      shift 2
      ;;
    --no-wine-session)
      wine_session=no
      shift
      ;;
    --)
      shift
      break
      ;;
    -*)
      echo "run.sh: unknown option $1" >&2
      exit 2
      ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  echo "usage: tests/win32-vm/run.sh [--share DIR] [--env NAME[=VALUE]] [--timeout S] [--no-wine-session] [--] COMMAND..." >&2
  exit 2
fi
[ ${#shares[@]} -gt 0 ] || shares=("$project")

note() { echo "win32-vm: $*" >&2; }

image=$("$here/build-image.sh")
# The captured line must be the image's folder, not something a tool printed.
if [ ! -e "$image/ready" ]; then
  note "build-image.sh did not name a ready image (it printed: ${image})"
  exit 125
fi
touch "$image/used"

job=$(mktemp -d /tmp/examdraw-win32-vm.XXXXXX)
trap 'rm -rf -- "$job"' EXIT

# The command as a bash script, every word quoted.
directory=/
for share in "${shares[@]}"; do
  case "$PWD/" in "$share"/*) directory=$PWD ;; esac
done
{
  echo "cd $(printf '%q' "$directory") || exit 125"
  for entry in "${environment[@]}"; do
    echo "export $(printf '%q' "$entry")"
  done
  printf 'exec'
  printf ' %q' "$@"
  echo
} >"$job/command.sh"
[ "$wine_session" = yes ] || touch "$job/no-wine-session"
cp "$here/guest-run.sh" "$job/guest-run.sh"

virtfs=()
: >"$job/mounts"
for i in "${!shares[@]}"; do
  virtfs+=(-virtfs "local,path=${shares[$i]},mount_tag=share$i,security_model=none,id=share$i")
  echo "share$i ${shares[$i]}" >>"$job/mounts"
done

# Emulated (TCG; a nested KVM guest does not get past the boot loader here)
# as a Haswell without most features that TCG lacks (qemu warns about the
# rest); wine's 32-bit programs were killed at once under "-cpu max".
cpu=Haswell-v4,pcid=off,x2apic=off,tsc-deadline=off,invpcid=off
started=$(date +%s)
set +e
# Standard input: none (the serial port would otherwise read the terminal).
timeout -k 10 "$timeout" qemu-system-x86_64 \
  -accel tcg,thread=multi -cpu "$cpu" -m 3072 -smp 4 \
  -display none -monitor none -nic none -no-reboot \
  -serial file:"$job/console.log" \
  -chardev stdio,id=output,signal=on -serial chardev:output \
  -kernel "$image/vmlinuz" -initrd "$image/initrd" \
  -drive file="$image/root.img",format=raw,if=virtio,snapshot=on \
  -virtfs "local,path=$job,mount_tag=job,security_model=none,id=job" \
  "${virtfs[@]}" \
  -append "root=/dev/vda rw console=ttyS0 quiet panic=1 init=/sbin/examdraw-vm-init examdraw_vm=run" \
  </dev/null
qemu_status=$?
set -e
grep -a 'examdraw-vm:' "$job/console.log" >&2 || true
note "VM ran $(($(date +%s) - started)) s in all"

if [ "$qemu_status" -eq 124 ]; then
  note "ended after ${timeout} s"
  exit 124
fi
if [ ! -s "$job/status" ]; then
  note "the command's status did not come back (qemu status ${qemu_status}); console:"
  cat "$job/console.log" >&2
  exit 125
fi
exit "$(cat "$job/status")"
