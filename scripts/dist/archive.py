#!/usr/bin/env python3
"""Writes a release folder's SHA256SUMS and its zip.

    archive.py --dist DIR --unsigned EXE...
    archive.py --list

FILES below is the one list of the release's files (the zip's order):
scripts/release writes and prints those that --list prints (the zip last),
and the release tests and the docs test take it from here.

SHA256SUMS (the format of sha256sum) lists the files of DIR, and each
unsigned exe under its name with -unsigned added (vorlane-unsigned.exe,
vorlane-backup-unsigned.exe): the file that removing a signature from the
exe of DIR gives (osslsigncode remove-signature -in vorlane.exe -out
vorlane-unsigned.exe), so that `sha256sum -c` checks that too. vorlane.zip
holds the files and SHA256SUMS.

The zip is the same bytes for the same files: a fixed order, the MS-DOS
epoch as every time stamp, the archive attribute alone, stored (not
compressed, so that no compressor's version changes the bytes). Names are stored for Chinese
Windows: Explorer's zip folders of Windows 7 ignore the UTF-8 flag and decode
names in the OEM code page (936 there), so a name goes in as GBK without the
flag, and also as UTF-8 in an Info-ZIP Unicode Path field (0x7075), which
Info-ZIP's unzip and the other archivers that know the field use wherever
they run.
"""
import argparse
import hashlib
import struct
import sys
import zlib
from pathlib import Path

FILES = ["vorlane.exe", "vorlane-backup.exe", "使用说明.txt", "vorlane.buildinfo", "SHA256SUMS"]
ZIP = "vorlane.zip"
DOS_EPOCH_DATE, DOS_EPOCH_TIME = (0 << 9) | (1 << 5) | 1, 0  # 1980-01-01 00:00
# Made by MS-DOS/Windows (host 0, so that 7-Zip too decodes the names in the
# OEM code page), version 2.0; the archive attribute and no other.
MADE_BY, NEEDED, ATTRIBUTES = 20, 20, 0x20


def sha256(path):
    return hashlib.sha256(Path(path).read_bytes()).hexdigest()


def unsigned_name(exe):
    """vorlane.exe's unsigned twin is vorlane-unsigned.exe."""
    return f"{Path(exe).stem}-unsigned.exe"


def write_sums(dist, unsigned):
    lines = [f"{sha256(dist / name)}  {name}\n" for name in FILES if name != "SHA256SUMS"]
    lines += [f"{sha256(exe)}  {unsigned_name(exe)}\n" for exe in unsigned]
    (dist / "SHA256SUMS").write_text("".join(lines), encoding="utf-8")


def unicode_path(name, stored):
    """The Info-ZIP Unicode Path extra field: version 1, the CRC-32 of the
    name as stored in the header, the name in UTF-8."""
    utf8 = name.encode("utf-8")
    if utf8 == stored:
        return b""
    body = struct.pack("<BI", 1, zlib.crc32(stored)) + utf8
    return struct.pack("<HH", 0x7075, len(body)) + body


def write_zip(dist):
    local, central = bytearray(), bytearray()
    for name in FILES:
        data = (dist / name).read_bytes()
        stored = name.encode("gbk")
        extra = unicode_path(name, stored)
        crc = zlib.crc32(data)
        offset = len(local)
        # Version needed, flags 0, method 0 (stored), time, date, CRC,
        # sizes, name and extra lengths.
        common = struct.pack("<HHHHHIIIHH", NEEDED, 0, 0, DOS_EPOCH_TIME, DOS_EPOCH_DATE, crc,
                             len(data), len(data), len(stored), len(extra))
        local += b"PK\x03\x04" + common + stored + extra + data
        central += (b"PK\x01\x02" + struct.pack("<H", MADE_BY) + common
                    + struct.pack("<HHHII", 0, 0, 0, ATTRIBUTES, offset) + stored + extra)
    end = struct.pack("<4sHHHHIIH", b"PK\x05\x06", 0, 0, len(FILES), len(FILES), len(central),
                      len(local), 0)
    (dist / ZIP).write_bytes(bytes(local + central + end))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--list", action="store_true", help="print the release's files, one a line")
    parser.add_argument("--dist")
    parser.add_argument("--unsigned", action="append", help="an exe of DIR before signing (repeatable)")
    options = parser.parse_args()
    if options.list:
        print("\n".join([*FILES, ZIP]))
        return 0
    if not options.dist or not options.unsigned:
        parser.error("--dist and --unsigned are needed")
    dist = Path(options.dist)
    # Each exe of the release, and no other file, has its unsigned twin.
    given = sorted(Path(exe).name for exe in options.unsigned)
    if given != sorted(name for name in FILES if name.endswith(".exe")):
        raise SystemExit(f"archive: unsigned exes {', '.join(given)} are not the release's exes")
    write_sums(dist, options.unsigned)
    write_zip(dist)
    return 0


if __name__ == "__main__":
    sys.exit(main())
