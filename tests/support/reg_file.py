"""The keys and values of a registry editor script in the 5.00 format, read
as simply as the tests need: a value's data is kept as its text, the hex
forms without their blanks and line breaks."""
import re

HEADER = "Windows Registry Editor Version 5.00"
VALUE_LINE = re.compile(r'^(?:"((?:[^"\\]|\\.)*)"|@)=(.*)$')


class Unreadable(ValueError):
    """A script that is not in the 5.00 format."""


def unescaped(text):
    return re.sub(r"\\(.)", r"\1", text)


def parse(text):
    """(keys, values, comment lines, each value's lines as written) of a
    script's text, its byte order mark already gone. A value is keyed by
    (key, name), with "" for the default value; it is ("dword", hex digits),
    ("sz", string) or (the hex form, its bytes in hex)."""
    lines = text.split("\r\n")
    if lines[0] != HEADER:
        raise Unreadable(f"starts with {lines[0]!r}")
    keys, values, notes, written, key, i = set(), {}, [], {}, None, 1
    while i < len(lines):
        first = i
        line = lines[i]
        i += 1
        while line.endswith("\\") and i < len(lines):
            line = line[:-1] + lines[i].lstrip()
            i += 1
        if not line:
            continue
        if line.startswith(";"):
            notes.append(line)
            continue
        if line.startswith("[") and line.endswith("]"):
            key = line[1:-1]
            keys.add(key)
            continue
        m = VALUE_LINE.match(line)
        if not m or key is None:
            raise Unreadable(f"cannot read line {line!r}")
        name, data = unescaped(m.group(1) or ""), m.group(2)
        if data.startswith("dword:"):
            value = ("dword", data[6:])
        elif data.startswith('"') and data.endswith('"'):
            value = ("sz", unescaped(data[1:-1]))
        else:
            kind, _, raw = data.partition(":")
            value = (kind, raw.replace(" ", ""))
        values[(key, name)] = value
        written[(key, name)] = lines[first:i]
    return keys, values, notes, written
