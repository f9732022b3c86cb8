#!/usr/bin/env bash
# 64-bit ARM: the program and its tests cross-built with Debian's aarch64
# compiler (preset linux-arm64, build-arm64/), the README's test suite run
# under qemu-user (ctest puts the emulator in front of each test program, and
# the tests put it in front of the program they start), then the arm64 .deb
# (.ci/lib/arm64-deb.sh) installed with apt into an arm64 Debian 11 root and run
# there under qemu-user-static: a normal run's console output and result file
# checked byte for byte as 52-old-debian.sh does, and a failing run's traceback.
#
# Under emulation only what it makes pointless is trimmed, each test saying
# why: the soak runs a fifth of its runs (every run starts the emulator), the
# two-descriptor limit is not tried (the emulator, not the program, opens the
# first descriptors).
#
# The arm64 programs of the root run through a binfmt_misc of this step's own
# user namespace (kernel 6.7 and later): the machine's binfmt_misc is left as
# it is, so no other program on it starts differently. The root is cached as a
# tarball in $EXAMDRAW_ARM64_DEBIAN_CACHE (default /var/cache/examdraw-arm64-debian)
# under a key hashed from mmdebstrap's options (.ci/lib/debian-root.sh);
# building it takes about five minutes. Needs root. Skipped, with a note,
# where a tool is missing; with CI=true that is a failure.
set -euo pipefail
cd "$(dirname "$0")/../.."
export LC_ALL=C

release=bullseye
fail() {
  echo "23-arm64: FAILED: $*" >&2
  exit 1
}
skip() {
  [ "${CI:-}" != true ] || fail "$* (CI=true: nothing may be skipped)"
  echo "23-arm64: skipped: $*"
  exit 0
}

declare -A packages=([aarch64-linux-gnu-g++]=g++-aarch64-linux-gnu [qemu-aarch64-static]=qemu-user-static
  [mmdebstrap]=mmdebstrap [arch-test]=arch-test [unshare]=util-linux [chroot]=coreutils)
for tool in aarch64-linux-gnu-g++ qemu-aarch64-static mmdebstrap arch-test unshare chroot; do
  command -v "$tool" >/dev/null || skip "$tool missing (apt-get install ${packages[$tool]})"
done
[ -f /usr/lib/aarch64-linux-gnu/libgtest.a ] ||
  skip "GoogleTest for arm64 missing (dpkg --add-architecture arm64; apt-get install libgtest-dev:arm64 libgmock-dev:arm64)"
[ -e /lib/ld-linux-aarch64.so.1 ] || skip "the arm64 C library missing (apt-get install libc6:arm64 libstdc++6:arm64)"
[ "$(id -u)" -eq 0 ] || skip "needs root (a user namespace mapping uids 0 to 65535, mmdebstrap --mode=root)"

started=$(date +%s)

# --- The tests under qemu-user.
cmake --preset linux-arm64 >/dev/null
cmake --build --preset linux-arm64 >/dev/null
echo "23-arm64: built for arm64 after $(($(date +%s) - started)) s"
ctest --preset linux-arm64 --no-tests=error
# What was trimmed, in the tests' own words (ctest shows only failures' output).
grep -h 'instead of' build-arm64/Testing/Temporary/LastTest.log | sed 's/^/23-arm64: trimmed: /' || true
echo "23-arm64: the test suite passed under qemu-user after $(($(date +%s) - started)) s"

# --- The package.
scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT
bash .ci/lib/arm64-deb.sh "$scratch/deb"
deb=$(find "$scratch/deb" -name 'examdraw_*_arm64.deb')
[ -n "$deb" ] || fail "no examdraw_*_arm64.deb made"

# Runs "$@" as root of a user namespace of its own (uids and gids 0 to 65535
# stand for themselves), in mount and process namespaces of its own, with a
# binfmt_misc of its own that hands arm64 programs to qemu-aarch64-static.
# Flag F opens the emulator now, so that it is found inside a chroot; P keeps
# the program's own argv[0]. The uid map is written from here, where root
# may map any range.
binfmt=':qemu-aarch64:M::\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00:\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:'"$(command -v qemu-aarch64-static)"':FP'
in_arm64_namespace() {
  local ours pid
  ours=$(readlink /proc/self/ns/user)
  EXAMDRAW_ARM64_BINFMT=$binfmt unshare --user --mount --pid --fork --kill-child bash -c '
    while [ "$(id -u)" != 0 ]; do sleep 0.02; done
    mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
    printf "%s\n" "$EXAMDRAW_ARM64_BINFMT" >/proc/sys/fs/binfmt_misc/register
    exec "$@"' in-arm64-namespace "$@" &
  pid=$!
  while [ "$(readlink "/proc/$pid/ns/user" 2>/dev/null || echo "$ours")" = "$ours" ]; do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.02
  done
  echo "0 0 65536" >"/proc/$pid/uid_map" && echo "0 0 65536" >"/proc/$pid/gid_map" ||
    fail "could not map the user namespace's ids"
  wait "$pid"
}

# --- The cached root.
source .ci/lib/debian-root.sh
step=23-arm64
debian_root "$release" arm64 "${EXAMDRAW_ARM64_DEBIAN_CACHE:-/var/cache/examdraw-arm64-debian}" in_arm64_namespace
tarball=$debian_root_tarball

root=$scratch/root
mkdir "$root"
tar -xf "$tarball" -C "$root"
grep -q "^VERSION_CODENAME=$release$" "$root/etc/os-release" || fail "the root is not $release"

in_root() {
  in_arm64_namespace sh -c 'mount -t proc proc "$0/proc" && exec chroot "$0" "$@"' "$root" "$@"
}
[ "$(in_root dpkg --print-architecture)" = arm64 ] || fail "the root is not arm64"
echo "23-arm64: arm64 $release root ready after $(($(date +%s) - started)) s ($(sed -n 's/^PRETTY_NAME=//p' "$root/etc/os-release"), $(in_root uname -m) under qemu-user-static)"

# --- Install.
cp "$deb" "$root/tmp/"
install_log=$(in_root sh -c "cd /tmp && apt install -y -q ./$(basename "$deb")" 2>&1) ||
  fail "apt install of $(basename "$deb") on arm64 $release failed:"$'\n'"$install_log"
[ -x "$root/usr/bin/examdraw" ] || fail "no /usr/bin/examdraw after the install"
echo "23-arm64: $(basename "$deb") installed with apt on arm64 $release"

# --- A normal run, and one that fails at the first prompt, as on amd64.
source .ci/lib/installed-run.sh
check_normal_run "$root" "arm64 $release"
check_failing_run "$root" "arm64 $release" 'issue_diagnostic +[0-9]+  issue\.cpp' \
  'run_assignment +[0-9]+  run_driver\.cpp' 'main +[0-9]+  main\.cpp'
echo "23-arm64: done after $(($(date +%s) - started)) s"
