#!/usr/bin/env python3
"""Copies an exe with the section that holds its delay-import slots mapped
read-only, as binutils 2.44's ld links .idata: the loader then maps those
pages without write access, and a delay-load helper that writes a slot
without first making it writable faults at the first call into a
delay-loaded DLL. Whatever binutils linked the exe, the copy runs as one
linked by 2.44 would.

Usage: read_only_slots.py EXE COPY
"""
import struct
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "release"))
from check_exe import Pe  # noqa: E402

IMAGE_SCN_MEM_WRITE = 0x80000000


def main():
    source, copy = Path(sys.argv[1]), Path(sys.argv[2])
    data = bytearray(source.read_bytes())
    pe = Pe(bytes(data))
    _, slots = pe.delay_slots()
    if not slots:
        raise SystemExit(f"read_only_slots: {source} has no delay-import slots")
    changed = set()
    for (vaddr, size, _), header, name in zip(pe.sections, pe.section_headers, pe.section_names):
        if any(vaddr <= slot < vaddr + size for slot in slots):
            flags = struct.unpack_from("<I", data, header + 36)[0]
            struct.pack_into("<I", data, header + 36, flags & ~IMAGE_SCN_MEM_WRITE)
            changed.add(name)
    copy.parent.mkdir(parents=True, exist_ok=True)
    copy.write_bytes(data)
    print(f"{copy}: {', '.join(sorted(changed))} read-only")
    return 0


if __name__ == "__main__":
    sys.exit(main())
