#!/usr/bin/env python3
"""The players' guide's backup, restore and removal commands, run as the
guide writes them, under Wine's own cmd, reg and regedit.

    guide_roundtrip.py --source ROOT --work DIR

Writes the guide as a release does (scripts/dist/preset_summary.cpp built for
this machine, then scripts/dist/player_guide.py) and takes its commands from the
text: the lines indented by four blanks that run `reg export`, `reg import`
and `reg delete`, one of each, or the test fails: the steps send the player
to all three. Each runs in a batch file of its own under cmd, on a console
(a pseudo-terminal), in a scratch prefix whose user folder has a blank in its
name, the way a player pastes it at the prompt; a question the guide does not
announce fails the step.

A player who follows the steps each time Vorlane is used runs the backup
line before each import: here before the high-spec preset and again before
the default one. The first backup must come through that unchanged.
In the prefix:
  1. no key of the game yet: the backup finds nothing; what it leaves, the
     second pass keeps; after both presets, the removal and the restore
     leave nothing of the game;
  2. hand-set values under the game's key and beside it (another game of the
     same maker): the backup; the other game changes; the high-spec preset
     imported with regedit, the backup line again, the default preset; the
     guide's restore brings every hand-set value back byte for byte and
     leaves the other game as it is, and what it cannot undo is what the
     guide says; the removal deletes the game's key and nothing else; the
     backup opened with regedit (a double click) then gives the very export
     of the start.
Values are compared through `reg export` files, never `reg query` (which
prints in the console code page). Exits 0 when all is as expected.
"""
import argparse
import fcntl
import os
import pathlib
import pty
import re
import select
import shutil
import signal
import subprocess
import struct
import sys
import termios
import time
import tty

REPO = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "support"))
from wine_commands import TIMEOUT, run, windows_path, wine  # noqa: E402
GOLDEN = REPO / "tests" / "presets" / "golden"
MAKER = "HKEY_CURRENT_USER\\Software\\NEXON"
GAME = MAKER + "\\CSO2"
OTHER_GAME = MAKER + "\\OtherGame"
# The player's profile folder, with a blank in its name as many have.
PROFILE = "C:\\users\\Player One"

# What the player had set by hand before using Vorlane: values that the
# presets replace (ScreenWidth, volume, opt, Server's s1), values they leave
# alone, every type of value, text that is not ASCII, a subkey the presets do
# not name, and no Temp key (the default preset adds one). Beside the game,
# a value of the maker's key and another game.
HAND_SET = r"""Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\NEXON]
"Shared"="the maker's own value"

[HKEY_CURRENT_USER\Software\NEXON\OtherGame]
"Volume"=dword:00000005
"Name"="另一个游戏"

[HKEY_CURRENT_USER\Software\NEXON\CSO2]
"InstallPath"="C:\\Games\\CSO2 游戏"

[HKEY_CURRENT_USER\Software\NEXON\CSO2\Settings]
@="default value"
"ScreenWidth"=dword:00000500
"ScreenHeight"=dword:000002d0
"ScreenWindowed"=dword:00000000
"volume"="0.250000"
"opt"=hex:5f,42,49,4e,30,30,31,00,01,02,03,04,05
"PlayerName"="玩家 一号"
"DataPath"=hex(2):25,00,55,00,53,00,45,00,52,00,50,00,52,00,4f,00,46,00,49,00,\
  4c,00,45,00,25,00,00,00
"Servers"=hex(7):61,00,00,00,62,00,00,00,00,00
"Played"=hex(b):00,01,02,03,04,05,06,07
"Empty"=""

[HKEY_CURRENT_USER\Software\NEXON\CSO2\Settings\Crosshair]
"Color"=dword:00ff00ff

[HKEY_CURRENT_USER\Software\NEXON\CSO2\CSO2Launcher]
"Path"="D:\\CSO2"

[HKEY_CURRENT_USER\Software\NEXON\CSO2\CSO2Launcher\Server]
"s1"=dword:00000002

"""

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


ESCAPES = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]")
QUESTION = re.compile(r"\((?:Yes|No)[|/](?:Yes|No)\)")


