#!/usr/bin/env bash
# Builds the test VM for the 32-bit Windows executable, unless it is cached:
# a Debian system (this machine's release, from this machine's Debian mirror)
# with the kernel, busybox and 32-bit wine, as an ext4 disk image, plus the
# kernel and initrd to boot it with, and a 32-bit wine prefix already created
# inside (its first creation takes minutes under emulation; it is paid once).
#
#   tests/win32-vm/build-image.sh      prints the cache directory on standard output
#
# That line is all that goes to standard output (callers capture it as the
# image's path): everything else, the tools' own output included (mkfs.ext4 -q
# still prints "Creating regular file ..." there), goes to standard error.
#
# The cache directory is $EXAMDRAW_VM_CACHE (default /var/cache/examdraw-win32-vm)
# plus a key hashed from this script and the guest's init script, so a change
# to either builds a new image; images of other keys are removed after a day
# without use. The image
# itself is never changed by a run (runs boot it copy-on-write).
#
# Needs root (mmdebstrap unpacks into a directory; mkfs.ext4 -d keeps owners),
# mmdebstrap, mkfs.ext4 and qemu-system-x86_64. About 5 minutes, 2.5 GB.
set -euo pipefail

# Standard output is kept for the one line that says where the image is
# (descriptor 3 from here on); whatever else is written goes to standard error.
exec 3>&1 1>&2
answer() {
  echo "$1" >&3
  exit 0
}

here=$(cd "$(dirname "$0")" && pwd)
cache_root=${EXAMDRAW_VM_CACHE:-/var/cache/examdraw-win32-vm}
key=$(cat "$here/build-image.sh" "$here/guest-init.sh" | sha256sum | cut -c1-16)
cache=$cache_root/$key

note() { echo "win32-vm: $*" >&2; }

if [ -e "$cache/ready" ]; then
  answer "$cache"
fi

for tool in mmdebstrap mkfs.ext4 debugfs qemu-system-x86_64; do
  if ! command -v "$tool" >/dev/null; then
    note "$tool is missing"
    exit 2
  fi
done

mkdir -p "$cache_root"
# One build at a time on this machine; a second caller waits and reuses it.
exec 9>"$cache_root/.lock"
flock 9
if [ -e "$cache/ready" ]; then
  answer "$cache"
fi

