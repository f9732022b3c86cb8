#!/usr/bin/env bash
# Builds both Windows executables from the same sources with the mingw-w64
# toolchain files (presets "win32" and "win64", build-win32/ and build-win64/)
# and checks what they are: the shipped 32-bit console program and the 64-bit
# one that the test suite runs under wine64, and that both import only what
# the oldest supported Windows has. The wine run of the end-to-end
# tests itself happens in the README's test command (tests named wine64.*).
set -euo pipefail
cd "$(dirname "$0")/../.."

for preset in win32 win64; do
  cmake --preset "$preset"
  cmake --build --preset "$preset"
done

check() {
  local exe=$1 expected=$2 objdump=$3 nm=$4
  local kind
  kind=$(file -b "$exe")
  echo "$exe: $kind"
  if [[ "$kind" != "$expected"* ]]; then
    echo "20-windows: $exe is not a ${expected}" >&2
    exit 1
  fi
  # Statically linked: the C++ run-time, libgcc, winpthread and libbacktrace
  # are inside; only Windows' own DLLs are imported (dbghelp, in a build without
  # libbacktrace, is loaded at run time).
  local imports
  imports=$("$objdump" -p "$exe" | awk '/DLL Name:/ {print $3}' | sort -u | tr '\n' ' ')
  echo "$exe imports: $imports"
  for dll in $imports; do
    case "${dll,,}" in
      kernel32.dll | msvcrt.dll) ;;
      *)
        echo "20-windows: $exe imports $dll" >&2
        exit 1
        ;;
    esac
  done
  # Every imported function exists on the oldest Windows the program supports
  # (packaging/windows/imports.txt says which).
  packaging/windows/check-imports "$objdump" "$exe"
  # The traceback's names come from libbacktrace inside the executable (built
  # from gcc-12-source), not from a dbghelp that reads no DWARF on Windows.
  if ! "$nm" "$exe" | grep 'examdraw_backtrace_malloc$' >/dev/null; then
    echo "20-windows: $exe was built without libbacktrace (is gcc-12-source installed?)" >&2
    exit 1
  fi
}

check build-win32/examdraw.exe "PE32 executable (console) Intel 80386" \
  i686-w64-mingw32-objdump i686-w64-mingw32-nm
check build-win64/examdraw.exe "PE32+ executable (console) x86-64" \
  x86_64-w64-mingw32-objdump x86_64-w64-mingw32-nm
