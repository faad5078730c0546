#!/usr/bin/env python3
"""What a release gives players to back up and restore the game's settings,
run as players run it, under Wine's own cmd, reg and regedit: the two batch
files, double-clicked, and the lines of the guide that a player still types.

    guide_roundtrip.py --source ROOT --work DIR [--locale LOCALE]...

Writes the guide and the scripts as a release does (scripts/dist/
preset_summary.cpp built for this machine, then scripts/dist/player_guide.py).
The guide: every line a player types or copies (indented by four blanks,
in ASCII) is at most 60 characters, and its `reg import` line, one, runs as
written. The scripts: code page 936 with CR LF, the first line switching the console to
it, and the outcomes and questions written in them as the Chinese below.

Each script runs as a double click starts it: cmd on a console (a
pseudo-terminal), in the script's folder, for a player whose profile folder
has a Chinese name with a blank in it. A question is answered once its text
has appeared on the console, the closing key press likewise; a question
that does not come, or one that comes unasked for, fails the step. In a
scratch prefix, under each locale (the same steps):
  1. no key of the game yet: the backup writes an empty one; after both
     presets the backup again keeps it; the full restore says the backup is
     empty and asks twice, then leaves no key of the game;
  2. hand-set values under the game's key and beside it: the backup; the
     other game changes; the high-spec preset, the backup again (the first
     one kept byte for byte), the default preset; the guide's reg import
     brings every hand-set value back; the backup double-clicked too; the
     full restore, cancelled, changes nothing, and answered y, names the
     game's key, deletes it and imports the backup: the export of the start,
     byte for byte, and the other game as it was;
  3. an empty backup beside hand-set values (what a failed export left under
     the guide's old command): the full restore warns before its question,
     and cancelled there deletes nothing;
  4. backups that cannot be made, the game's values present: reg.exe kept
     from starting (as security software may), and a profile folder that
     does not exist (reg export cannot write): no file, the failure said.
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
# The player's profile folder: a Chinese name with a blank in it.
PROFILE = "C:\\users\\玩家 一号"
BACKUP = PROFILE + "\\CSO2-backup.reg"
# Where the player unpacked the zip.
DOWNLOADS = PROFILE + "\\Downloads\\Vorlane"
BACKUP_SCRIPT, RESTORE_SCRIPT = "备份游戏设置.cmd", "完全恢复游戏设置.cmd"
LONGEST_COMMAND = 60

# What the scripts say, as written for players: the outcome lines, the two
# questions, the warning about an empty backup and the closing line.
MADE = "结果：备份完成。"
KEPT = "结果：已经有备份文件，这次没有改动它。"
EMPTY = "结果：这台电脑上还没有游戏的设置，已写下一个空的备份文件。"
FAILED = "结果：备份失败，没有做成备份文件。"
DONT_IMPORT = "在做成备份之前，请不要导入预设。"
RESTORED = "结果：完成，游戏的设置已经回到备份时的状态。"
RESTORED_EMPTY = "结果：完成，游戏的注册表项已经删除，空的备份没有要导入的内容。"
CANCELLED = "结果：已取消，什么也没有改变。"
EMPTY_WARNING = "注意：这个备份文件是空的，里面没有游戏的设置。"
ASK_EMPTY = "仍然要删除吗？输入 y 并按回车继续，直接按回车取消："
ASK_DELETE = "确定删除吗？输入 y 并按回车删除，直接按回车取消："
CLOSE = "按任意键关闭这个窗口。"
# The empty backup: a registry script without keys.
EMPTY_FILE = b"REGEDIT4\r\n"

# What the player had set by hand before using Vorlane: values that the
# presets replace (ScreenWidth, volume, opt, Server's s1), values they leave
# alone, every type of value, text that is not ASCII, a subkey the presets do
# not name, and no Temp key (the default preset adds one). Beside the game,
# a value of the maker's key (with the characters that cmd reads as
# syntax, which its listing shows) and another game.
HAND_SET = r"""Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\NEXON]
"Shared"="the maker's own value"
"Quoted"="\"a\" & b | c ^ d < e > f %USERPROFILE% (g)"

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


