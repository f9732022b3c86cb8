#!/usr/bin/env python3
"""The line table of the program's own code, which the traceback's rows take
their source files and lines from, for the node program and the page alike,
both read from the wasm's DWARF, which is then stripped.

A table is {"codeStart", "files", "rows", "sites", "readFrames"}: for a code
offset (module relative, as the host's stack shows it) the row at or before
offset - codeStart gives a file (an index into files, -1 for code that is not
the program's own) and a line. Rows are flat triples, each address written as
its difference from the row before (a shorter table).

A row's line is one of the routine the code belongs to: where the compiler
folded a routine into its caller, the folded code's rows give the caller's
line of the call, not the folded routine's own lines, so that a traceback row
never names one routine with another's line.

The sites are for the engines whose stack shows a wasm frame's function but
not its offset (web/wasm_code.py): flat triples (function, what, offset),
`what` the called function's index, -1 for an indirect call, or -2, -3, -4,
-5 for an unreachable, a division by zero, an integer overflow, a memory
access out of bounds; offset the place of that kind in that function, or -1
where it has several places on different lines. readFrames is the index of
the host's function that reads the stack (the innermost frame's callee).

The page's table, and its wasm stripped of the DWARF:

  line_table.py <program.wasm> <source root> <stripped.wasm> <table.json>
"""
import bisect
import json
import os
import re
import subprocess
import sys
import tempfile

# Run at build time from the source tree, which must stay free of compiled
# modules.
sys.dont_write_bytecode = True
import wasm_code  # noqa: E402


# An unsigned LEB128 number at `position`: its value and where it ends.
leb128 = wasm_code.uleb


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


def compact(files, rows, code_start, sites=(), read_frames=-1):
    """The table of rows (address, file index or -1, line), sorted, with the
    rows that say what the row before says left out, and the sites."""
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
    return {"codeStart": code_start, "files": files, "rows": flat,
            "sites": [value for site in sites for value in site], "readFrames": read_frames}


def table_text(table):
    return json.dumps(table, separators=(",", ":"))


def _dwarfdump(option, wasm_path):
    return subprocess.run(["llvm-dwarfdump-14", option, wasm_path],
                          check=True, capture_output=True, text=True).stdout


def _debug_line_rows(dump, source_root):
    """(address, path or None, line) of each row of the line programs."""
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
            rows.append((address, path if own else None, number if own else 0))
    return rows


def _folded_ranges(dump):
    """The code of each routine folded into a routine that was not itself
    folded: ([start, end), call's path, call's line), from the DWARF's
    outermost inlined subroutines. Ranges of code the linker dropped start at
    0 and are left out."""
    found = []
    stack = []  # (indent, tag) of the entries enclosing the current one
    current = None
    pending_ranges = False
    for line in dump.splitlines():
        tag = re.match(r"0x[0-9a-f]+:( +)(DW_TAG_\w+|NULL)", line)
        if tag:
            indent = len(tag.group(1))
            while stack and stack[-1][0] >= indent:
                stack.pop()
            outermost = not any(kind == "DW_TAG_inlined_subroutine" for _, kind in stack)
            current = None
            if tag.group(2) == "DW_TAG_inlined_subroutine" and outermost:
                current = {"ranges": [], "low": None, "high": None, "file": None, "line": None}
                found.append(current)
            stack.append((indent, tag.group(2)))
            pending_ranges = False
            continue
        if current is None:
            continue
        attribute = re.match(r"\s+(DW_AT_\w+)\s+\((.*)", line)
        if attribute:
            name, value = attribute.groups()
            pending_ranges = name == "DW_AT_ranges"
            if name == "DW_AT_low_pc":
                current["low"] = int(value.rstrip(")"), 16)
            elif name == "DW_AT_high_pc":
                current["high"] = int(value.rstrip(")"), 16)
            elif name == "DW_AT_call_file":
                current["file"] = value[1:-2]
            elif name == "DW_AT_call_line":
                current["line"] = int(value.rstrip(")"))
            continue
        if pending_ranges:
            for low, high in re.findall(r"\[0x([0-9a-f]+), 0x([0-9a-f]+)\)", line):
                current["ranges"].append((int(low, 16), int(high, 16)))
    ranges = []
    for entry in found:
        spans = list(entry["ranges"])
        if entry["low"] is not None and entry["high"] is not None:
            high = entry["high"]
            spans.append((entry["low"], high if high > entry["low"] else entry["low"] + high))
        for low, high in spans:
            if low > 0 and high > low and entry["file"] and entry["line"]:
                ranges.append((low, high, os.path.normpath(entry["file"]), entry["line"]))
    return sorted(ranges)


def dwarf_rows(wasm_path, source_root):
    """The files and rows (address, file index or -1, line) of the program's
    own code, each line one of the routine whose frame holds the address."""
    # Where one sequence ends at the address where another starts, the
    # start is what holds there.
    line_rows = sorted(_debug_line_rows(_dwarfdump("--debug-line", wasm_path), source_root),
                       key=lambda row: (row[0], row[1] is not None))
    folded = _folded_ranges(_dwarfdump("--debug-info", wasm_path))
    # Where a folded range starts and ends, and each row, the row in force.
    points = sorted({row[0] for row in line_rows} | {f[0] for f in folded} | {f[1] for f in folded})
    line_addresses = [row[0] for row in line_rows]
    folded_starts = [f[0] for f in folded]
    files = []
    file_index = {}
    rows = []
    for point in points:
        at = bisect.bisect_right(folded_starts, point) - 1
        if at >= 0 and folded[at][0] <= point < folded[at][1]:
            path, number = folded[at][2], folded[at][3]
            if not path.startswith(source_root):
                path, number = None, 0
        else:
            row = bisect.bisect_right(line_addresses, point) - 1
            if row < 0:
                continue
            _, path, number = line_rows[row]
        index = -1
        if path is not None:
            if path not in file_index:
                file_index[path] = len(files)
                files.append(path)
            index = file_index[path]
        rows.append((point, index, number))
    return files, rows


