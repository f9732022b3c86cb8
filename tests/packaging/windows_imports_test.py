#!/usr/bin/env python3
"""The import check of the Windows executables (packaging/windows/check-imports)
against import tables as objdump -p prints them: what it lets pass and each
kind of import it must refuse.

    windows_imports_test.py CHECK_IMPORTS
"""

import os
import subprocess
import sys
import tempfile

LIST = """\
# A small list of the same form as packaging/windows/imports.txt.
oldest-supported 7
kernel32.dll CloseHandle xp
kernel32.dll GetTickCount64 vista   # newer than XP, older than 7
kernel32.dll GetSystemTimePreciseAsFileTime 8
msvcrt.dll malloc xp
"""

HEAD = """\
The Import Tables (interpreted .idata section contents)
 vma:            Hint    Time      Forward  DLL       First
                 Table   Stamp     Chain    Name      Thunk
 00063000\t0006303c 00000000 00000000 00063e50 00063268

"""


def table(dll, *entries):
    """One DLL's block; an entry is a name, or None for an import by ordinal."""
    lines = [f"\tDLL Name: {dll}", "\tvma:  Hint/Ord Member-Name Bound-To"]
    for at, name in enumerate(entries):
        lines.append(f"\t{0x63494 + 16 * at:x}\t {21 + at:4}  {name or '<none>'}")
    return "\n".join(lines) + "\n\n"


# (what, import tables, exit status, a text the report must hold)
CASES = [
    ("known functions, the newest older than the oldest supported",
     table("KERNEL32.dll", "CloseHandle", "GetTickCount64") + table("msvcrt.dll", "malloc"),
     0, "3 imports, all in Windows 7"),
    ("a function newer than the oldest supported",
     table("KERNEL32.dll", "CloseHandle", "GetSystemTimePreciseAsFileTime"),
     1, "GetSystemTimePreciseAsFileTime: needs Windows 8"),
    ("a function the list does not know",
     table("KERNEL32.dll", "CloseHandle", "CreateFile2"), 1, "CreateFile2: not in the list"),
    ("a known name from another DLL (the Universal C Runtime)",
     table("KERNEL32.dll", "CloseHandle") + table("api-ms-win-crt-heap-l1-1-0.dll", "malloc"),
     1, "api-ms-win-crt-heap-l1-1-0.dll malloc: not in the list"),
    ("an import by ordinal", table("KERNEL32.dll", "CloseHandle", None), 1,
     "kernel32.dll: an import by ordinal"),
    ("no import table at all", "", 1, "no import table found"),
]


def main():
    check = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        list_path = os.path.join(work, "imports.txt")
        with open(list_path, "w") as file:
            file.write(LIST)
        for what, tables, status, text in CASES:
            dump = os.path.join(work, "dump.txt")
            with open(dump, "w") as file:
                file.write(HEAD + tables + "PE File Base Relocations\n")
            run = subprocess.run([check, "--list", list_path, "--dump", dump],
                                 capture_output=True, text=True)
            report = run.stdout + run.stderr
            if run.returncode != status or text not in report:
                failures += 1
                print(f"FAILED: {what}: status {run.returncode} (wanted {status}), "
                      f"report:\n{report}wanted in it: {text}\n")
    if failures:
        sys.exit(f"{failures} of {len(CASES)} cases failed")
    print(f"{len(CASES)} cases passed")


if __name__ == "__main__":
    main()