def on_console(args, env, answers):
    """Runs a console program on a pseudo-terminal, as in a console window.
    answers: [(text, reply)] in order; each reply is typed once its text has
    appeared after the previous one. Returns the exit code (None when the
    program did not end), the output, and how many replies were typed."""
    master, slave = pty.openpty()
    tty.setraw(slave)  # Enter reaches Wine as CR, as a console window sends it
    # A wide console, so that Wine does not break the lines it prints.
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 300, 0, 0))
    process = subprocess.Popen([str(a) for a in args], env=env, stdin=slave, stdout=slave,
                               stderr=slave, start_new_session=True)
    os.close(slave)
    output, typed, seen, deadline = b"", 0, 0, time.monotonic() + TIMEOUT
    try:
        while time.monotonic() < deadline:
            ready, _, _ = select.select([master], [], [], 0.2)
            if ready:
                try:
                    data = os.read(master, 4096)
                except OSError:
                    data = b""
                if data:
                    output += data
                    text = ESCAPES.sub("", output.decode(errors="replace"))
                    if typed < len(answers):
                        at = text.find(answers[typed][0], seen)
                        if at >= 0:
                            seen = at + len(answers[typed][0])
                            os.write(master, answers[typed][1].encode() + b"\r")
                            typed += 1
                    continue
            if process.poll() is not None:
                break
        code = process.poll()
        if code is None:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
        return code, ESCAPES.sub("", output.decode(errors="replace")), typed
    finally:
        os.close(master)


class Release:
    """The guide and the scripts, written as a release writes them."""

    def __init__(self, source, work):
        summary = work / "preset_summary"
        subprocess.run(["g++", "-std=c++20", "-O1", f"-I{source}",
                        str(source / "scripts" / "dist" / "preset_summary.cpp"), "-o", str(summary)],
                       check=True)
        tsv = work / "presets.tsv"
        tsv.write_bytes(subprocess.run([str(summary)], check=True, capture_output=True).stdout)
        self.folder = work / "dist"
        self.folder.mkdir()
        self.guide = self.folder / "使用说明.txt"
        subprocess.run([sys.executable, str(source / "scripts" / "dist" / "player_guide.py"),
                        "--source", str(source), "--summary", str(tsv), "--out", str(self.guide),
                        "--scripts", str(self.folder)], check=True)
        text = self.guide.read_bytes().decode("utf-8-sig")
        # A command stands on a line of its own, indented by four blanks, and
        # is ASCII; the guide's indented prose is Chinese.
        self.commands = [line[4:] for line in text.split("\r\n")
                         if re.fullmatch(r"    [!-~][ -~]*", line)]

    def command(self, verb):
        lines = [line for line in self.commands if re.match(rf"reg {verb}\b", line)]
        if len(lines) != 1:
            raise SystemExit(f"FAIL the guide needs one `reg {verb}` command line; "
                             f"it gives {len(lines)}: {lines}")
        return lines[0]


def check_guide(release):
    print("the guide's command lines:", *release.commands, sep="\n    ")
    long = [line for line in release.commands if len(line) > LONGEST_COMMAND]
    check(release.commands and not long,
          f"every line the guide has players type is at most {LONGEST_COMMAND} characters: "
          f"{[(len(line), line) for line in long]}")
    text = release.guide.read_bytes().decode("utf-8-sig")
    check(f"「{BACKUP_SCRIPT}」" in text and f"「{RESTORE_SCRIPT}」" in text,
          "the guide names both scripts")


def check_script_bytes(release):
    """What cmd reads: code page 936, CR LF, the first line ASCII and
    switching the console to 936; the players' texts in it as written above."""
    texts = {BACKUP_SCRIPT: [MADE, KEPT, EMPTY, FAILED, DONT_IMPORT, CLOSE],
             RESTORE_SCRIPT: [RESTORED, RESTORED_EMPTY, CANCELLED, EMPTY_WARNING, ASK_EMPTY,
                              ASK_DELETE, CLOSE]}
    for name, wanted in texts.items():
        data = (release.folder / name).read_bytes()
        check(data.startswith(b"@chcp 936 >nul\r\n"),
              f"{name} starts by switching to code page 936")
        check(b"\n" not in data.replace(b"\r\n", b"") and b"\r" not in data.replace(b"\r\n", b""),
              f"{name}: CR LF line ends only")
        missing = [text for text in wanted if text.encode("cp936") not in data]
        check(not missing, f"{name} holds its texts in code page 936: missing {missing}")


