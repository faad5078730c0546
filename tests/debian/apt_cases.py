#!/usr/bin/env python3
"""What set-up and in-debian take from a machine's apt configuration, for
configurations that machines have; apt reads each fixture folder through a
configuration file of its own (APT_CONFIG), with its cache and state in a
scratch folder: the machine's own apt files stay as they are.

- scripts/debian/mirror, where Debian's archive and security archive are:
  the deb822 form with several entries (one of them disabled), the one-line
  form with options, commented and stray entries, other vendors'
  repositories before Debian's, none of Debian's at all, a DVD install's
  cdrom entry before the network mirror, a cloud image's mirror+file lists,
  a local file: mirror and an https one (sources/CASE; a case's lists/
  folder holds the Release files apt would have after an update), for
  set-up and (--network) for in-debian's roots.
- scripts/debian/acquire, the settings a root may take over: a proxy with
  its per-host exceptions and how the mirror is checked, but no hook, no
  package's index targets, no setting that names a file of the machine; a
  proxy that a program finds (auto-apt-proxy) as the address it gives
  (conf/CASE, as apt.conf.d).
- scripts/debian/proxy, the proxy in-debian hands debootstrap: the one apt
  takes for the archive's host, its per-host setting or DIRECT first.
- scripts/debian/apt-wait, how set-up runs apt-get update and install: a
  lock that another process holds (apt's lists lock, dpkg's frontend lock,
  staged in a scratch state folder) is waited for until it goes, or for a
  bounded time, after which apt is said to be busy, naming the process;
  any other failure ends it at once, with apt's own words.

The fixtures are copied to the scratch folder first, @DEBIAN@ in them
standing for the copy of this folder (apt wants absolute paths).

Usage: apt_cases.py REPO
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent

# case, mirror's arguments, VORLANE_DEBIAN_MIRROR, expected exit code,
# expected output (or a phrase of the error message).
CASES = [
    ("deb822", [], None, 0,
     "archive http://127.0.0.1:3142/debian\nsecurity http://127.0.0.1:3142/debian-security\n"),
    ("one-line", [], None, 0,
     "archive http://mirror.example.net/debian\nsecurity http://security.example.net/debian-security\n"),
    ("commented", [], None, 0, "archive http://new.example.net/debian\n"),
    ("vendor", [], None, 0,
     "archive http://ftp.example.org/debian\nsecurity http://ftp.example.org/debian-security\n"),
    ("no-debian", [], None, 1, "set VORLANE_DEBIAN_MIRROR"),
    ("no-debian", [], "http://127.0.0.1:3142/debian", 0, "archive http://127.0.0.1:3142/debian\n"),
    ("deb822", [], "http://127.0.0.1:8000/debian", 0,
     "archive http://127.0.0.1:8000/debian\nsecurity http://127.0.0.1:3142/debian-security\n"),
    # Never the disc, which no other list can name (its URI has blanks).
    ("dvd", [], None, 0,
     "archive http://dvd.example.net/debian\nsecurity http://security.debian.example/debian-security\n"),
    ("dvd", ["--network"], None, 0,
     "archive http://dvd.example.net/debian\nsecurity http://security.debian.example/debian-security\n"),
    # A mirror list's first URI that the reader can use.
    ("cloud", [], None, 0,
     "archive file:/srv/unused/debian\nsecurity https://cloud.example.net/debian-security\n"),
    ("cloud", ["--network"], None, 0,
     "archive https://cloud.example.net/debian\nsecurity https://cloud.example.net/debian-security\n"),
    # A local mirror serves this machine's apt, but no root.
    ("file-mirror", [], None, 0, "archive file:/srv/mirror/debian\n"),
    ("file-mirror", ["--network"], None, 1, "set VORLANE_DEBIAN_MIRROR"),
    ("file-mirror", ["--network"], "http://127.0.0.1:3142/debian", 0,
     "archive http://127.0.0.1:3142/debian\n"),
    ("https", ["--network"], None, 0,
     "archive https://deb.example.org/debian\nsecurity https://deb.example.org/debian-security\n"),
]


def copy_fixtures(scratch):
    """This folder's fixtures in scratch/debian, @DEBIAN@ made that path."""
    copy = scratch / "debian"
    shutil.copytree(HERE, copy, ignore=shutil.ignore_patterns("__pycache__", "*.py"))
    for path in copy.rglob("*"):
        if path.is_file() and not path.is_symlink():
            text = path.read_bytes()
            if b"@DEBIAN@" in text:
                path.write_bytes(text.replace(b"@DEBIAN@", str(copy).encode()))
    return copy


def scratch_config(scratch, name, settings):
    """An APT_CONFIG file whose cache and state are scratch folders."""
    state = scratch / f"state-{name}"
    (state / "cache").mkdir(parents=True, exist_ok=True)
    (state / "parts").mkdir(exist_ok=True)
    config = scratch / f"{name}.conf"
    config.write_text(
        f'Dir::Etc::Parts "{state / "parts"}";\n'
        f'Dir::State "{state}";\n'
        f'Dir::Cache "{state / "cache"}";\n' + settings)
    return config


