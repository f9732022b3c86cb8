#!/usr/bin/env python3
"""The line table of the program's own code, which the traceback's rows take
their source files and lines from, for the node program and the page alike.

A table is {"codeStart", "files", "rows"}: for a code offset (module
relative, as the host's stack shows it) the row at or before offset -
codeStart gives a file (an index into files, -1 for code that is not the
program's own) and a line. Rows are flat triples, each address written as
its difference from the row before (a shorter table).

The node program reads its table from the wasm's DWARF
(web/embed_node_program.py). The page's wasm is optimised after the link,
which moves the code away from what the DWARF says; the optimiser keeps a
source map up to date instead, from a second link of the same program that
asks for one. That map gives the page's table:

  line_table.py <page.wasm> <twin.wasm> <twin.wasm.map> <source root> <output.json>

The twin must hold the very code of the page: that is checked, and the page
is not made otherwise.
"""
import json
import os
import sys


def leb128(data, position):
    value = shift = 0
    while True:
        byte = data[position]
        position += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return value, position


def section(wasm, wanted):
    """Where the content of the section with id `wanted` starts, and its size."""
    position = 8
    while position < len(wasm):
        kind = wasm[position]
        size, content = leb128(wasm, position + 1)
        if kind == wanted:
            return content, size
        position = content + size
    raise SystemExit("no section %d in the module" % wanted)


def code_section_start(wasm):
    """Where the code section's content starts: DWARF addresses count from it."""
    return section(wasm, 10)[0]


def compact(files, rows, code_start):
    """The table of rows (address, file index or -1, line), sorted, with the
    rows that say what the row before says left out."""
    rows = sorted(rows)
    merged = []
    for row in rows:
        if merged and merged[-1][1:] == row[1:]:
            continue
        if merged and merged[-1][0] == row[0]:
            merged[-1] = row
            continue
        merged.append(row)
    flat = []
    previous = 0
    for address, index, number in merged:
        flat += [address - previous, index, number]
        previous = address
    return {"codeStart": code_start, "files": files, "rows": flat}


def table_text(table):
    return json.dumps(table, separators=(",", ":"))


_BASE64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"


def vlq_values(segment):
    values = []
    value = shift = 0
    for character in segment:
        digit = _BASE64.index(character)
        value |= (digit & 31) << shift
        shift += 5
        if not digit & 32:
            values.append(-(value >> 1) if value & 1 else value >> 1)
            value = shift = 0
    return values


def source_map_rows(source_map, map_folder, source_root):
    """The files and rows of a wasm source map, whose columns are offsets in
    the module; a source is the program's own when it lies under source_root
    (the map names sources relative to its own folder)."""
    own = []
    for name in source_map["sources"]:
        path = os.path.normpath(os.path.join(map_folder, name))
        own.append(path if path.startswith(source_root) else None)
    files = []
    file_index = {}
    rows = []
    column = source = line = 0
    for segment in source_map["mappings"].split(","):
        if not segment:
            continue
        values = vlq_values(segment)
        column += values[0]
        if len(values) < 4:
            rows.append((column, -1, 0))
            continue
        source += values[1]
        line += values[2]
        path = own[source]
        if path is None:
            rows.append((column, -1, 0))
            continue
        if path not in file_index:
            file_index[path] = len(files)
            files.append(path)
        # Lines count from 0 in a source map.
        rows.append((column, file_index[path], line + 1))
    return files, rows


def main():
    page_path, twin_path, map_path, source_root, output_path = sys.argv[1:6]
    with open(page_path, "rb") as handle:
        page = handle.read()
    with open(twin_path, "rb") as handle:
        twin = handle.read()
    # The map's offsets count from the module's start: the code and all
    # before it must be the page's.
    start, size = section(page, 10)
    twin_start, twin_size = section(twin, 10)
    if page[:start + size] != twin[:twin_start + twin_size]:
        raise SystemExit("%s differs from %s up to its code's end: its source map does not "
                         "describe the page" % (twin_path, page_path))
    with open(map_path, encoding="utf-8") as handle:
        source_map = json.load(handle)
    files, rows = source_map_rows(source_map, os.path.dirname(os.path.abspath(map_path)),
                                  source_root)
    if not files:
        raise SystemExit("%s names none of the program's sources" % map_path)
    with open(output_path, "w", encoding="utf-8") as out:
        out.write(table_text(compact(files, rows, 0)))


if __name__ == "__main__":
    main()