class Prefix:
    def __init__(self, work, locale):
        self.root = work / "prefix"
        self.work = work
        self.env = dict(os.environ, WINEPREFIX=str(self.root), LC_ALL=locale)
        code, out = run([REPO / "scripts" / "wine" / "prefix", self.root], self.env)
        if code != 0:
            print(out)
            raise SystemExit("cannot make the scratch Wine prefix")
        # The player's profile: real folders inside the prefix (a new prefix's
        # own Desktop and Documents are links into the Linux home).
        for folder in (PROFILE, DOWNLOADS):
            self.unix_path(folder).mkdir(parents=True, exist_ok=True)
        self.steps = 0
        # cmd sets the profile folder, then starts the script in its own
        # folder, as Explorer does on a double click.
        self.launcher = work / "double-click.cmd"
        # Control passes to the script (no call), so that its exit code is
        # cmd's, as on a double click.
        self.launcher.write_bytes(b'@echo off\r\nset "USERPROFILE=%~1"\r\ncd /d "%~dp2"\r\n'
                                  b'"%~2"\r\n')

    def unix_path(self, path):
        drive, _, rest = path.partition(":\\")
        if drive.upper() != "C":
            raise SystemExit(f"not a path on drive C: {path}")
        return self.root / "drive_c" / pathlib.Path(*rest.split("\\"))

    def install(self, release):
        for name in (BACKUP_SCRIPT, RESTORE_SCRIPT):
            shutil.copy(release.folder / name, self.unix_path(DOWNLOADS + "\\" + name))

    def console(self, args, answers=()):
        return on_console([REPO / "scripts" / "wine" / "exec", *args], self.env, list(answers))

    def double_click(self, script, answers=(), profile=PROFILE):
        """Runs a script as a double click does, answering its questions;
        the closing key press last."""
        return self.console(["cmd", "/c", windows_path(self.launcher), profile,
                             DOWNLOADS + "\\" + script], [*answers, (shown(CLOSE), "")])

    def guide_command(self, line):
        """One of the guide's command lines, as pasted at the prompt of a
        player whose profile folder is PROFILE."""
        self.steps += 1
        batch = self.work / f"step{self.steps}.cmd"
        batch.write_bytes(f'@echo off\r\nset "USERPROFILE=%~1"\r\n{line}\r\n'.encode("ascii"))
        return self.console(["cmd", "/c", windows_path(batch), PROFILE])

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

    def silent_import(self, name, text):
        """A registry script imported by regedit /s (reg may be kept from
        starting)."""
        return wine(self.env, "regedit", "/s", windows_path(write_reg(self, name, text)))[0]

    def clear(self):
        """No key of the maker, no backup: the state before each case."""
        wine(self.env, "reg", "delete", MAKER, "/f")
        self.unix_path(BACKUP).unlink(missing_ok=True)


# How cmd shows the scripts' text: set by probe_code_page.
READ_AS = "cp936"


def shown(text):
    return text.encode("cp936").decode(READ_AS, errors="replace")


def probe_code_page(prefix):
    """The code page this cmd reads a batch file in after chcp 936. Windows
    takes the console's; Wine 8's cmd takes the OEM code page of the locale,
    whatever chcp set (437 under en_US)."""
    global READ_AS
    probe = prefix.work / "probe.cmd"
    probe.write_bytes(b"@chcp 936 >nul\r\n@echo " + CLOSE.encode("cp936") + b"\r\n")
    _, output, _ = prefix.console(["cmd", "/c", windows_path(probe)])
    for code_page in ("cp936", "cp437", "cp850"):
        if CLOSE.encode("cp936").decode(code_page, errors="replace") in output:
            READ_AS = code_page
            break
    else:
        raise SystemExit(f"FAIL cmd shows the probe as none of the code pages known: {output!r}")
    if READ_AS == "cp936":
        print("cmd reads the scripts in code page 936: their text is checked as written")
    else:
        print(f"note: this Wine's cmd reads batch files in {READ_AS} whatever chcp set; the "
              "scripts' Chinese is checked as written under zh_CN.UTF-8, and here as that "
              "code page shows its bytes")


def outcome(output):
    """The outcome line: the last that starts with 结果 as shown."""
    lines = [line.strip() for line in output.splitlines() if line.strip().startswith(shown("结果"))]
    return lines[-1] if lines else None


def backup_step(prefix, step, want, code_wanted=0, profile=PROFILE):
    code, output, typed = prefix.double_click(BACKUP_SCRIPT, profile=profile)
    said = outcome(output)
    check(code == code_wanted and said == shown(want) and typed == 1,
          f"{step}: the backup says {want} (exit {code}, {typed} key presses): {said!r}")
    return output


def restore_step(prefix, step, answers, want, code_wanted=0):
    code, output, typed = prefix.double_click(
        RESTORE_SCRIPT, [(shown(question), reply) for question, reply in answers])
    said = outcome(output)
    check(code == code_wanted and said == shown(want) and typed == len(answers) + 1,
          f"{step}: the full restore asks {len(answers)} question(s) and says {want} "
          f"(exit {code}, {typed} answers typed): {said!r}")
    return output