def run_case(repo, scratch, fixtures, case, args, override):
    fixture = fixtures / "sources" / case
    lists = fixture / "lists"
    if not lists.is_dir():
        lists = scratch / "empty-lists"
        lists.mkdir(exist_ok=True)
    config = scratch_config(scratch, case, (
        f'Dir::Etc::SourceList "{fixture / "sources.list"}";\n'
        f'Dir::Etc::SourceParts "{fixture / "sources.list.d"}";\n'
        f'Dir::State::Lists "{lists}";\n'))
    env = {k: v for k, v in os.environ.items() if k != "VORLANE_DEBIAN_MIRROR"}
    env["APT_CONFIG"] = str(config)
    if override:
        env["VORLANE_DEBIAN_MIRROR"] = override
    return subprocess.run([str(repo / "scripts" / "debian" / "mirror"), *args], env=env,
                          capture_output=True, text=True)


# conf/CASE, the Acquire settings expected of it, in any order, and a phrase
# expected on stderr.
ACQUIRE_CASES = [
    ("host", {'Acquire::http::Proxy "http://127.0.0.1:3142";',
              'Acquire::Check-Valid-Until "false";', 'Acquire::Check-Date "false";'}, ""),
    ("hooks-only", set(), ""),
    ("proxy-exceptions", {'Acquire::http::Proxy "http://proxy.example.net:3128";',
                          'Acquire::http::Proxy::deb.example.org "DIRECT";',
                          'Acquire::http::Proxy::mirror.example.com "http://mirror-proxy.example.net:8080";',
                          'Acquire::https::Proxy "http://proxy.example.net:3128";',
                          'Acquire::Retries "3";', 'Acquire::http::Timeout "20";'}, ""),
    ("files", {'Acquire::GzipIndexes "true";'}, ""),
    ("auto-apt-proxy", {'Acquire::http::Proxy "http://127.0.0.1:9999";'}, "passed on"),
    ("auto-apt-proxy-gone", set(), "the root goes direct"),
]


def run_acquire(repo, scratch, fixtures, case, uri="http://127.0.0.1:3142/debian"):
    config = scratch_config(scratch, f"conf-{case}", (
        f'Dir::Etc::Main "/dev/null";\nDir::Etc::Parts "{fixtures / "conf" / case}";\n'))
    env = dict(os.environ, APT_CONFIG=str(config))
    return subprocess.run([str(repo / "scripts" / "debian" / "acquire"), uri], env=env,
                          capture_output=True, text=True)


# The proxy that debootstrap gets for an archive (scripts/debian/proxy, from
# what acquire passes on): conf/CASE, the archive, the proxy apt takes for
# its host ("DIRECT" for none; "" where apt sets none and the environment
# decides).
PROXY_CASES = [
    ("proxy-exceptions", "http://deb.example.org/debian", "DIRECT"),
    ("proxy-exceptions", "http://mirror.example.com:8080/debian", "http://mirror-proxy.example.net:8080"),
    ("proxy-exceptions", "http://user@mirror.example.com/debian", "http://mirror-proxy.example.net:8080"),
    ("proxy-exceptions", "http://ftp.example.net/debian", "http://proxy.example.net:3128"),
    # The exceptions are http's: https has its own.
    ("proxy-exceptions", "https://deb.example.org/debian", "http://proxy.example.net:3128"),
    ("host", "http://127.0.0.1:3142/debian", "http://127.0.0.1:3142"),
    ("host", "https://deb.example.org/debian", ""),
    ("hooks-only", "http://deb.example.org/debian", ""),
]


def run_proxy(repo, scratch, fixtures, case, uri):
    settings = run_acquire(repo, scratch, fixtures, case, uri).stdout
    return subprocess.run([str(repo / "scripts" / "debian" / "proxy"), uri], input=settings,
                          capture_output=True, text=True)


# The lock held (a file of the scratch state), for how long, the command,
# VORLANE_APT_WAIT, the exit code expected, and phrases expected on stderr
# and not expected there.
LOCK_CASES = [
    ("lists/lock", 3, ["update", "-qq"], 60, 0,
     ["apt is busy: process {pid} (", "python3", "lists/lock; waiting for it, up to 60 s"],
     ["E: Could not get lock"]),
    ("state/lock-frontend", 60, ["install", "-y", "-qq"], 3, 75,
     ["apt is busy: process {pid} (", "python3", "still holds", "lock-frontend after 3 s"],
     ["mending"]),
    (None, 0, ["update", "-qq"], 60, 100, ["E: Malformed"], ["busy"]),
]
HOLDER = "import fcntl, sys, time; f = open(sys.argv[1], 'r+'); fcntl.lockf(f, fcntl.LOCK_EX); " \
         "print(flush=True); time.sleep(float(sys.argv[2]))"