def on_console(args, env, answer=None):
    """Runs a console program on a pseudo-terminal, as in a console window:
    reg then asks its questions there. answer(question) gives the reply; with
    none, a question ends the program. Returns the exit code (None when it
    was ended), the output and the questions asked."""
    master, slave = pty.openpty()
    tty.setraw(slave)  # Enter reaches Wine as CR, as a console window sends it
    # A wide console, so that Wine does not break the lines it prints.
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 300, 0, 0))
    process = subprocess.Popen([str(a) for a in args], env=env, stdin=slave, stdout=slave,
                               stderr=slave, start_new_session=True)
    os.close(slave)
    output, questions, deadline = "", [], time.monotonic() + TIMEOUT
    try:
        while time.monotonic() < deadline:
            ready, _, _ = select.select([master], [], [], 0.2)
            if ready:
                try:
                    data = os.read(master, 4096)
                except OSError:
                    data = b""
                if data:
                    output += data.decode(errors="replace")
                    text = ESCAPES.sub("", output)
                    if len(QUESTION.findall(text)) > len(questions):
                        questions.append(text)
                        reply = answer(text) if answer else None
                        if reply is None:
                            break
                        os.write(master, reply.encode() + b"\r")
                    continue
            if process.poll() is not None:
                break
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
            return None, ESCAPES.sub("", output), questions
        return process.returncode, ESCAPES.sub("", output), questions
    finally:
        os.close(master)


class Guide:
    """The generated guide and the commands it gives."""

    def __init__(self, source, work):
        summary = work / "preset_summary"
        subprocess.run(["g++", "-std=c++20", "-O1", f"-I{source}",
                        str(source / "scripts" / "dist" / "preset_summary.cpp"), "-o", str(summary)],
                       check=True)
        tsv = work / "presets.tsv"
        tsv.write_bytes(subprocess.run([str(summary)], check=True, capture_output=True).stdout)
        self.path = work / "guide.txt"
        subprocess.run([sys.executable, str(source / "scripts" / "dist" / "player_guide.py"),
                        "--source", str(source), "--summary", str(tsv), "--out", str(self.path)],
                       check=True)
        text = self.path.read_bytes().decode("utf-8-sig")
        self.commands = {}
        for line in text.split("\r\n"):
            match = re.match(r"^    ((?:\S.*\s)?reg (export|import|delete)\b.*)$", line)
            if match:
                self.commands.setdefault(match[2], []).append(match[1])

    def command(self, verb):
        lines = self.commands.get(verb, [])
        if len(lines) != 1:
            raise SystemExit(f"FAIL the guide's steps need one `reg {verb}` command line; "
                             f"it gives {len(lines)}: {lines}")
        return lines[0]


class Prefix:
    def __init__(self, work):
        self.root = work / "prefix"
        self.work = work
        self.env = dict(os.environ, WINEPREFIX=str(self.root))
        code, out = run([REPO / "scripts" / "wine" / "prefix", self.root], self.env)
        if code != 0:
            print(out)
            raise SystemExit("cannot make the scratch Wine prefix")
        # The player's profile: real folders inside the prefix (a new prefix's
        # own Desktop and Documents are links into the Linux home).
        profile = self.unix_path(PROFILE)
        for folder in ("", "Desktop", "Documents"):
            (profile / folder).mkdir(parents=True, exist_ok=True)
        self.steps = 0

    def unix_path(self, path):
        drive, _, rest = path.partition(":\\")
        if drive.upper() != "C":
            raise SystemExit(f"not a path on drive C: {path}")
        return self.root / "drive_c" / pathlib.Path(*rest.split("\\"))

    def guide_command(self, line, answer=None):
        """Runs one of the guide's command lines in cmd, as pasted at the
        prompt of a player whose profile folder is PROFILE."""
        self.steps += 1
        batch = self.work / f"step{self.steps}.cmd"
        try:
            body = f'@echo off\r\nset "USERPROFILE={PROFILE}"\r\n{line}\r\n'.encode("ascii")
        except UnicodeEncodeError:
            raise SystemExit(f"this test runs ASCII command lines only: {line}")
        batch.write_bytes(body)
        return on_console([REPO / "scripts" / "wine" / "exec", "cmd", "/c", windows_path(batch)],
                          self.env, answer)

    def export(self, key):
        """reg export of key: its bytes, or None when the key does not exist."""
        self.steps += 1
        out = self.work / f"export{self.steps}.reg"
        code, _ = wine(self.env, "reg", "export", key, windows_path(out), "/y")
        return out.read_bytes() if code == 0 else None

    def keys(self, key):
        """What reg export writes of key, parsed; nothing when it does not exist."""
        data = self.export(key)
        return parse_export(data) if data is not None else {}

    def reg(self, *args):
        code, out = wine(self.env, "reg", *args)
        if code != 0:
            print(out)
            raise SystemExit(f"reg {' '.join(args)} exited with {code}")

    def regedit(self, path):
        """Opens a .reg file with the registry editor, as a double click does."""
        code, out = wine(self.env, "regedit", path)
        return code