def nothing_yet(prefix, release):
    """1. The game has no key yet."""
    backup = prefix.unix_path(BACKUP)
    backup_step(prefix, "no key yet", EMPTY)
    check(backup.exists() and backup.read_bytes() == EMPTY_FILE,
          f"no key yet: the backup is a bare REGEDIT4 header: "
          f"{backup.read_bytes() if backup.exists() else 'no file'!r}")
    check(prefix.export(GAME) is None, "no key yet: the backup makes no key")
    check(prefix.regedit(windows_path(GOLDEN / "high_config.reg")) == 0,
          "no key yet: the high-spec preset imported with regedit")
    backup_step(prefix, "no key yet, after the high-spec preset", KEPT)
    check(backup.read_bytes() == EMPTY_FILE, "no key yet: the backup again keeps the empty one")
    check(prefix.regedit(windows_path(GOLDEN / "default.reg")) == 0,
          "no key yet: the default preset imported with regedit")

    output = restore_step(prefix, "no key yet", [(ASK_EMPTY, "y"), (ASK_DELETE, "y")],
                          RESTORED_EMPTY)
    check(shown(EMPTY_WARNING) in output, "no key yet: the full restore says the backup is empty")
    check(prefix.export(GAME) is None, "no key yet: after the full restore the game has no key")
    code, output, _ = prefix.guide_command(release.command("import"))
    check(code == 0, f"no key yet: the guide's restore of that backup runs (exit {code})")
    check(prefix.export(GAME) is None, "no key yet: after it too the game has no key")
    left = prefix.keys(MAKER)
    check(list(left) == [MAKER] and not left[MAKER],
          f"no key yet: the maker's key is left empty, as the preset created it: {left}")


def hand_set(prefix, release):
    """2. Hand-set values under the game's key and beside it."""
    prefix.reg("import", windows_path(write_reg(prefix, "hand-set.reg", HAND_SET)))
    start = prefix.export(GAME)
    start_values = values(parse_export(start))
    backup = prefix.unix_path(BACKUP)

    backup_step(prefix, "hand-set", MADE)
    if not check(backup.exists(), "hand-set: the backup file is there"):
        return
    first = backup.read_bytes()
    compare("the backup file", start_values, values(parse_export(first)))

    # Afterwards the player changes another game of the same maker.
    prefix.reg("add", OTHER_GAME, "/v", "Volume", "/t", "REG_DWORD", "/d", "7", "/f")
    prefix.reg("add", MAKER, "/v", "Shared", "/d", "changed later", "/f")
    beside = values(prefix.keys(MAKER), outside=GAME)

    # Vorlane used twice, the steps followed each time.
    check(prefix.regedit(windows_path(GOLDEN / "high_config.reg")) == 0,
          "the high-spec preset imported with regedit")
    backup_step(prefix, "after the high-spec preset", KEPT)
    check(backup.read_bytes() == first, "the backup again leaves the first backup byte for byte")
    check(prefix.regedit(windows_path(GOLDEN / "default.reg")) == 0,
          "the default preset imported with regedit")
    imported = prefix.export(GAME)
    check(any(values(parse_export(imported)).get(where) != text
              for where, text in start_values.items()), "the imports replaced hand-set values")

    code, output, _ = prefix.guide_command(release.command("import"))
    check(code == 0, f"the guide's restore line runs (exit {code}): {output.strip()!r}")
    restored = values(prefix.keys(MAKER))
    compare("restored by the guide's line", start_values, restored)
    # What a restore cannot undo, as the guide says: the presets' values
    # that the backup did not hold.
    added = {where for where in values(golden_values()) if where not in start_values}
    left = {where for where in restored if where not in start_values and where[0].startswith(GAME)}
    check(left == added, f"after the restore, only the presets' values the backup lacked remain: "
                         f"{sorted(left ^ added)[:6] or len(left)}")
    # The other way back: the backup double-clicked, after a preset again.
    check(prefix.regedit(windows_path(GOLDEN / "high_config.reg")) == 0,
          "the high-spec preset imported again")
    check(values(prefix.keys(GAME)) != restored, "the preset changed the restored values")
    check(prefix.regedit(BACKUP) == 0, "the backup double-clicked (regedit)")
    compare("restored by a double click", start_values, values(prefix.keys(GAME)))
    compare("beside the game, after the restores", beside, values(prefix.keys(MAKER), outside=GAME))

    # The full restore: cancelled first, then answered yes.
    before = prefix.export(GAME)
    output = restore_step(prefix, "cancelled", [(ASK_DELETE, "")], CANCELLED, 2)
    check(prefix.export(GAME) == before, "the cancelled full restore changes nothing")
    output = restore_step(prefix, "hand-set", [(ASK_DELETE, "y")], RESTORED)
    asked = output.split(shown(ASK_DELETE))[0]
    check(re.search(r"^\s*" + re.escape(GAME) + r"\s*$", asked, re.M) is not None
          and shown(ASK_EMPTY) not in asked,
          "the full restore names the game's key on a line of its own before asking")
    end = prefix.export(GAME)
    check(end == start, "the full restore gives the export of the start, byte for byte"
          + ("" if end == start else f": {len(end or b'')} bytes, at the start {len(start)}"))
    after = prefix.keys(MAKER)
    compare("beside the game, after the full restore", beside, values(after, outside=GAME))
    check(sorted(after) == sorted([MAKER, OTHER_GAME] + [key for key in after
                                                         if key.startswith(GAME)]),
          f"no keys beside the game but the maker's and the other game's: {sorted(after)}")