def run_lock_case(repo, scratch, number, held, seconds, command, bound):
    """apt-get COMMAND through apt-wait, in a scratch configuration with an
    empty source list (a malformed one where no lock is held), while a
    process of this test holds the lock HELD for SECONDS."""
    state = scratch / f"lock-{number}"
    for folder in ("state", "lists/partial", "cache/archives/partial", "parts"):
        (state / folder).mkdir(parents=True, exist_ok=True)
    for name in ("state/status", "state/lock", "state/lock-frontend", "lists/lock", "cache/archives/lock"):
        (state / name).touch()
    sources = state / "sources.list"
    sources.write_text("" if held else "deb [ this is not a list\n")
    config = state / "apt.conf"
    config.write_text(
        f'Dir::Etc::SourceList "{sources}";\nDir::Etc::SourceParts "{state / "parts"}";\n'
        f'Dir::Etc::Parts "{state / "parts"}";\nDir::State "{state / "state"}";\n'
        f'Dir::State::Lists "{state / "lists"}";\nDir::State::status "{state / "state/status"}";\n'
        f'Dir::Cache "{state / "cache"}";\n')
    env = dict(os.environ, APT_CONFIG=str(config), VORLANE_APT_WAIT=str(bound))
    holder = None
    if held:
        holder = subprocess.Popen([sys.executable, "-c", HOLDER, str(state / held), str(seconds)],
                                  stdout=subprocess.PIPE, text=True)
        holder.stdout.readline()  # the lock is taken
    started = time.monotonic()
    try:
        result = subprocess.run([str(repo / "scripts" / "debian" / "apt-wait"), "apt-get", *command],
                                env=env, capture_output=True, text=True, timeout=bound + 60)
    finally:
        if holder:
            holder.kill()
            holder.wait()
    return result, time.monotonic() - started, holder.pid if holder else None


def main():
    repo = Path(sys.argv[1]).resolve()
    failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        scratch = Path(scratch)
        fixtures = copy_fixtures(scratch)
        for case, args, override, code, expected in CASES:
            result = run_case(repo, scratch, fixtures, case, args, override)
            name = " ".join([case, *args]) + (
                f" with VORLANE_DEBIAN_MIRROR={override}" if override else "")
            if code == 0:
                ok = result.returncode == 0 and result.stdout == expected
            else:
                ok = result.returncode == code and expected in result.stderr and not result.stdout
            print(f"{'ok  ' if ok else 'FAIL'} {name}")
            if not ok:
                failures += 1
                print(f"  expected exit {code}, {expected!r}\n  got exit {result.returncode},"
                      f" stdout {result.stdout!r}, stderr {result.stderr!r}")
        for case, expected, said in ACQUIRE_CASES:
            result = run_acquire(repo, scratch, fixtures, case)
            got = set(result.stdout.splitlines())
            ok = result.returncode == 0 and got == expected and said in result.stderr
            print(f"{'ok  ' if ok else 'FAIL'} acquire settings of {case}")
            if not ok:
                failures += 1
                print(f"  expected {sorted(expected)}\n  got exit {result.returncode},"
                      f" {sorted(got)}, stderr {result.stderr!r}")
        for case, uri, expected in PROXY_CASES:
            result = run_proxy(repo, scratch, fixtures, case, uri)
            ok = result.returncode == 0 and result.stdout == (expected + "\n" if expected else "")
            print(f"{'ok  ' if ok else 'FAIL'} debootstrap's proxy for {uri} with {case}")
            if not ok:
                failures += 1
                print(f"  expected {expected!r}\n  got exit {result.returncode},"
                      f" {result.stdout!r}, stderr {result.stderr!r}")
        for number, (held, seconds, command, bound, code, said, unsaid) in enumerate(LOCK_CASES):
            result, took, pid = run_lock_case(repo, scratch, number, held, seconds, command, bound)
            said = [phrase.format(pid=pid) for phrase in said]
            # Waited for a lock that went (the holder's time), for the bound,
            # or not at all.
            waited = (seconds - 1 <= took < bound if code == 0 else
                      bound <= took < bound + 10 if code == 75 else took < 10)
            ok = (result.returncode == code and all(p in result.stderr for p in said)
                  and not any(p in result.stderr for p in unsaid) and waited)
            name = f"apt-get {command[0]} with {held} held for {seconds} s" if held else \
                f"apt-get {command[0]} with a list apt cannot read"
            print(f"{'ok  ' if ok else 'FAIL'} {name}, waiting up to {bound} s")
            if not ok:
                failures += 1
                print(f"  expected exit {code} with {said}, without {unsaid}\n  got exit"
                      f" {result.returncode} after {took:.1f} s, stderr {result.stderr!r}")
    total = len(CASES) + len(ACQUIRE_CASES) + len(PROXY_CASES) + len(LOCK_CASES)
    print(f"{total - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