_TRAPS = {wasm_code.UNREACHABLE: -2, wasm_code.DIVIDE: -3, wasm_code.OVERFLOW: -4,
          wasm_code.MEMORY: -5}


def own_functions(wasm, start, rows):
    """The functions whose code is (some of it) the program's own, as
    (index, places) (web/wasm_code.py), and the others."""
    addresses = [row[0] for row in rows]
    own, others = [], []
    for function, body, end, places in wasm_code.functions(wasm):
        first = max(bisect.bisect_right(addresses, body - start) - 1, 0)
        last = bisect.bisect_left(addresses, end - start)
        if any(row[1] >= 0 for row in rows[first:last]):
            own.append((function, places))
        else:
            others.append((function, places))
    return own, others


def sites(own, others, start, rows):
    """The sites (see the table's format): of the program's own functions
    every kind, a place's line the row at or before its offset; of the others
    only their calls of the program's own functions (a library's routine in a
    traceback is one that called back into the program), each placed only
    where it is the one such call."""
    addresses = [row[0] for row in rows]
    own_indices = {function for function, _ in own}

    def place_of(offset):
        at = bisect.bisect_right(addresses, offset - start) - 1
        return rows[at][1:] if at >= 0 else (-1, 0)

    found = []
    for function, places in own + others:
        mine = function in own_indices
        by_what = {}
        for offset, what in places:
            if not mine and what not in own_indices:
                continue
            key = _TRAPS.get(what, -1 if what == "indirect" else what)
            by_what.setdefault(key, []).append(offset)
        for key, offsets in sorted(by_what.items()):
            placed = len({place_of(offset) for offset in offsets}) == 1 if mine else len(offsets) == 1
            found.append((function, key, offsets[0] if placed else -1))
    return sorted(found)


def strip_debug(wasm, kept_names):
    """The module without its DWARF, and of its names section only the names
    of the functions in kept_names (the program's own: the traceback names
    no other routine). The code must stay where it was."""
    with tempfile.TemporaryDirectory() as scratch:
        whole = os.path.join(scratch, "whole.wasm")
        stripped_path = os.path.join(scratch, "stripped.wasm")
        with open(whole, "wb") as handle:
            handle.write(wasm)
        subprocess.run(["llvm-objcopy-14", "--strip-debug", whole, stripped_path], check=True)
        with open(stripped_path, "rb") as handle:
            stripped = handle.read()
    out = bytearray(stripped[:8])
    position = 8
    while position < len(stripped):
        kind = stripped[position]
        size, content = leb128(stripped, position + 1)
        section_bytes = stripped[position:content + size]
        if kind == 0:
            name_size, name_at = leb128(stripped, content)
            if stripped[name_at:name_at + name_size] == b"name":
                body = bytearray(stripped[name_at - len(_uleb_bytes(name_size)):name_at + name_size])
                at = name_at + name_size
                while at < content + size:
                    sub = stripped[at]
                    sub_size, sub_at = leb128(stripped, at + 1)
                    if sub == 1:  # the functions' names
                        count, entry = leb128(stripped, sub_at)
                        names = bytearray()
                        kept = 0
                        for _ in range(count):
                            index, entry_end = leb128(stripped, entry)
                            name_length, entry_end = leb128(stripped, entry_end)
                            entry_end += name_length
                            if index in kept_names:
                                names += stripped[entry:entry_end]
                                kept += 1
                            entry = entry_end
                        names = _uleb_bytes(kept) + names
                        body += bytes([1]) + _uleb_bytes(len(names)) + names
                    at = sub_at + sub_size
                section_bytes = bytes([0]) + _uleb_bytes(len(body)) + bytes(body)
        out += section_bytes
        position = content + size
    start, size = section(wasm, 10)
    new_start, new_size = section(bytes(out), 10)
    if out[new_start:new_start + new_size] != wasm[start:start + size]:
        raise SystemExit("stripping changed the code: the line table would not fit")
    return bytes(out), new_start


def _uleb_bytes(value):
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        if value:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


def program_table(wasm_path, source_root):
    """The stripped module and the line table of the program at wasm_path."""
    with open(wasm_path, "rb") as handle:
        wasm = handle.read()
    files, rows = dwarf_rows(wasm_path, source_root)
    if not files:
        raise SystemExit("%s names none of the program's sources" % wasm_path)
    start = code_section_start(wasm)
    own, others = own_functions(wasm, start, rows)
    stripped, stripped_start = strip_debug(wasm, {function for function, _ in own})
    # The places move with the code when the sections before it shrink.
    shift = stripped_start - start
    own, others = ([(function, [(offset + shift, what) for offset, what in places]) for function, places in group]
                   for group in (own, others))
    start = stripped_start
    imports = wasm_code.imported_functions(stripped)
    read_frames = imports.index("env.examdraw_host_read_frames") if "env.examdraw_host_read_frames" in imports else -1
    found_sites = sites(own, others, start, rows)
    return stripped, compact(files, rows, start, found_sites, read_frames)


def main():
    wasm_path, source_root, stripped_path, output_path = sys.argv[1:5]
    stripped, table = program_table(wasm_path, source_root)
    with open(stripped_path, "wb") as out:
        out.write(stripped)
    with open(output_path, "w", encoding="utf-8") as out:
        out.write(table_text(table))


if __name__ == "__main__":
    main()
