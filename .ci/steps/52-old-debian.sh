#!/usr/bin/env bash
# The Debian package on an older system than the one it was built on: a
# Debian 11 (bullseye) root, made with mmdebstrap from this machine's Debian
# mirror and cached, installs the .deb that 50-package.sh left in
# out/packages/ with `apt install ./examdraw_*.deb`, then runs the program
# twice: a normal run, whose console output and result file are checked byte
# for byte (the date and time aside, and the draw, which they seed, checked as
# a permutation), and a run that fails at the first prompt, whose traceback
# must name the program's own routines with their sources.
#
# The root is cached as a tarball in $EXAMDRAW_OLD_DEBIAN_CACHE (default
# /var/cache/examdraw-old-debian), under a key hashed from mmdebstrap's options
# (.ci/lib/debian-root.sh); other keys are removed after a day without use.
# Building it takes about three minutes.
# Needs root (mmdebstrap --mode=root, chroot). Skipped, with a note, where
# mmdebstrap is missing; with CI=true that is a failure.
set -euo pipefail
cd "$(dirname "$0")/../.."
export LC_ALL=C

release=bullseye
fail() {
  echo "52-old-debian: FAILED: $*" >&2
  exit 1
}
skip() {
  [ "${CI:-}" != true ] || fail "$* (CI=true: nothing may be skipped)"
  echo "52-old-debian: skipped: $*"
  exit 0
}

for tool in mmdebstrap unshare chroot; do
  command -v "$tool" >/dev/null || skip "$tool missing (apt-get install mmdebstrap)"
done
[ "$(id -u)" -eq 0 ] || skip "needs root (mmdebstrap --mode=root, chroot)"

started=$(date +%s)
deb=$(find out/packages -maxdepth 1 -name 'examdraw_*_amd64.deb' 2>/dev/null | sort -V | tail -n1)
if [ -z "$deb" ]; then
  bash .ci/steps/50-package.sh >/dev/null
  deb=$(find out/packages -maxdepth 1 -name 'examdraw_*_amd64.deb' | sort -V | tail -n1)
fi
[ -n "$deb" ] || fail "no examdraw_*_amd64.deb in out/packages"

# --- The cached root.
source .ci/lib/debian-root.sh
step=52-old-debian
debian_root "$release" "$(dpkg --print-architecture)" "${EXAMDRAW_OLD_DEBIAN_CACHE:-/var/cache/examdraw-old-debian}"
tarball=$debian_root_tarball

scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT
root=$scratch/root
mkdir "$root"
tar -xf "$tarball" -C "$root"
grep -q "^VERSION_CODENAME=$release$" "$root/etc/os-release" || fail "the root is not $release"
echo "52-old-debian: $release root ready after $(($(date +%s) - started)) s ($(sed -n 's/^PRETTY_NAME=//p' "$root/etc/os-release"), C library $(chroot "$root" ldd --version | head -n1 | awk '{print $NF}'))"

# Commands in the root see /proc (the program reads /proc/self/exe for its
# traceback) in a mount and process namespace of their own.
in_root() {
  unshare --mount --pid --fork --mount-proc="$root/proc" chroot "$root" "$@"
}

# --- Install.
cp "$deb" "$root/tmp/"
install_log=$(in_root sh -c "cd /tmp && apt install -y -q ./$(basename "$deb")" 2>&1) ||
  fail "apt install of $(basename "$deb") on $release failed:"$'\n'"$install_log"
[ -x "$root/usr/bin/examdraw" ] || fail "no /usr/bin/examdraw after the install"
echo "52-old-debian: $(basename "$deb") installed with apt on $release"

# --- A normal run, and one that fails at the first prompt.
source .ci/lib/installed-run.sh
check_normal_run "$root" "$release"
check_failing_run "$root" "$release" 'issue_diagnostic +[0-9]+  issue\.cpp' \
  'read_free_form +[0-9]+  free_form_reader\.cpp' 'run_assignment +[0-9]+  run_driver\.cpp' \
  'main +[0-9]+  main\.cpp'
echo "52-old-debian: done after $(($(date +%s) - started)) s"