def empty_from_failure(prefix):
    """3. An empty backup beside values the game has: what the guide's old
    command left when reg export failed."""
    prefix.reg("import", windows_path(write_reg(prefix, "hand-set.reg", HAND_SET)))
    prefix.unix_path(BACKUP).write_bytes(EMPTY_FILE)
    start = prefix.export(GAME)
    output = restore_step(prefix, "an empty backup", [(ASK_EMPTY, "")], CANCELLED, 2)
    check(shown(EMPTY_WARNING) in output.split(shown(ASK_EMPTY))[0],
          "an empty backup: the full restore warns before its first question")
    check(shown(ASK_DELETE) not in output, "an empty backup: cancelled at the warning, "
                                           "the delete question never comes")
    check(prefix.export(GAME) == start, "an empty backup: cancelled, the game's key is as it was")


REG_OFF = """Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\\Software\\Wine\\DllOverrides]
"reg.exe"="%s"
"""


def cannot_back_up(prefix):
    """4. Backups that cannot be made, the game's values present."""
    prefix.reg("import", windows_path(write_reg(prefix, "hand-set.reg", HAND_SET)))
    backup = prefix.unix_path(BACKUP)
    # Wine starts no program whose override is disabled: cmd cannot run reg.
    check(prefix.silent_import("reg-off.reg", REG_OFF % "") == 0, "reg.exe kept from starting")
    output = backup_step(prefix, "reg cannot start", FAILED, 1)
    check(shown(DONT_IMPORT) in output, "reg cannot start: the backup says not to import")
    check(not backup.exists(), "reg cannot start: no backup file, not an empty one")
    prefix.silent_import("reg-on.reg", REG_OFF.replace('"%s"', "-"))
    check(wine(prefix.env, "reg", "query", GAME)[0] == 0, "reg starts again")
    # reg export cannot write where the folder does not exist.
    missing = "C:\\users\\不存在的文件夹"
    backup_step(prefix, "a profile folder that does not exist", FAILED, 1, profile=missing)
    check(not prefix.unix_path(missing).exists(), "no profile folder, and no file in one")


def write_reg(prefix, name, text):
    path = prefix.work / name
    path.write_bytes(text.replace("\n", "\r\n").encode("utf-16"))
    return path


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



def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--source", type=pathlib.Path, default=REPO)
    parser.add_argument("--work", type=pathlib.Path, required=True)
    parser.add_argument("--locale", action="append",
                        help="LC_ALL for Wine (default: zh_CN.UTF-8, then en_US.UTF-8)")
    options = parser.parse_args()
    shutil.rmtree(options.work, ignore_errors=True)
    options.work.mkdir(parents=True)
    release = Release(options.source.resolve(), options.work)
    check_guide(release)
    release.command("import")  # the guide's restore line; missing, the test fails here
    check_script_bytes(release)
    for locale in options.locale or ["zh_CN.UTF-8", "en_US.UTF-8"]:
        print(f"under LC_ALL={locale}")
        work = options.work / locale
        work.mkdir()
        prefix = Prefix(work, locale)
        # A persistent server for this prefix keeps each Wine command quick.
        run(["wineserver", "-p"], prefix.env)
        try:
            probe_code_page(prefix)
            prefix.install(release)
            for case in (nothing_yet, hand_set):
                prefix.clear()
                case(prefix, release)
            for case in (empty_from_failure, cannot_back_up):
                prefix.clear()
                case(prefix)
        finally:
            run(["wineserver", "-k"], prefix.env)
    print("guide round trip: %d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
