#!/usr/bin/env python3
"""Makes build-wasm/examdraw.js, the node program, one file: emscripten's
JavaScript with the wasm inside it, and the line table of the program's own
code, read from the wasm's DWARF, which is then stripped.

The traceback's rows name routines from the module's names section; their
source files and lines come from this table (web/line_table.py). Offsets in
code that is not the program's own map to nothing (Unknown).

The file starts with web/node_launcher.js, which runs the rest on a worker
thread.

  embed_node_program.py <launcher.js> <glue.js> <program.wasm> <source root> <output.js>
"""
import base64
import sys

# Run at build time from the source tree, which must stay free of compiled
# modules.
sys.dont_write_bytecode = True
from line_table import program_table, table_text  # noqa: E402


def main():
    launcher_path, glue_path, wasm_path, source_root, output_path = sys.argv[1:6]
    stripped, table = program_table(wasm_path, source_root)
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