def parse_export(data):
    """{key: {name: the value's text as written}} of a reg export file."""
    lines = data.decode("utf-16").split("\r\n")
    keys, key, i = {}, None, 1
    while i < len(lines):
        line = lines[i]
        i += 1
        while line.endswith("\\") and i < len(lines):
            line += "\r\n" + lines[i]
            i += 1
        if line.startswith("[") and line.endswith("]"):
            key = line[1:-1]
            keys[key] = {}
        elif line:
            name = "@" if line.startswith("@=") else re.match(r'"((?:[^"\\]|\\.)*)"=', line)[1]
            keys[key][name] = line
    return keys


def values(keys, under=None, outside=None):
    """{(key, name): text} of the keys below `under`, or outside `outside`."""
    def inside(key, root):
        return key == root or key.startswith(root + "\\")
    return {(key, name): text for key, named in keys.items() for name, text in named.items()
            if (under is None or inside(key, under)) and (outside is None or not inside(key, outside))}


def compare(step, want, got):
    """Every value of want has the same text in got."""
    wrong = sorted(where for where in want if got.get(where) != want[where])
    return check(not wrong, f"{step}: every value as it was ({len(want)} values)"
                 + "".join(f"\n       {k}\\{n}: {got.get((k, n), 'missing')!r},"
                           f" was {want[(k, n)]!r}" for k, n in wrong[:8]))


def golden_values():
    keys = {}
    for name in ("high_config", "default"):
        for key, named in parse_export((GOLDEN / f"{name}.reg").read_bytes()).items():
            keys.setdefault(key, {}).update(named)
    return keys


def backup_file(prefix, guide):
    """Where the guide's backup command writes, in the prefix."""
    target = re.findall(r'"([^"]*)"', guide.command("export"))[-1]
    return prefix.unix_path(target.replace("%USERPROFILE%", PROFILE))


def backup_again(prefix, guide, backup, step):
    """The backup line run once more, an import later: it leaves the first
    backup as it was, and asks nothing."""
    first = backup.read_bytes() if backup.exists() else None
    code, output, questions = prefix.guide_command(guide.command("export"))
    check(code is not None and not questions,
          f"{step}: the backup line again asks nothing ({len(questions)} asked): {output.strip()!r}")
    now = backup.read_bytes() if backup.exists() else None
    check(now == first, f"{step}: the backup line again leaves the first backup as it was"
          + ("" if now == first else f": {len(now or b'')} bytes, first {len(first or b'')}"))


def nothing_yet(prefix, guide):
    """1. The game has no key yet."""
    backup = backup_file(prefix, guide)
    code, output, questions = prefix.guide_command(guide.command("export"))
    check(code is not None and not questions and prefix.export(GAME) is None,
          f"no key yet: the backup asks nothing and makes no key: {output.strip()!r}")
    check(backup.exists(), "no key yet: the backup leaves a file, the mark of the first pass")
    check(prefix.regedit(windows_path(GOLDEN / "high_config.reg")) == 0,
          "no key yet: the high-spec preset imported with regedit")
    backup_again(prefix, guide, backup, "no key yet, after the high-spec preset")
    check(prefix.regedit(windows_path(GOLDEN / "default.reg")) == 0,
          "no key yet: the default preset imported with regedit")

    code, output, questions = prefix.guide_command(guide.command("delete"), lambda q: "y")
    check(code == 0, f"no key yet: the removal runs (exit {code}): {output.strip()!r}")
    check(prefix.export(GAME) is None, "no key yet: after the removal the game has no key")
    code, output, questions = prefix.guide_command(guide.command("import"))
    check(code == 0 and not questions,
          f"no key yet: the restore of that backup runs (exit {code}): {output.strip()!r}")
    check(prefix.regedit(windows_path(backup)) == 0, "no key yet: the backup opened with regedit")
    check(prefix.export(GAME) is None, "no key yet: after removal and restore the game has no key")
    left = prefix.keys(MAKER)
    check(list(left) == [MAKER] and not left[MAKER],
          f"no key yet: the maker's key is left empty, as the preset created it: {left}")
    wine(prefix.env, "reg", "delete", MAKER, "/f")  # whatever is left, for the next case
    backup.unlink(missing_ok=True)


