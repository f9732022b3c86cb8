"""The instructions of a wasm module's code section, as far as the traceback
needs them: where each function calls another, and where it can trap.

Some engines (JavaScriptCore) show a wasm frame by its function alone, with
no code offset. A frame other than the innermost is stopped at a call of the
next frame's function; the innermost one (in a trap) at an instruction that
can raise that trap. When the function has one such place, or all of its
such places are on one source line, that is the frame's offset
(web/line_table.py writes them into the line table as its sites).
"""

# Trap kinds, as the host names them (web/host_library.js): the
# instructions that can raise each.
UNREACHABLE = "unreachable"
DIVIDE = "divide"
OVERFLOW = "overflow"
MEMORY = "memory"

_DIVISIONS = {0x6D, 0x6E, 0x6F, 0x70, 0x7F, 0x80, 0x81, 0x82}
_SIGNED_DIVISIONS = {0x6D, 0x7F}
_TRUNCATIONS = set(range(0xA8, 0xB2))
_LOADS_AND_STORES = set(range(0x28, 0x3F))


def uleb(data, position):
    value = shift = 0
    while True:
        byte = data[position]
        position += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return value, position


def sleb(data, position):
    # The unsigned reading, less 2^bits when the last byte's sign bit is set.
    value, end = uleb(data, position)
    if data[end - 1] & 0x40:
        value -= 1 << (7 * (end - position))
    return value, end


def sections(wasm):
    """{section id: (content start, size)}; custom sections are left out."""
    found = {}
    position = 8
    while position < len(wasm):
        kind = wasm[position]
        size, content = uleb(wasm, position + 1)
        if kind != 0:
            found[kind] = (content, size)
        position = content + size
    return found


def _limits(data, position):
    flags = data[position]
    _, position = uleb(data, position + 1)
    if flags & 1:
        _, position = uleb(data, position)
    return position


def _name(data, position):
    size, position = uleb(data, position)
    return data[position:position + size].decode("utf-8"), position + size


def imported_functions(wasm):
    """The names (module.field) of the imported functions, in index order."""
    start, _ = sections(wasm).get(2, (None, 0))
    if start is None:
        return []
    count, position = uleb(wasm, start)
    names = []
    for _ in range(count):
        module, position = _name(wasm, position)
        field, position = _name(wasm, position)
        kind = wasm[position]
        position += 1
        if kind == 0:  # a function: its type
            _, position = uleb(wasm, position)
            names.append(module + "." + field)
        elif kind == 1:  # a table: its type and limits
            position = _limits(wasm, position + 1)
        elif kind == 2:  # a memory
            position = _limits(wasm, position)
        elif kind == 3:  # a global: its type and mutability
            position += 2
        elif kind == 4:  # a tag: its attribute and type
            _, position = uleb(wasm, position + 1)
        else:
            raise SystemExit("unknown import kind %d" % kind)
    return names


def _immediates(data, position, opcode):
    """The position after the immediates of the instruction `opcode`."""
    if opcode in (0x02, 0x03, 0x04, 0x06):  # block, loop, if, try: a block type
        return sleb(data, position)[1]
    if opcode in (0x07, 0x08, 0x09, 0x0C, 0x0D, 0x10, 0x12, 0x18, 0xD2) or 0x20 <= opcode <= 0x26:
        return uleb(data, position)[1]
    if opcode == 0x0E:  # br_table: the labels and the default
        count, position = uleb(data, position)
        for _ in range(count + 1):
            _, position = uleb(data, position)
        return position
    if opcode in (0x11, 0x13):  # call_indirect: a type and a table
        return uleb(data, uleb(data, position)[1])[1]
    if opcode == 0x1C:  # select with types
        count, position = uleb(data, position)
        return position + count
    if opcode in _LOADS_AND_STORES:  # alignment and offset
        return uleb(data, uleb(data, position)[1])[1]
    if opcode in (0x3F, 0x40, 0xD0):
        return position + 1
    if opcode in (0x41, 0x42):
        return sleb(data, position)[1]
    if opcode == 0x43:
        return position + 4
    if opcode == 0x44:
        return position + 8
    if opcode == 0xFC:
        sub, position = uleb(data, position)
        if sub <= 7:
            return position
        if sub in (9, 13, 15, 16, 17):
            return uleb(data, position)[1]
        if sub == 8:
            return uleb(data, position)[1] + 1
        if sub == 10:
            return position + 2
        if sub == 11:
            return position + 1
        if sub in (12, 14):
            return uleb(data, uleb(data, position)[1])[1]
        raise SystemExit("unknown instruction 0xFC %d" % sub)
    if opcode in (0x00, 0x01, 0x05, 0x0B, 0x0F, 0x19, 0x1A, 0x1B, 0xD1) or 0x45 <= opcode <= 0xC4:
        return position
    raise SystemExit("unknown instruction 0x%02X at %d" % (opcode, position - 1))


def _trap_kinds(data, position, opcode):
    if opcode == 0x00:
        return (UNREACHABLE,)
    if opcode in _DIVISIONS:
        return (DIVIDE, OVERFLOW) if opcode in _SIGNED_DIVISIONS else (DIVIDE,)
    if opcode in _TRUNCATIONS:
        return (OVERFLOW,)
    if opcode in _LOADS_AND_STORES:
        return (MEMORY,)
    if opcode == 0xFC and uleb(data, position)[0] in (10, 11):  # memory.copy, memory.fill
        return (MEMORY,)
    return ()


def functions(wasm):
    """Each defined function as (index, start, end, places): its body's
    offsets, and its places, a list of
    (offset, what): what is the called function's index for a call, "indirect"
    for call_indirect, or a trap kind. Offsets count from the module's start,
    as the engines show them."""
    found = sections(wasm)
    start, _ = found[10]
    base = len(imported_functions(wasm))
    count, position = uleb(wasm, start)
    result = []
    for number in range(count):
        size, body = uleb(wasm, position)
        end = body + size
        groups, at = uleb(wasm, body)
        for _ in range(groups):
            _, at = uleb(wasm, at)
            at += 1
        places = []
        while at < end:
            opcode = wasm[at]
            if opcode in (0x10, 0x12):
                places.append((at, uleb(wasm, at + 1)[0]))
            elif opcode in (0x11, 0x13):
                places.append((at, "indirect"))
            for kind in _trap_kinds(wasm, at + 1, opcode):
                places.append((at, kind))
            at = _immediates(wasm, at + 1, opcode)
        result.append((base + number, body, end, places))
        position = end
    return result
