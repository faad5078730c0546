#!/usr/bin/env python3
"""What set-up and in-debian take from a machine's apt configuration, for
configurations that machines have; apt reads each fixture folder through a
configuration file of its own (APT_CONFIG).

- scripts/debian/mirror, where Debian's archive and security archive are:
  the deb822 form with several entries (one of them disabled), the one-line
  form with options, commented and stray entries, other vendors'
  repositories before Debian's, and none of Debian's at all (sources/CASE;
  a case's lists/ folder holds the Release files apt would have after an
  update).
- scripts/debian/acquire, the settings a root may take over: a proxy and how
  the mirror is checked, but no hook and no package's index targets
  (conf/CASE, as apt.conf.d).

Usage: apt_cases.py REPO
"""
import os
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent

# case, VORLANE_DEBIAN_MIRROR, expected exit code, expected output (or a
# phrase of the error message).
CASES = [
    ("deb822", None, 0,
     "archive http://127.0.0.1:3142/debian\nsecurity http://127.0.0.1:3142/debian-security\n"),
    ("one-line", None, 0,
     "archive http://mirror.example.net/debian\nsecurity http://security.example.net/debian-security\n"),
    ("commented", None, 0, "archive http://new.example.net/debian\n"),
    ("vendor", None, 0,
     "archive http://ftp.example.org/debian\nsecurity http://ftp.example.org/debian-security\n"),
    ("no-debian", None, 1, "set VORLANE_DEBIAN_MIRROR"),
    ("no-debian", "http://127.0.0.1:3142/debian", 0, "archive http://127.0.0.1:3142/debian\n"),
    ("deb822", "http://127.0.0.1:8000/debian", 0,
     "archive http://127.0.0.1:8000/debian\nsecurity http://127.0.0.1:3142/debian-security\n"),
]


def run_case(repo, scratch, case, override):
    fixture = HERE / "sources" / case
    lists = fixture / "lists"
    if not lists.is_dir():
        lists = scratch / "empty-lists"
        lists.mkdir(exist_ok=True)
    (scratch / "parts").mkdir(exist_ok=True)
    config = scratch / f"{case}.conf"
    config.write_text(
        f'Dir::Etc::SourceList "{fixture / "sources.list"}";\n'
        f'Dir::Etc::SourceParts "{fixture / "sources.list.d"}";\n'
        f'Dir::Etc::Parts "{scratch / "parts"}";\n'
        f'Dir::State::Lists "{lists}";\n')
    env = {k: v for k, v in os.environ.items() if k != "VORLANE_DEBIAN_MIRROR"}
    env["APT_CONFIG"] = str(config)
    if override:
        env["VORLANE_DEBIAN_MIRROR"] = override
    return subprocess.run([str(repo / "scripts" / "debian" / "mirror")], env=env,
                          capture_output=True, text=True)


# conf/CASE, and the Acquire settings expected of it, in any order.
ACQUIRE_CASES = [
    ("host", {'Acquire::http::Proxy "http://127.0.0.1:3142";',
              'Acquire::Check-Valid-Until "false";', 'Acquire::Check-Date "false";'}),
    ("hooks-only", set()),
]


def run_acquire(repo, scratch, case):
    config = scratch / f"conf-{case}.conf"
    config.write_text(f'Dir::Etc::Main "/dev/null";\nDir::Etc::Parts "{HERE / "conf" / case}";\n')
    env = dict(os.environ, APT_CONFIG=str(config))
    return subprocess.run([str(repo / "scripts" / "debian" / "acquire")], env=env,
                          capture_output=True, text=True)


def main():
    repo = Path(sys.argv[1]).resolve()
    failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        for case, override, code, expected in CASES:
            result = run_case(repo, Path(scratch), case, override)
            name = case + (f" with VORLANE_DEBIAN_MIRROR={override}" if override else "")
            if code == 0:
                ok = result.returncode == 0 and result.stdout == expected
            else:
                ok = result.returncode == code and expected in result.stderr and not result.stdout
            print(f"{'ok  ' if ok else 'FAIL'} {name}")
            if not ok:
                failures += 1
                print(f"  expected exit {code}, {expected!r}\n  got exit {result.returncode},"
                      f" stdout {result.stdout!r}, stderr {result.stderr!r}")
        for case, expected in ACQUIRE_CASES:
            result = run_acquire(repo, Path(scratch), case)
            got = set(result.stdout.splitlines())
            ok = result.returncode == 0 and got == expected
            print(f"{'ok  ' if ok else 'FAIL'} acquire settings of {case}")
            if not ok:
                failures += 1
                print(f"  expected {sorted(expected)}\n  got exit {result.returncode},"
                      f" {sorted(got)}, stderr {result.stderr!r}")
    total = len(CASES) + len(ACQUIRE_CASES)
    print(f"{total - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
