#!/usr/bin/env bash
# The end-to-end tests against the shipped 32-bit Windows executable
# (build-win32/examdraw.exe), under 32-bit wine inside a small Debian VM that
# qemu emulates (this machine's kernel cannot run i386 code; see
# tests/win32-vm/README.md). The same test program as the wine64 run
# (build/tests/examdraw_e2e_tests) drives it there; tests that need a POSIX-only
# feature skip themselves as under wine64. The VM image is cached in
# /var/cache/examdraw-win32-vm and built when missing (4 minutes on an idle
# machine, 12 on a busy one).
# After a passing run the SHA-256 of the executable it tested is recorded in
# build-win32/vm-tested.sha256, where 50-package.sh looks for it.
# Skipped, with a note, where qemu or mmdebstrap is missing; with CI=true (CI
# installs everything) a missing tool or exception probe fails the step.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

# Locally a missing piece is a note; in CI it is a failure, so that the step
# cannot pass without having done its work.
missing() {
  if [ "${CI:-}" = "true" ]; then
    echo "21-win32-vm: FAILED: $*" >&2
    exit 1
  fi
  echo "21-win32-vm: skipped: $*"
}

declare -A packages=([qemu-system-x86_64]=qemu-system-x86 [mmdebstrap]=mmdebstrap [mkfs.ext4]=e2fsprogs [debugfs]=e2fsprogs)
for tool in qemu-system-x86_64 mmdebstrap mkfs.ext4 debugfs; do
  if ! command -v "$tool" >/dev/null; then
    missing "$tool missing, the 32-bit executable is not run (apt-get install ${packages[$tool]})"
    exit 0
  fi
done

# Normally built already by the test command and by 20-windows.sh.
[ -x build/tests/examdraw_e2e_tests ] || cmake --build build --target examdraw_e2e_tests -j4
if [ ! -f build-win32/examdraw.exe ]; then
  cmake --preset win32
  cmake --build --preset win32
fi

started=$(date +%s)
tests/win32-vm/build-image.sh >/dev/null
echo "21-win32-vm: VM image ready after $(($(date +%s) - started)) s"

environment=(
  --env "EXAMDRAW_UNDER_TEST=$root/build-win32/examdraw.exe"
  --env "EXAMDRAW_LAUNCHER=/usr/bin/wine"
  # As in the wine64 run: the traceback's names must come from the program
  # itself, not from wine's dbghelp (which reads what Windows' own does not).
  --env "WINEDLLOVERRIDES=mscoree,mshtml=;dbghelp=d"
)
# CI=true reaches the tests inside too: there as here, a test that misses
# what it needs (a locale of the VM, say) fails instead of skipping.
[ -z "${CI:-}" ] || environment+=(--env "CI=$CI")
if [ -f build-win32/examdraw_exception_probe.exe ]; then
  environment+=(--env "EXAMDRAW_EXCEPTION_PROBE=$root/build-win32/examdraw_exception_probe.exe")
else
  missing "build-win32/examdraw_exception_probe.exe was not built: the exception tests (WindowsProcessorExceptions.*) do not run"
fi

# The record names the file as it was when the VM ran it; it is written only
# after the tests passed, and a failing run removes an older one.
record=build-win32/vm-tested.sha256
rm -f "$record"
tested=$(sha256sum build-win32/examdraw.exe)

# Each case prints its own time; the VM prints its boot and wine start-up times.
tests/win32-vm/run.sh --timeout 1500 "${environment[@]}" -- \
  build/tests/examdraw_e2e_tests --gtest_color=no
if [ "$(sha256sum build-win32/examdraw.exe)" != "$tested" ]; then
  echo "21-win32-vm: FAILED: build-win32/examdraw.exe changed while the VM ran it" >&2
  exit 1
fi
echo "$tested" >"$record"
echo "21-win32-vm: tested ${tested%% *} (recorded in $record)"
echo "21-win32-vm: done after $(($(date +%s) - started)) s"