# Images of other keys go once unused for a day (run.sh marks each use), so
# that branches with different scripts can share the machine.
for old in "$cache_root"/*/; do
  [ -d "$old" ] || continue
  [ -n "$(find "$old" -maxdepth 1 -name used -mmin -1440)" ] || rm -rf -- "$old"
done
mkdir -p "$cache"
work=$(mktemp -d "$cache_root/.build.XXXXXX")
trap 'rm -rf -- "$work"' EXIT

# The Debian archive that this machine's apt uses: every "URIs" of a deb822
# source, or every one-line "deb" source, whose suite is this release (or its
# -updates / -security), main only. Third-party sources are left out.
. /etc/os-release
release=${VERSION_CODENAME:?no VERSION_CODENAME in /etc/os-release}
sources=()
while IFS= read -r line; do
  [ -n "$line" ] && sources+=("$line")
done < <(
  {
    for file in /etc/apt/sources.list.d/*.sources; do
      [ -e "$file" ] || continue
      awk -v release="$release" '
        function flush() {
          if (types ~ /(^| )deb( |$)/ && enabled != "no")
            for (i = 1; i <= nu; i++) for (j = 1; j <= ns; j++)
              if (s[j] == release || s[j] == release "-updates" || s[j] == release "-security")
                print "deb " u[i] " " s[j] " main"
          types = ""; enabled = ""; nu = 0; ns = 0
        }
        /^[ \t]*$/ { flush(); next }
        /^Types:/ { types = $0; sub(/^Types:[ \t]*/, "", types) }
        /^Enabled:/ { enabled = tolower($2) }
        /^URIs:/ { for (i = 2; i <= NF; i++) u[++nu] = $i }
        /^Suites:/ { for (i = 2; i <= NF; i++) s[++ns] = $i }
        END { flush() }' "$file"
    done
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -e "$file" ] || continue
      awk -v release="$release" '
        $1 == "deb" {
          i = 2
          if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
          suite = $(i + 1)
          if (suite == release || suite == release "-updates" || suite == release "-security")
            print "deb " $i " " suite " main"
        }' "$file"
    done
  } | sort -u
)
if [ ${#sources[@]} -eq 0 ]; then
  note "no Debian source for $release in this machine's apt configuration"
  exit 2
fi
note "building the VM image in $cache from: ${sources[*]}"

started=$(date +%s)
root=$work/root
# Kernel, busybox (mount, poweroff), kmod (9p modules), 32-bit wine, the C++
# run-time for the native test programs that drive the executable, and the
# two locales the tests run wine in: Romanian (ANSI code page 1250) and US
# English (1252, a Western Windows). Only those are generated.
mmdebstrap --variant=apt --architectures=amd64,i386 --mode=root --quiet \
  --include=linux-image-amd64,initramfs-tools,kmod,busybox,libstdc++6,locales,wine,wine32:i386 \
  --aptopt='APT::Install-Recommends "false"' \
  --dpkgopt='path-exclude=/usr/share/doc/*' \
  --dpkgopt='path-exclude=/usr/share/man/*' \
  --dpkgopt='path-exclude=/usr/share/info/*' \
  --dpkgopt='path-exclude=/usr/share/locale/*' \
  --dpkgopt='path-include=/usr/share/locale/locale.alias' \
  --dpkgopt='path-exclude=/lib/modules/*/kernel/drivers/gpu/*' \
  --dpkgopt='path-exclude=/lib/modules/*/kernel/drivers/media/*' \
  --dpkgopt='path-exclude=/lib/modules/*/kernel/drivers/net/wireless/*' \
  --dpkgopt='path-exclude=/lib/modules/*/kernel/drivers/infiniband/*' \
  --dpkgopt='path-exclude=/lib/modules/*/kernel/sound/*' \
  --customize-hook='printf "%s\n" "ro_RO.UTF-8 UTF-8" "en_US.UTF-8 UTF-8" >"$1/etc/locale.gen" && chroot "$1" locale-gen >/dev/null' \
  --customize-hook='rm -rf "$1"/var/cache/apt/* "$1"/var/lib/apt/lists/*' \
  "$release" "$root" "${sources[@]}" </dev/null
# A test that misses its locale skips, or fails under CI=true: an image
# without one would make the VM step fail late or test less.
for locale in ro_RO.utf8 en_US.utf8; do
  if ! chroot "$root" locale -a | grep -qx "$locale"; then
    note "the locale $locale was not generated"
    exit 1
  fi
done
install -m 0755 "$here/guest-init.sh" "$root/sbin/examdraw-vm-init"
cp "$(ls "$root"/boot/vmlinuz-* | sort -V | tail -n1)" "$work/vmlinuz"
cp "$(ls "$root"/boot/initrd.img-* | sort -V | tail -n1)" "$work/initrd"
note "system unpacked in $(($(date +%s) - started)) s: $(du -sh "$root" | cut -f1)"

# Room for the wine prefix and for what the tests write (runs write to a
# copy-on-write layer, but inside this file system's free space).
size_mb=$(($(du -sm "$root" | cut -f1) + 1536))
mkfs.ext4 -q -L examdraw-vm -d "$root" "$work/root.img" "${size_mb}M"
rm -rf -- "$root"

# Emulated (TCG; a nested KVM guest does not get past the boot loader here)
# as a Haswell without most features that TCG lacks (qemu warns about the
# rest); wine's 32-bit programs were killed at once under "-cpu max".
cpu=Haswell-v4,pcid=off,x2apic=off,tsc-deadline=off,invpcid=off
# The wine prefix, created inside the image (written to it, this once).
prepare_started=$(date +%s)
timeout -k 10 900 qemu-system-x86_64 \
  -accel tcg,thread=multi -cpu "$cpu" -m 3072 -smp 4 \
  -display none -monitor none -nic none -no-reboot \
  -serial file:"$work/prepare.log" \
  -kernel "$work/vmlinuz" -initrd "$work/initrd" \
  -drive file="$work/root.img",format=raw,if=virtio \
  -append "root=/dev/vda rw console=ttyS0 quiet panic=1 init=/sbin/examdraw-vm-init examdraw_vm=prepare" \
  </dev/null || true
grep 'examdraw-vm:' "$work/prepare.log" >&2 || true
if ! debugfs -R 'stat /root/.examdraw-vm-prepared' "$work/root.img" 2>/dev/null | grep -q Inode; then
  note "the wine prefix could not be created; console:"
  cat "$work/prepare.log" >&2
  exit 1
fi
note "wine prefix created in $(($(date +%s) - prepare_started)) s"

mv "$work/vmlinuz" "$work/initrd" "$work/root.img" "$cache/"
touch "$cache/ready" "$cache/used"
note "VM image built in $(($(date +%s) - started)) s"
answer "$cache"
