#!/usr/bin/env python3
"""Builds the product again from a copy of the sources in another folder, into
another build folder, and compares the result byte for byte with the released
exes: a clean build of the same sources must give the same files wherever it
is made, so that anyone can check a download against its source.

Usage: rebuild_elsewhere.py --source ROOT --libpng DIR --work DIR
                            --exe TARGET=RELEASED...

Each --exe names a CMake target and the released exe that it builds (the
rebuilt file has the released one's name).
"""
import argparse
import hashlib
import os
import shutil
import subprocess
import sys
from pathlib import Path


def source_files(root):
    """The files of the work tree that git knows or would add (so that local
    changes count, as they do in the released build); every file when the
    tree is not a git checkout."""
    if (root / ".git").exists() and shutil.which("git"):
        listed = subprocess.run(
            ["git", "-C", str(root), "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
            check=True, capture_output=True).stdout.decode().split("\0")
        return [root / name for name in listed if name and (root / name).is_file()]
    def skipped(part):
        return part in {".git", ".deps", "build"} or part.startswith("build-")
    return [p for p in root.rglob("*")
            if p.is_file() and not any(skipped(part) for part in p.relative_to(root).parts)]


def digest(path):
    data = path.read_bytes()
    return hashlib.sha256(data).hexdigest(), len(data)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--libpng", required=True)
    parser.add_argument("--exe", required=True, action="append",
                        help="TARGET=RELEASED: a target of the build and its released exe")
    parser.add_argument("--work", required=True)
    options = parser.parse_args()
    root, work = Path(options.source).resolve(), Path(options.work).resolve()
    exes = [(target, Path(released)) for target, _, released in
            (exe.partition("=") for exe in options.exe)]

    shutil.rmtree(work, ignore_errors=True)
    copy = work / "elsewhere" / "src"
    for path in source_files(root):
        target = copy / path.relative_to(root)
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(path, target)
    shutil.copytree(options.libpng, copy / ".deps" / "libpng", symlinks=True)
    build = work / "other-build"
    # The build's own temporary folder, which it must leave as it found it:
    # a build leaves nothing behind in the machine's /tmp.
    temp = work / "tmp"
    temp.mkdir()
    env = dict(os.environ, TMPDIR=str(temp))
    subprocess.run(["cmake", "-S", str(copy), "-B", str(build), "-G", "Ninja",
                    f"-DCMAKE_TOOLCHAIN_FILE={copy}/cmake/i686-w64-mingw32.cmake",
                    "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF"],
                   check=True, stdout=subprocess.DEVNULL, env=env)
    subprocess.run(["cmake", "--build", str(build), "--target", *(t for t, _ in exes)],
                   check=True, stdout=subprocess.DEVNULL, env=env)
    left = sorted(p.name for p in temp.iterdir())

    failed = 0
    for _, released in exes:
        rebuilt = build / released.name
        first, second = digest(released), digest(rebuilt)
        print(f"released:  {first[0]}  {first[1]} bytes  {released}")
        print(f"rebuilt:   {second[0]}  {second[1]} bytes  {rebuilt}")
        if first != second:
            a, b = released.read_bytes(), rebuilt.read_bytes()
            at = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
            print(f"FAIL {released.name}: the two builds differ, first at byte {at:#x}")
            failed += 1
        else:
            print(f"ok   {released.name}: the same bytes from another folder")
    if failed:
        return 1
    if left:
        print(f"FAIL the build left {len(left)} files in its temporary folder: {' '.join(left)}")
        return 1
    print("ok   nothing left in the temporary folder")
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
