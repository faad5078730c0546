#!/usr/bin/env python3
"""Checks that the Wine processes the tests start, and the processes those
start in turn, run without address randomization, with the C library's heap
clear of the page Wine maps at 0x7ffe0000 (see scripts/wine/loader): below
it behind Wine 8's loader, which is linked at 0x7d000000; far above it
behind a position-independent loader (Wine 10's). $WINE runs cmd.exe, which
runs the probe; both are read from /proc while the probe holds.

    wine_loader_check.py --probe probe.exe --work DIR

Exit code 0 if so, 1 if not, 77 (skipped) where the machine does not let
randomization be turned off.
"""

import argparse
import os
import shutil
import subprocess
import sys
import time
from dataclasses import dataclass
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import run_e2e as e2e  # noqa: E402

ADDR_NO_RANDOMIZE = 0x0040000
SHARED_USER_DATA = 0x7ffe0000  # and the 64 KB that Wine keeps from there
SHARED_USER_DATA_END = 0x7fff0000
SKIPPED = 77


def windows_processes(loader, marker):
    """Linux process id -> Windows command line, for every Wine process (one
    that runs Wine's loader; its command line is the Windows one) whose
    command line contains the marker. The shell and setarch that start the
    loader carry the marker too, but run other programs."""
    found = {}
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                if os.path.realpath(entry / "exe") != loader:
                    continue
                command = command_of(entry)
            except OSError:
                continue
            if marker in command:
                found[int(entry.name)] = command
    return found


def command_of(entry):
    return (entry / "cmdline").read_bytes().replace(b"\0", b" ").decode().strip()


def heap_in(maps):
    for line in maps.splitlines():
        if line.endswith("[heap]"):
            start, end = line.split()[0].split("-")
            return int(start, 16), int(end, 16)
    return None


@dataclass
class Reading:
    command: str
    personality: int
    heap: tuple | None


def read_processes(processes, loader):
    """Linux process id -> Reading, for each listed process still there.

    A process listed may have ended since, and its id may even name another
    process by now: each time Wine's CreateProcess starts a program, the
    parent forks a child that forks the new process and exits at once, and
    that short-lived child runs the loader with the parent's command line.
    So a process is read only if it still runs the loader with the command
    line it was listed with, both before and after its settings are read."""
    read = {}
    for pid, command in processes.items():
        entry = Path(f"/proc/{pid}")

        def as_listed():
            return os.path.realpath(entry / "exe") == loader and command_of(entry) == command
        try:
            if not as_listed():
                continue
            personality = int((entry / "personality").read_text(), 16)
            heap = heap_in((entry / "maps").read_text())
            if not as_listed():
                continue
        except (FileNotFoundError, ProcessLookupError):
            continue
        read[pid] = Reading(command, personality, heap)
    return read


def missing_programs(commands):
    """Which of the programs the check is about are not among the commands."""
    programs = {command.split()[0].lower() for command in commands}
    missing = []
    if not any(program.endswith("cmd.exe") for program in programs):
        missing.append("cmd.exe")
    if "c:\\probe.exe" not in programs:
        missing.append("the probe")
    return missing


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--probe", required=True)
    parser.add_argument("--work", required=True)
    options = parser.parse_args()

    env = e2e.wine_environment()
    if env.get("VORLANE_WINE_RANDOMIZED"):
        print("wine loader: this machine does not let address randomization be turned off")
        return SKIPPED
    work = Path(options.work)
    shutil.rmtree(work, ignore_errors=True)
    prefix = work / "prefix"
    env["WINEPREFIX"] = str(prefix)
    subprocess.run([str(e2e.ROOT / "scripts" / "wine" / "prefix"), str(prefix)], env=env,
                   check=True, timeout=300, stdout=subprocess.DEVNULL)
    shutil.copy(options.probe, prefix / "drive_c" / "probe.exe")

    # cmd.exe is started by $WINE; the probe by cmd.exe, through Windows'
    # CreateProcess, as the app starts the browser and the registry editor.
    marker = f"probe.exe hold {work.name}"
    loader = os.path.realpath(env["VORLANE_WINE_LOADER"])
    holder = subprocess.Popen([env["WINE"], "cmd", "/c", f"C:\\{marker}"], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              preexec_fn=e2e.die_with_parent)
    failures = []
    try:
        # Until both run; a process that ended since the listing is left out.
        deadline = time.monotonic() + 60
        while True:
            read = read_processes(windows_processes(loader, marker), loader)
            missing = missing_programs(reading.command for reading in read.values())
            if not missing or time.monotonic() > deadline:
                break
            time.sleep(0.1)
        if missing:
            failures.append(f"expected cmd.exe and the probe running, did not find "
                            f"{' or '.join(missing)} among {[r.command for r in read.values()]}")
        for reading in read.values():
            heap = reading.heap
            print(f"{reading.command}: personality {reading.personality:08x}, heap "
                  + (f"{heap[0]:#x}-{heap[1]:#x}" if heap else "none"))
            if not reading.personality & ADDR_NO_RANDOMIZE:
                failures.append(f"{reading.command} runs with address randomization")
            if heap and heap[0] < SHARED_USER_DATA_END and heap[1] > SHARED_USER_DATA:
                failures.append(f"the heap of {reading.command} covers {SHARED_USER_DATA:#x}")
    finally:
        subprocess.run(["wineserver", "-k"], env=env, timeout=30,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            holder.wait(30)
        except subprocess.TimeoutExpired:
            holder.kill()
            holder.wait()
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAIL " + failure)
    print("wine loader: " + ("ok" if not failures else f"{len(failures)} failure(s)"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
