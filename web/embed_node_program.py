#!/usr/bin/env python3
"""Makes build-wasm/examdraw.js, the node program, one file: emscripten's
JavaScript with the wasm inside it, and the line table of the program's own
code, read from the wasm's DWARF, which is then stripped.

The traceback's rows name routines from the module's names section; their
source files and lines come from this table: for a code offset (module
relative, as the host's stack shows it) the row at or before it. Offsets in
code that is not the program's own map to nothing (Unknown).

The file starts with web/node_launcher.js, which runs the rest on a worker
thread.

  embed_node_program.py <launcher.js> <glue.js> <program.wasm> <source root> <output.js>
"""
import base64
import os
import re
import subprocess
import sys
import tempfile

# Run at build time from the source tree, which must stay free of compiled
# modules.
sys.dont_write_bytecode = True
from line_table import code_section_start, compact, table_text  # noqa: E402


def line_rows(wasm_path, source_root):
    dump = subprocess.run(["llvm-dwarfdump-14", "--debug-line", wasm_path],
                          check=True, capture_output=True, text=True).stdout
    files = []
    file_index = {}
    rows = []
    directories = {}
    names = {}
    current = None
    for line in dump.splitlines():
        if line.startswith("debug_line["):
            directories, names, current = {}, {}, None
            continue
        match = re.match(r'include_directories\[\s*(\d+)\] = "(.*)"', line)
        if match:
            directories[int(match.group(1))] = match.group(2)
            continue
        match = re.match(r'file_names\[\s*(\d+)\]:', line)
        if match:
            current = int(match.group(1))
            continue
        match = re.match(r'\s+name: "(.*)"', line)
        if match and current is not None:
            names[current] = [match.group(1), 0]
            continue
        match = re.match(r'\s+dir_index: (\d+)', line)
        if match and current is not None:
            names[current][1] = int(match.group(1))
            continue
        match = re.match(r'0x([0-9a-f]+)\s+(\d+)\s+\d+\s+(\d+)\s+\d+\s+\d+\s*(.*)', line)
        if match:
            address, number, file_number, flags = (int(match.group(1), 16), int(match.group(2)),
                                                   int(match.group(3)), match.group(4))
            name, directory = names.get(file_number, ["", 0])
            path = os.path.normpath(os.path.join(directories.get(directory, ""), name))
            own = path.startswith(source_root) and number > 0 and "end_sequence" not in flags
            index = -1
            if own:
                if path not in file_index:
                    file_index[path] = len(files)
                    files.append(path)
                index = file_index[path]
            rows.append((address, index, number if own else 0))
    return files, rows


def main():
    launcher_path, glue_path, wasm_path, source_root, output_path = sys.argv[1:6]
    with open(wasm_path, "rb") as handle:
        wasm = handle.read()
    start = code_section_start(wasm)
    files, rows = line_rows(wasm_path, source_root)
    with tempfile.TemporaryDirectory() as scratch:
        stripped_path = os.path.join(scratch, "stripped.wasm")
        subprocess.run(["llvm-objcopy-14", "--strip-debug", wasm_path, stripped_path], check=True)
        with open(stripped_path, "rb") as handle:
            stripped = handle.read()
    # The strip may write the section sizes shorter, which moves the code;
    # the code itself, what the DWARF addresses count in, must stay as it was.
    stripped_start = code_section_start(stripped)
    if stripped[stripped_start:stripped_start + 4096] != wasm[start:start + 4096]:
        raise SystemExit("stripping changed the code: the line table would not fit")
    start = stripped_start
    table = compact(files, rows, start)
    with open(glue_path, encoding="utf-8") as handle:
        glue = handle.read()
    with open(launcher_path, encoding="utf-8") as handle:
        launcher = handle.read()
    with open(output_path, "w", encoding="utf-8") as out:
        out.write(launcher)
        out.write("var Module = {\n")
        out.write("  examdrawLines: " + table_text(table) + ",\n")
        out.write('  wasmBinary: Buffer.from("' + base64.b64encode(stripped).decode("ascii") + '", "base64")\n')
        out.write("};\n")
        out.write(glue)


if __name__ == "__main__":
    main()
