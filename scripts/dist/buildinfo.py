#!/usr/bin/env python3
"""What the bytes of the exes depend on, in the manner of Debian's
.buildinfo files: the commit, the Debian release it was built on (Debian 12
and 13 link different bytes), the exact Debian versions of the cross
compiler, binutils, the MinGW-w64 runtime and headers and zlib, and Debian's
libpng source package with the hash of its .dsc. A clean build of that commit
with those versions gives the exes whose hashes the file records; a security
update of any of them changes the hash.

    buildinfo.py write --commit SHA --exe EXE... --libpng-dsc DSC
        prints the record of the unsigned exes
    buildinfo.py check FILE --libpng-dsc DSC
        warns (on stderr) about every version installed here that differs
        from FILE's; the exit code is 0 either way
"""
import argparse
import hashlib
import re
import subprocess
import sys
from pathlib import Path

# The packages whose files go into the 32-bit exes, or that make them.
PACKAGES = [
    "gcc-mingw-w64-base",
    "gcc-mingw-w64-i686-posix",
    "gcc-mingw-w64-i686-posix-runtime",
    "g++-mingw-w64-i686-posix",
    "binutils-mingw-w64-i686",
    "mingw-w64-common",
    "mingw-w64-i686-dev",
    "libz-mingw-w64-dev",
]
LIBPNG = "libpng1.6"


def installed_versions():
    """{package: version} for PACKAGES, "not installed" for a missing one."""
    result = subprocess.run(["dpkg-query", "-W", "-f=${Package}\t${Version}\t${Status}\n"]
                            + PACKAGES, capture_output=True, text=True)
    versions = {name: "not installed" for name in PACKAGES}
    for line in result.stdout.splitlines():
        name, version, status = line.split("\t")
        if status.endswith(" installed"):
            versions[name] = version
    return versions


def distribution():
    """The running release as "Debian 13 (trixie)", from /etc/os-release."""
    fields = {}
    for line in Path("/etc/os-release").read_text().splitlines():
        name, _, value = line.partition("=")
        fields[name] = value.strip().strip('"')
    return "%s %s (%s)" % (fields.get("NAME", "unknown").split()[0], fields.get("VERSION_ID", "?"),
                           fields.get("VERSION_CODENAME", "?"))


def libpng_source(dsc):
    """(version, SHA-256 of the .dsc) of Debian's libpng source package."""
    data = Path(dsc).read_bytes()
    fields = dict(line.split(": ", 1) for line in data.decode().splitlines() if ": " in line)
    return fields["Version"], hashlib.sha256(data).hexdigest()


DEPENDS = re.compile(r"^(?:Libpng-Source:)? *(\S+) \(= ([^)]*)\),?$")
DSC_HASH = "Libpng-Dsc-Sha256: "
DISTRIBUTION = "Build-Distribution: "


def write(options):
    versions = installed_versions()
    png_version, png_hash = libpng_source(options.libpng_dsc)
    print("Format: 1.0")
    print("Source: vorlane")
    print(f"Commit: {options.commit}")
    print("Build-Command: scripts/release")
    print(f"{DISTRIBUTION}{distribution()}")
    print("Installed-Build-Depends:")
    print(",\n".join(f" {name} (= {versions[name]})" for name in PACKAGES))
    print(f"Libpng-Source: {LIBPNG} (= {png_version})")
    print(f"{DSC_HASH}{png_hash}")
    print("Checksums-Sha256:")
    for exe in map(Path, options.exe):
        data = exe.read_bytes()
        print(f" {hashlib.sha256(data).hexdigest()} {len(data)} {exe.name} (unsigned)")
    return 0


def recorded(text):
    """{package: version} of a record, the hash of libpng's .dsc included."""
    found = {}
    for line in text.splitlines():
        match = DEPENDS.match(line)
        if match:
            found[match[1]] = match[2]
        elif line.startswith(DSC_HASH):
            found[LIBPNG + ".dsc"] = "sha256:" + line[len(DSC_HASH):]
        elif line.startswith(DISTRIBUTION):
            found["the release"] = line[len(DISTRIBUTION):]
    return found


def check(options):
    here = installed_versions()
    png_version, png_hash = libpng_source(options.libpng_dsc)
    here[LIBPNG] = png_version
    here[LIBPNG + ".dsc"] = "sha256:" + png_hash
    here["the release"] = distribution()
    there = recorded(Path(options.file).read_text())
    for name, version in here.items():
        if there.get(name) != version:
            print(f"warning: {name} is {version} here, {there.get(name, 'not recorded')} in "
                  f"{options.file}: this build will not have that release's bytes",
                  file=sys.stderr)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    to_write = commands.add_parser("write")
    to_write.add_argument("--commit", required=True)
    to_write.add_argument("--exe", required=True, action="append")
    to_write.add_argument("--libpng-dsc", required=True)
    to_check = commands.add_parser("check")
    to_check.add_argument("file")
    to_check.add_argument("--libpng-dsc", required=True)
    options = parser.parse_args()
    return write(options) if options.command == "write" else check(options)


if __name__ == "__main__":
    sys.exit(main())
