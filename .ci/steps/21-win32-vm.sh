#!/usr/bin/env bash
# The end-to-end tests against the shipped 32-bit Windows executable
# (build-win32/examdraw.exe), under 32-bit wine inside a small Debian VM that
# qemu emulates (this machine's kernel cannot run i386 code; see
# tests/win32-vm/README.md). The same test program as the wine64 run
# (build/tests/examdraw_e2e_tests) drives it there; tests that need a POSIX-only
# feature skip themselves as under wine64. The VM image is cached in
# /var/cache/examdraw-win32-vm and built when missing (about 4 minutes).
# Skipped, with a note, where qemu or mmdebstrap is missing.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

for tool in qemu-system-x86_64 mmdebstrap mkfs.ext4 debugfs; do
  if ! command -v "$tool" >/dev/null; then
    echo "21-win32-vm: skipped: $tool missing (the 32-bit executable is not run)"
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
if [ -f build-win32/examdraw_exception_probe.exe ]; then
  environment+=(--env "EXAMDRAW_EXCEPTION_PROBE=$root/build-win32/examdraw_exception_probe.exe")
fi

# Each case prints its own time; the VM prints its boot and wine start-up times.
tests/win32-vm/run.sh --timeout 1500 "${environment[@]}" -- \
  build/tests/examdraw_e2e_tests --gtest_color=no
echo "21-win32-vm: done after $(($(date +%s) - started)) s"