def hand_set(prefix, guide):
    """2. Hand-set values under the game's key and beside it."""
    fixture = prefix.work / "hand-set.reg"
    fixture.write_bytes(HAND_SET.replace("\n", "\r\n").encode("utf-16"))
    prefix.reg("import", windows_path(fixture))
    start = prefix.export(GAME)
    start_values = values(parse_export(start))
    backup = backup_file(prefix, guide)

    code, output, questions = prefix.guide_command(guide.command("export"))
    check(backup.exists() and not questions,
          f"the backup command runs (exit {code}): {output.strip()!r}")
    if not backup.exists():
        return
    compare("the backup file", start_values, values(parse_export(backup.read_bytes())))

    # Afterwards the player changes another game of the same maker.
    prefix.reg("add", OTHER_GAME, "/v", "Volume", "/t", "REG_DWORD", "/d", "7", "/f")
    prefix.reg("add", MAKER, "/v", "Shared", "/d", "changed later", "/f")
    beside = values(prefix.keys(MAKER), outside=GAME)

    # Vorlane used twice, the steps followed each time.
    check(prefix.regedit(windows_path(GOLDEN / "high_config.reg")) == 0,
          "the high_config preset imported with regedit")
    backup_again(prefix, guide, backup, "after the high-spec preset")
    check(prefix.regedit(windows_path(GOLDEN / "default.reg")) == 0,
          "the default preset imported with regedit")
    imported = values(prefix.keys(GAME))
    check(any(imported.get(where) != text for where, text in start_values.items()),
          "the imports replaced hand-set values")

    code, output, questions = prefix.guide_command(guide.command("import"))
    check(code == 0 and not questions, f"the restore command runs (exit {code}): {output.strip()!r}")
    restored = values(prefix.keys(MAKER))
    compare("restored", start_values, restored)
    # What the restore cannot undo, as the guide says: the presets' values
    # that the backup did not hold.
    added = {where for where in values(golden_values()) if where not in start_values}
    left = {where for where in restored if where not in start_values and where[0].startswith(GAME)}
    check(left == added, f"after the restore, only the presets' values the backup lacked remain: "
                         f"{sorted(left ^ added)[:6] or len(left)}")
    compare("beside the game, after the restore", beside, values(prefix.keys(MAKER),
                                                                    outside=GAME))

    code, output, questions = prefix.guide_command(guide.command("delete"), lambda q: "y")
    named = len(questions) == 1 and re.search(re.escape(GAME) + r"(?![\\\w])", questions[0])
    check(code == 0 and named,
          f"the removal asks once, naming {GAME} (exit {code}): {questions}")
    check(prefix.export(GAME) is None, "the removal deletes the game's key")
    after = prefix.keys(MAKER)
    compare("beside the game, after the removal", beside, values(after, outside=GAME))
    check(sorted(after) == [MAKER, OTHER_GAME], f"keys beside the game: {sorted(after)}")

    check(prefix.regedit(windows_path(backup)) == 0, "the backup opened with regedit")
    end = prefix.export(GAME)
    check(end == start, "removal and restore give the export of the start, byte for byte"
          + ("" if end == start else f": {len(end or b'')} bytes, at the start {len(start)}"))
    compare("beside the game, at the end", beside, values(prefix.keys(MAKER),
                                                           outside=GAME))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--source", type=pathlib.Path, default=REPO)
    parser.add_argument("--work", type=pathlib.Path, required=True)
    options = parser.parse_args()
    shutil.rmtree(options.work, ignore_errors=True)
    options.work.mkdir(parents=True)
    guide = Guide(options.source.resolve(), options.work)
    for verb in ("export", "import", "delete"):
        print(f"the guide's {verb}: {guide.commands.get(verb)}")
    for verb in ("export", "import", "delete"):
        guide.command(verb)  # the steps name each; missing, the test fails here
    prefix = Prefix(options.work)
    # A persistent server for this prefix keeps each Wine command quick.
    run(["wineserver", "-p"], prefix.env)
    try:
        nothing_yet(prefix, guide)
        hand_set(prefix, guide)
    finally:
        run(["wineserver", "-k"], prefix.env)
    print("guide round trip: %d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
