#!/usr/bin/env python3
"""Runs end-to-end suites again and again and counts each case's outcomes,
to find cases that fail only now and then.

    repeat_suites.py [--build DIR] [--tests REGEX] [--times N]
                     [--jobs J] [--hog H] [--logs DIR]

The suites are the ctest tests of the tests build whose names match REGEX
(default: the native e2e suites); their commands come from ctest itself, with
a work folder of each run's own, so that J runs can go at once. H busy
processes run beside them, as on a shared, noisy machine. Prints one line per
run as it ends, then a table: each case with its passes and failures (and
the passes in which a Wine program that could not start was run again). The
whole output of every run that had a failure is kept in DIR, with the name of
the run.
"""

import argparse
import collections
import concurrent.futures
import json
import multiprocessing
import re
import subprocess
import sys
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
# A result line names the case with its locale: "PASS name [locale] (3.1 s)",
# "FAIL name [locale]: reason" (a name may hold ": " itself).
RESULT = re.compile(r"^(PASS|FAIL|SKIP) (.*? \[[^\]]+\])")


def default_build():
    """The tests build of scripts/test's road on this machine."""
    return subprocess.run(["bash", "-c", '. "$1/scripts/wine/env"; echo "$VORLANE_TEST_BUILD"',
                           "wine-env", str(ROOT)], check=True, capture_output=True,
                          text=True).stdout.strip()


def suite_commands(build, pattern):
    """ctest's command of every test whose name matches the pattern."""
    out = subprocess.run(["ctest", "--test-dir", str(build), "--show-only=json-v1",
                          "-R", pattern], check=True, capture_output=True, text=True).stdout
    return {test["name"]: test["command"] for test in json.loads(out)["tests"]}


def with_work_folder(command, folder):
    command = list(command)
    if "--work" in command:
        command[command.index("--work") + 1] = str(folder)
    else:
        command += ["--work", str(folder)]
    return command


def hog(stop):
    while not stop.is_set():
        sum(i * i for i in range(100000))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=default_build(),
                        help="the tests build (default: that of scripts/test's road here)")
    parser.add_argument("--tests", default=r"^e2e_")
    parser.add_argument("--times", type=int, default=20)
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--hog", type=int, default=0, help="busy processes beside the runs")
    parser.add_argument("--logs", default="/tmp/vorlane-repeat")
    options = parser.parse_args()

    commands = suite_commands(Path(options.build).resolve(), options.tests)
    if not commands:
        print(f"repeat: no test matches {options.tests}")
        return 1
    logs = Path(options.logs)
    logs.mkdir(parents=True, exist_ok=True)
    outcomes = collections.defaultdict(collections.Counter)
    lock = threading.Lock()
    runs = [(name, n) for n in range(1, options.times + 1) for name in sorted(commands)]

    def run(name, n):
        work = logs / f"work-{name}-{n}"
        started = time.monotonic()
        process = subprocess.run(with_work_folder(commands[name], work),
                                 capture_output=True, text=True, errors="replace")
        results = [RESULT.match(line) for line in process.stdout.splitlines()]
        results = [m for m in results if m]
        failed = [m.group(2) for m in results if m.group(1) == "FAIL"]
        with lock:
            for m in results:
                outcomes[m.group(2)][m.group(1)] += 1
                if "run again" in m.string:
                    outcomes[m.group(2)]["again"] += 1
            if process.returncode != 0 and not failed:
                outcomes[f"{name} (the suite itself)"]["FAIL"] += 1
            status = "ok" if process.returncode == 0 else f"exit code {process.returncode}"
            print(f"{name} #{n}: {status}, {len(results)} cases, "
                  f"{time.monotonic() - started:.0f} s"
                  + (f", failed: {'; '.join(failed)}" if failed else ""), flush=True)
            if process.returncode != 0:
                (logs / f"{name}-{n}.log").write_text(process.stdout + process.stderr)
        subprocess.run(["rm", "-rf", str(work)])

    stop = threading.Event()
    hogs = [multiprocessing.Process(target=hog, args=(stop,), daemon=True)
            for _ in range(options.hog)]
    for process in hogs:
        process.start()
    started = time.monotonic()
    try:
        with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
            for future in [pool.submit(run, *r) for r in runs]:
                future.result()
    finally:
        for process in hogs:
            process.terminate()
    print(f"repeat: {len(runs)} suite runs in {time.monotonic() - started:.0f} s, "
          f"{options.jobs} at once, {options.hog} busy processes beside")
    width = max(map(len, outcomes), default=10)
    for case in sorted(outcomes):
        counts = outcomes[case]
        print(f"  {case:<{width}}  {counts['PASS']:4d} passed  {counts['FAIL']:3d} failed"
              + (f"  {counts['SKIP']} skipped" if counts["SKIP"] else "")
              + (f"  (a Wine program run again in {counts['again']})" if counts["again"] else ""))
    return 1 if any(c["FAIL"] for c in outcomes.values()) else 0


if __name__ == "__main__":
    sys.exit(main())
