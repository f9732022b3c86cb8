#!/usr/bin/env bash
# The Windows build without libbacktrace (no gcc-12-source) names routines
# through dbghelp, loaded at run time. A dbghelp.dll planted beside the
# executable must not be loaded: built here, it leaves a mark when it is.
# The 64-bit program of that build fails at its first prompt (no input), so
# that its traceback asks for dbghelp, under wine told to prefer a dbghelp.dll
# from the disk over its own.
set -euo pipefail
cd "$(dirname "$0")/../.."

for tool in x86_64-w64-mingw32-gcc wine; do
  if ! command -v "$tool" >/dev/null; then
    echo "22-planted-dbghelp: $tool missing (apt-get install g++-mingw-w64-x86-64 wine wine64)" >&2
    if [ "${CI:-}" = true ]; then exit 1; fi
    exit 0
  fi
done

build=${EXAMDRAW_DBGHELP_BUILD:-build-win64-dbghelp}
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DEXAMDRAW_BUILD_TESTS=OFF -DEXAMDRAW_BUILD_BENCHMARKS=OFF \
  -DEXAMDRAW_GCC_SOURCE_TARBALL=/nonexistent >/dev/null
cmake --build "$build" -j4 --target examdraw >/dev/null
if x86_64-w64-mingw32-nm "$build/examdraw.exe" | grep -q 'examdraw_backtrace_malloc$'; then
  echo "22-planted-dbghelp: $build/examdraw.exe has libbacktrace, not the dbghelp fallback" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/examdraw.exe" "$work/"
cat >"$work/planted.c" <<'EOF'
#include <windows.h>
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
    HANDLE mark = CreateFileA("planted-dbghelp-ran.txt", GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                              0, NULL);
    if (mark != INVALID_HANDLE_VALUE) CloseHandle(mark);
  }
  return TRUE;
}
EOF
x86_64-w64-mingw32-gcc -shared -o "$work/dbghelp.dll" "$work/planted.c"

export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="dbghelp=n,b;mscoree,mshtml="
status=0
(cd "$work" && wine examdraw.exe </dev/null 2>"$work/errors.txt" | cat >/dev/null) || status=$?
wineserver -k 2>/dev/null || true
if ! grep -q '^forrtl: severe (24)' "$work/errors.txt"; then
  echo "22-planted-dbghelp: the program did not fail with 24 as expected:" >&2
  cat "$work/errors.txt" >&2
  exit 1
fi
if [ -e "$work/planted-dbghelp-ran.txt" ]; then
  echo "22-planted-dbghelp: the dbghelp.dll beside the executable was loaded" >&2
  exit 1
fi
echo "22-planted-dbghelp: the planted dbghelp.dll was not loaded"
