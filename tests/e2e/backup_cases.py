#!/usr/bin/env python3
"""End-to-end cases of vorlane-backup.exe, run by run_e2e.py's machinery: the
shipped program under Wine, on the command line (/backup, /restore,
/full-restore, /list, /?) and through its window, driven by real input. Each
case is judged by what the registry, the history's folder and the profile
folder hold afterwards, against values written by hand here; the game's key
is read back with Wine's own `reg export`, never with the program, and every
snapshot is read here, never through the program.

    backup_cases.py --backup-exe EXE [--shots DIR] [--backup-and-full-restore-only]
                    <the options of run_e2e.py>

EXE is vorlane-backup.exe (or its 64-bit twin where run_e2e.py's exe is
vorlane.exe's). DIR receives screenshots of the window in its states, named
by locale. --backup-and-full-restore-only cuts the round trip down to one
backup and one full restore (for the emulated machine, where every step is
slow).

backup_fault_cases.py imports the helpers of this module (Profile, History,
prepare, run, expect, export, check_state, set_player, import_script,
import_preset, reg_script, expected, game_part, with_preset, read_reg,
check_snapshot, before_named, last_line, listed, start_window, click_button,
outcome_box, question_box, shot, read_options...) and the names of the
history's folder and its files (HISTORY, LOCK, JOURNAL, SNAPSHOT, NOTE,
HISTORY_NOTE): their names and arguments stay.
"""

import argparse
import datetime
import os
import re
import subprocess
import sys
import time
from pathlib import Path

import install_cases as install
import run_e2e as e2e
from run_e2e import E2E, Failure, check, poll

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
import reg_file  # noqa: E402

BACKUP_EXE = None  # --backup-exe
SHOTS = None  # --shots
SHORT_ROUND = False  # --backup-and-full-restore-only

NEXON = "HKEY_CURRENT_USER\\Software\\NEXON"
GAME = NEXON + "\\CSO2"
SETTINGS = GAME + "\\Settings"
OTHER = NEXON + "\\Other"
BACKUP = "CSO2-backup.reg"
EXE_NAME = "vorlane-backup.exe"

# The history's folder in the profile folder, and what it holds besides
# the snapshots.
HISTORY = "Vorlane-backups"
LOCK = "lock"
JOURNAL = "restore-journal.txt"
SNAPSHOT = re.compile(r"CSO2-(\d{6})-(\d{4})(\d\d)(\d\d)-(\d\d)(\d\d)(\d\d)\.reg")
# A snapshot's two note lines: local time and whether the key was there;
# then the sequence number, the time in UTC and why it was made.
NOTE = re.compile(r"; vorlane-backup (\d{4}-\d\d-\d\d \d\d:\d\d:\d\d) (key-present|key-absent)")
HISTORY_NOTE = re.compile(r"; vorlane-history (\d{6}) (\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)Z "
                          r"(backup|before-restore|before-put-back)")
MADE_BY_BACKUP, BEFORE_RESTORE, BEFORE_PUT_BACK = "backup", "before-restore", "before-put-back"
TIME_FORMAT = "%Y-%m-%d %H:%M:%S"
PLAYERS_ZONE = "CST-8"
# /list: NAME DATE TIME ORIGIN HOLDS [default], one ASCII line a snapshot.
LIST_LINE = re.compile(r"(\S+) (\d{4}-\d\d-\d\d \d\d:\d\d:\d\d|---------- --:--:--) "
                       r"(\S+) (\S+)( default)?")

# The command line's exit codes.
DONE, FAILED, USAGE, DECIDE, BUSY = 0, 1, 2, 3, 4

# The window: its title and class, the list of the history and the three
# buttons; the dialog of a restore left unfinished and its buttons.
TITLE = "Vorlane 备份与恢复"
WINDOW_CLASS = "VorlaneBackupWindow"
PURPOSE_LINE, HISTORY_LIST, BACK_UP, RESTORE, FULL_RESTORE = 100, 103, 104, 105, 106
PENDING_TEXT = 200
IDOK, IDCANCEL, IDYES, IDNO = 1, 2, 6, 7
PUT_BACK_BUTTON, FINISH_BUTTON, KEEP_BUTTON = 201, 202, 203
# A line of the list: when (local time), why it was made, what it holds.
LINE_SEPARATOR = "\u3000"
ORIGIN_WORDS = {"backup": "备份", "before-restore": "恢复之前", "before-put-back": "放回之前"}
HOLDS_WORDS = {"own": "你自己的设置", "preset": "预设的按键（opt）"}
FULL_RESTORE_QUESTION = "让游戏的设置变得和选中的这一份完全一样吗？"
OPT_CHANGES = "按键设置（opt）会改变。"
KEPT_AS_IT_IS = "游戏的设置保持现在的样子"

# Texts of the outcomes, as a player reads them.
BACKUP_MADE = "备份完成"
BACKUP_KEPT = "完全一样，不用再存一份"
EMPTY_BACKUP = "已经写下一个空的备份"
FULLY_RESTORED = "完全恢复完成：游戏的设置已经和所选的备份完全一样"
RESTORED = "恢复完成：所选备份里的设置已经写回游戏"
NOTHING_TO_RESTORE = "没有什么可以写回"
CANCELLED = "已取消，什么都没有改动。"
NO_DEFAULT = "还没有一个存着你自己设置的备份"
UNFINISHED = "上次的恢复没有完成"
DECIDE_IN_WINDOW = "请双击本程序，在窗口里决定怎么处理。"
UNKNOWN_SNAPSHOT = "没有叫 {} 的备份"
USAGE_TEXT = "用法：vorlane-backup.exe [/backup | /restore [名字] | /full-restore [名字] | /list | /?]"
BUSY_TEXT = "备份与恢复程序已经在运行"
NOT_A_BACKUP = "不是游戏设置的备份"
# Where a restore's outcome names the snapshot of the key as it was.
BEFORE_IN_TEXT = re.compile(r"恢复之前的设置存在 (.+?\.reg)")


# Values as the registry holds them, written by hand: (kind, data). Each kind
# has its .reg form and the form Wine's reg export gives it (as read below).


def utf16z(text):
    return text.encode("utf-16-le") + b"\0\0"


def hex_list(data):
    return ",".join(f"{b:02x}" for b in data)


def quoted(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def reg_data(kind, data):
    """The value's data as a .reg line has it, and as read_reg below gives it."""
    if kind == "sz":
        return quoted(data), ("sz", data)
    if kind == "dword":
        return f"dword:{data:08x}", ("dword", f"{data:08x}")
    raw = {"binary": lambda d: d, "expand": utf16z, "qword": lambda d: d.to_bytes(8, "little"),
           "multi": lambda d: b"".join(utf16z(s) for s in d) + b"\0\0"}[kind](data)
    prefix = {"binary": "hex", "expand": "hex(2)", "multi": "hex(7)", "qword": "hex(b)"}[kind]
    return f"{prefix}:{hex_list(raw)}", (prefix, hex_list(raw))


# The player's own settings: every kind of value, a default value, a string
# that needs escapes, an empty binary value and an empty subkey.
PLAYER = {
    GAME: [("", "sz", "玩家自己的默认值"), ("s1", "sz", "20873961452"),
           ("quote", "sz", 'say "hi" \\ C:\\game')],
    GAME + "\\CSO2Launcher": [("count", "dword", 42), ("path", "expand", "%USERPROFILE%\\CSO2"),
                              ("servers", "multi", ["上海 1", "b"]),
                              ("stamp", "qword", 0x0102030405060708)],
    SETTINGS: [("opt", "binary", bytes(range(256)) * 2), ("volume", "sz", "0.5"),
               ("none", "binary", b""), ('a "name" \\ with = in it', "dword", 0)],
    GAME + "\\Empty": [],
}
# Another game of the same maker, and a key whose name begins with the
# game's: no action of the program may touch them.
ANOTHER_GAME = {
    OTHER: [("", "sz", "另一个游戏"), ("keep", "dword", 7)],
    OTHER + "\\Sub": [("n", "sz", "x")],
    GAME + "-beta": [("keep", "sz", "beta")],
}


# The registry editor's hex layout, which earlier releases wrote too: a line
# that has reached this many characters after a byte's comma goes on, after
# a backslash, on the next line after two blanks.
HEX_WRAP_COLUMN = 77


def wrapped(head, form):
    """A value's line, its name part `head` and its data's .reg form (hex
    kinds), in the registry editor's hex layout."""
    prefix, _, data = form.partition(":")
    out = f"{head}{prefix}:"
    column = len(out)
    digits = data.split(",") if data else []
    for i, byte in enumerate(digits):
        out += byte
        if i + 1 == len(digits):
            break
        out += ","
        column += 3
        if column >= HEX_WRAP_COLUMN:
            out += "\\\r\n  "
            column = 2
    return out


def reg_script(tree, notes=(), wrap=False):
    """A 5.00 script of the tree; `notes`: comment lines after the version
    line, as the program writes its note; `wrap`: hex data in the registry
    editor's layout."""
    lines = [reg_file.HEADER, ""]
    if notes:
        lines += [*notes, ""]
    for key, values in tree.items():
        lines.append(f"[{key}]")
        for name, kind, data in values:
            head, form = ("@" if name == "" else quoted(name)) + "=", reg_data(kind, data)[0]
            hex_form = kind not in ("sz", "dword")
            lines.append(wrapped(head, form) if wrap and hex_form else head + form)
        lines.append("")
    return ("\r\n".join(lines) + "\r\n").encode("utf-16")


def expected(*trees, above=()):
    """The keys and values of the trees as read_reg gives them (a later
    tree's value replaces an earlier one's); `above` adds keys that a script
    creates as parents."""
    keys, values = set(above), {}
    for tree in trees:
        for key, entries in tree.items():
            keys.add(key)
            for name, kind, data in entries:
                values[(key, name)] = reg_data(kind, data)[1]
    return keys, values


def player_and_other():
    return expected(PLAYER, ANOTHER_GAME, above=(NEXON,))


def game_part(state):
    """The part of a NEXON state under the game's key."""
    keys, values = state
    inside = lambda key: key == GAME or key.startswith(GAME + "\\")
    return ({k for k in keys if inside(k)}, {w: v for w, v in values.items() if inside(w[0])})


NO_SETTINGS = (set(), {})


def with_preset(state, preset):
    """A state after importing a preset's golden script on top (reg import
    adds and replaces)."""
    keys, values = install.roundtrip.expectation(install.golden(preset))
    return state[0] | keys, {**state[1], **values}


def read_reg(data, where):
    """Keys and values of a UTF-16LE 5.00 script (comment lines skipped), and
    its comment lines."""
    check(data.startswith(b"\xff\xfe"), f"{where} does not start with a UTF-16LE byte order mark")
    try:
        keys, values, notes, _ = reg_file.parse(data[2:].decode("utf-16-le"))
    except (reg_file.Unreadable, UnicodeDecodeError) as error:
        raise Failure(f"{where}: {error}") from None
    return keys, values, notes


def differences(label, want, got):
    """What differs between two states, in short, or None."""
    if got is None:
        return f"{label}: the key is missing"
    lines = []
    for key in sorted(want[0] - got[0]):
        lines.append(f"key missing: {key}")
    for key in sorted(got[0] - want[0]):
        lines.append(f"unexpected key: {key}")
    for where in sorted(want[1].keys() | got[1].keys()):
        w, g = want[1].get(where), got[1].get(where)
        if w != g:
            lines.append(f"{where[0]} {where[1]!r}: {str(g)[:60]}, expected {str(w)[:60]}")
    return f"{label}: " + "; ".join(lines[:8]) if lines else None


def check_state(label, want, got):
    difference = differences(label, want, got)
    if difference:
        raise Failure(difference)


# The session's registry and profile folder


def export(session, key=NEXON):
    """The key's keys and values as Wine's reg export writes them, or None
    where there is no such key."""
    target = session.e2e / "export.reg"
    target.unlink(missing_ok=True)
    try:
        session.wine_again("reg", "export", key, E2E + "\\export.reg", "/y")
    except Failure:
        check(not target.exists() or not target.stat().st_size, f"reg export of {key} failed")
        return None
    keys, values, _ = read_reg(target.read_bytes(), f"the export of {key}")
    return keys, values


def import_script(session, data, name="set.reg"):
    (session.e2e / name).write_bytes(data)
    session.wine_again("reg", "import", E2E + "\\" + name)
    session.note(f"imported {name}")


def import_preset(session, preset):
    """A preset's golden script imported, as the player's click on the main
    program's button has the registry editor do."""
    import_script(session, install.golden(preset).read_bytes(), "preset.reg")


def set_player(session, *extra):
    import_script(session, reg_script({**PLAYER, **ANOTHER_GAME}))
    for tree in extra:
        import_script(session, reg_script(tree), "extra.reg")


class Profile:
    """The prefix's profile folder (USERPROFILE): the earlier releases'
    files, and the history's folder."""

    def __init__(self, session):
        users = session.prefix / "drive_c" / "users"
        names = [p.name for p in users.iterdir() if p.name != "Public" and p.is_dir()]
        check(len(names) == 1, f"profile folders in the prefix: {names}")
        self.unix = users / names[0]
        self.windows = f"C:\\users\\{names[0]}"
        self.backup = self.unix / BACKUP
        self.history = self.unix / HISTORY

    def files(self):
        """Every CSO2-* entry of the profile folder: name -> bytes (None for
        a folder)."""
        return {p.name: None if p.is_dir() else p.read_bytes()
                for p in self.unix.iterdir() if p.name.startswith("CSO2")}

    def history_files(self):
        """Everything in the history's folder: name -> bytes (None for a
        folder)."""
        if not self.history.is_dir():
            return {}
        return {p.name: None if p.is_dir() else p.read_bytes() for p in self.history.iterdir()}

    def listing(self):
        entries = [(n, d) for n, d in self.files().items()]
        entries += [(HISTORY + "\\" + n, d) for n, d in self.history_files().items()]
        return ", ".join(f"{n} ({'folder' if d is None else f'{len(d)} bytes'})"
                         for n, d in sorted(entries)) or "no file"


def prepare(session):
    """The program in the session's folder; returns the profile folder."""
    (session.e2e / EXE_NAME).write_bytes(BACKUP_EXE.read_bytes())
    session.app_path = E2E + "\\" + EXE_NAME
    profile = Profile(session)
    check(not profile.files() and not profile.history.exists(),
          f"the new prefix holds {profile.listing()}")
    return profile


def run(session, switch, output="file", timeout=None):
    """vorlane-backup.exe SWITCH (a text, or a list of arguments) with its
    output sent to a file (or a pipe): its exit code and that output,
    decoded as UTF-8."""
    timeout = 3 * e2e.POLL if timeout is None else timeout
    args = [switch] if isinstance(switch, str) else list(switch)
    shown = " ".join(args)
    number = len(list(session.folder.glob("run*.out"))) + 1
    out_path = session.folder / f"run{number}.out"
    err_path = session.folder / f"run{number}.err"
    command = [session.env["WINE"], session.app_path, *args]
    with open(err_path, "wb") as errors:
        try:
            if output == "pipe":
                done = subprocess.run(command, env=session.env, stdout=subprocess.PIPE,
                                      stderr=errors, timeout=timeout, cwd=session.folder)
                out_path.write_bytes(done.stdout)
            else:
                with open(out_path, "wb") as out:
                    done = subprocess.run(command, env=session.env, stdout=out, stderr=errors,
                                          timeout=timeout, cwd=session.folder)
        except subprocess.TimeoutExpired:
            raise Failure(f"{EXE_NAME} {shown} still runs after {timeout:g} s") from None
    data = out_path.read_bytes()
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        raise Failure(f"{EXE_NAME} {shown} printed what is not UTF-8: {data[:80]!r}") from None
    session.note(f"{EXE_NAME} {shown} (output to a {output}): exit code {done.returncode}, "
                 f"{text.strip()!r}")
    return done.returncode, text


def expect(session, switch, code, *texts, output="file"):
    got, text = run(session, switch, output)
    shown = switch if isinstance(switch, str) else " ".join(switch)
    check(got == code, f"{shown} exited with {got}, expected {code}: {text.strip()!r}")
    for part in texts:
        check(part in text, f"{shown} printed {text.strip()!r}, without {part!r}")
    return text


def last_line(text):
    """The output's last line: where /backup names its snapshot."""
    check(text.endswith("\r\n"), f"the output does not end with a line end: {text!r}")
    return text[:-2].split("\r\n")[-1]


def before_named(profile, text):
    """The file name of the snapshot a restore's outcome names as the key
    before it, which must be in the history's folder."""
    found = BEFORE_IN_TEXT.search(text)
    check(found, f"the outcome names no snapshot of the key before: {text.strip()!r}")
    folder = f"{profile.windows}\\{HISTORY}\\"
    check(found[1].lower().startswith(folder.lower()),
          f"the outcome names {found[1]}, which is not in {folder}")
    return found[1][len(folder):]


# Snapshots


def parse_time(text):
    return datetime.datetime.strptime(text, TIME_FORMAT)


def name_time(name):
    """The local time a snapshot's name gives, as /list prints it."""
    m = SNAPSHOT.fullmatch(name)
    check(m, f"{name} is not a snapshot's name")
    return "{}-{}-{} {}:{}:{}".format(*m.groups()[1:])


def check_snapshot(name, data, number, reason, want):
    """The snapshot is a UTF-16LE 5.00 script named by its number and local
    time, whose two note lines say that number, that reason, when (local and
    UTC, both now as this machine's clock and zone have it) and whether the
    key was there, and which holds exactly `want` (NO_SETTINGS: the key was
    absent)."""
    m = SNAPSHOT.fullmatch(name)
    check(m, f"{name} is not a snapshot's name")
    keys, values, notes = read_reg(data, name)
    check(len(notes) == 2, f"{name} has the comment lines {notes}, expected two")
    note, history = NOTE.fullmatch(notes[0]), HISTORY_NOTE.fullmatch(notes[1])
    check(note and history, f"{name} has the comment lines {notes}")
    absent = want == NO_SETTINGS
    check(note[2] == ("key-absent" if absent else "key-present"),
          f"{name} says {note[2]}, expected {'key-absent' if absent else 'key-present'}")
    check(int(m[1]) == number and history[1] == f"{number:06d}",
          f"{name} says number {history[1]}, expected {number:06d} in its name and note")
    check(history[3] == reason, f"{name} says it was made for {history[3]}, expected {reason}")
    check(name_time(name) == note[1], f"{name}'s name and its note ({note[1]}) differ in time")
    local, utc = parse_time(note[1]), parse_time(history[2])
    now = datetime.datetime.now().astimezone()
    offset = now.utcoffset()
    check(local - utc == offset,
          f"{name}: local {local} and UTC {utc} are not {offset} apart, as this zone has it")
    check(abs(now.replace(tzinfo=None) - local) < datetime.timedelta(minutes=10),
          f"{name} says it was made at {local}; it is {now:%Y-%m-%d %H:%M:%S} now")
    check_state(name, want, (keys, values))


class History:
    """The snapshots a case expects in the history's folder, oldest first,
    each (reason, state) as written by hand in the case; and the bytes of
    each once seen, which must never change."""

    def __init__(self, profile):
        self.profile = profile
        self.expected = []
        self.seen = {}

    def add(self, reason, state):
        self.expected.append((reason, state))

    def check(self, where, also=()):
        """The folder holds the lock, exactly the expected snapshots
        (numbered 1, 2, ... in that order, none changed since it was last
        seen) and the files named in `also`: no journal, no .partial, nothing
        else. Returns the snapshots' names."""
        files = self.profile.history_files()
        names = sorted(n for n in files if SNAPSHOT.fullmatch(n))
        others = sorted(set(files) - set(names) - {LOCK} - set(also))
        check(JOURNAL not in others, f"{where}: a restore's journal is left: {others}")
        check(not others, f"{where}: the history's folder also holds {others}")
        missing = sorted(set(also) - set(files))
        check(not missing, f"{where}: the history's folder lacks {missing}")
        check(len(names) == len(self.expected),
              f"{where}: {len(names)} snapshots, expected {len(self.expected)}: {names}")
        for number, (name, (reason, state)) in enumerate(zip(names, self.expected), 1):
            data = files[name]
            check(data is not None, f"{where}: {name} is a folder")
            try:
                check_snapshot(name, data, number, reason, state)
            except Failure as error:
                raise Failure(f"{where}: {error}") from None
            check(self.seen.get(name, data) == data, f"{where}: {name} changed")
            self.seen[name] = data
        return names


def listed(session, output="file"):
    """/list's lines, each (name, when, origin, holds, default)."""
    text = expect(session, "/list", DONE, output=output)
    check(text.isascii(), f"/list printed what is not ASCII: {text!r}")
    if not text:
        return []
    check(text.endswith("\r\n"), f"/list's output does not end with a line end: {text!r}")
    lines = []
    for line in text[:-2].split("\r\n"):
        m = LIST_LINE.fullmatch(line)
        check(m, f"/list printed the line {line!r}")
        lines.append((m[1], m[2], m[3], m[4], bool(m[5])))
    return lines


def check_list(session, want, output="file"):
    """/list names exactly these snapshots in this order, each as (name,
    origin, holds, default, local time or None)."""
    got = listed(session, output)
    check([g[0] for g in got] == [w[0] for w in want],
          f"/list names {[g[0] for g in got]}, expected {[w[0] for w in want]}")
    for g, w in zip(got, want):
        check(g[2:] == w[1:4] and (w[4] is None or g[1] == w[4]),
              f"/list says {' '.join(map(str, g))}, expected {' '.join(map(str, w))}")


# Cases


def round_trip(session):
    """The player's own settings, another game's beside them; /backup makes
    a snapshot holding exactly the game's part, a second one nothing; two
    presets imported; /restore (the snapshot's values back, the presets'
    other values kept); /full-restore (exactly the player's own settings
    again). Each restore kept a snapshot of the key before it first and
    named it; the other game is never touched; /list names every snapshot
    with the first as the default; nothing is left unfinished."""
    profile = prepare(session)
    history = History(profile)
    set_player(session)
    own = player_and_other()
    check_state("the hand-set values", own, export(session))

    text = expect(session, "/backup", DONE, BACKUP_MADE)
    history.add(MADE_BY_BACKUP, game_part(own))
    first, = history.check("after /backup")
    check(last_line(text) == first, f"/backup's last line is {last_line(text)!r}, not {first}")
    check(not profile.files(), f"/backup wrote beside the history: {profile.listing()}")

    if not SHORT_ROUND:
        text = expect(session, "/backup", DONE, BACKUP_KEPT)
        check(last_line(text) == first, f"the second /backup names {last_line(text)!r}")
        history.check("after the second /backup")
    import_preset(session, install.HIGH_SPEC)
    with_presets = with_preset(own, install.HIGH_SPEC)
    if not SHORT_ROUND:
        import_preset(session, install.DEFAULT)
        with_presets = with_preset(with_presets, install.DEFAULT)
    check_state("after the presets", with_presets, export(session))
    before = with_presets

    if not SHORT_ROUND:
        text = expect(session, "/restore", DONE, RESTORED)
        restored = with_presets[0] | own[0], {**with_presets[1], **own[1]}
        check_state("after /restore", restored, export(session))
        check(any(w not in own[1] for w in restored[1]), "no preset value stays after /restore")
        history.add(BEFORE_RESTORE, game_part(with_presets))
        names = history.check("after /restore")
        check(before_named(profile, text) == names[-1], f"/restore named another snapshot")
        before = restored

    text = expect(session, "/full-restore", DONE, FULLY_RESTORED)
    check_state("after /full-restore", own, export(session))
    history.add(BEFORE_RESTORE, game_part(before))
    names = history.check("after /full-restore")
    check(before_named(profile, text) == names[-1], f"/full-restore named another snapshot")
    check(not profile.files(), f"a restore wrote beside the history: {profile.listing()}")
    if SHORT_ROUND:
        return
    check_list(session, [(names[0], "backup", "own", True, name_time(names[0])),
                         (names[1], "before-restore", "preset", False, name_time(names[1])),
                         (names[2], "before-restore", "own", False, name_time(names[2]))])
    # Every restore settled: the next run finds nothing unfinished, and the
    # key equal to the first snapshot again.
    text = expect(session, "/backup", DONE, BACKUP_KEPT)
    check(last_line(text) == first, f"the last /backup names {last_line(text)!r}")
    history.check("after the last /backup")


# The months-later case: the key bindings as the player first had them, and
# as the player set them months later.
FIRST_OPT, LATER_OPT = bytes.fromhex("0102030405"), bytes.fromhex("aabbccddeeff")
FIRST = {**PLAYER, SETTINGS: [("opt", "binary", FIRST_OPT), ("volume", "sz", "0.5")]}
LATER = {SETTINGS: [("opt", "binary", LATER_OPT), ("volume", "sz", "0.8")],
         GAME + "\\Later": [("since", "dword", 3)]}


def months_later(session):
    """A backup with opt 0102030405; months later opt aabbccddeeff (and more
    changed): /backup makes a second snapshot; the high-spec preset
    imported; /full-restore brings back the later state, not the first. The
    first state and the preset's are still in snapshots."""
    profile = prepare(session)
    history = History(profile)
    import_script(session, reg_script({**FIRST, **ANOTHER_GAME}))
    first = expected(FIRST, ANOTHER_GAME, above=(NEXON,))
    check_state("the first settings", first, export(session))
    text = expect(session, "/backup", DONE, BACKUP_MADE)
    history.add(MADE_BY_BACKUP, game_part(first))
    first_name, = history.check("after the first /backup")
    check(last_line(text) == first_name, f"/backup's last line is {last_line(text)!r}")

    import_script(session, reg_script(LATER), "later.reg")
    later = expected(FIRST, ANOTHER_GAME, LATER, above=(NEXON,))
    check_state("the later settings", later, export(session))
    text = expect(session, "/backup", DONE, BACKUP_MADE)
    history.add(MADE_BY_BACKUP, game_part(later))
    names = history.check("after the later /backup")
    check(last_line(text) == names[1], f"the later /backup's last line is {last_line(text)!r}, "
          f"not {names[1]}")

    import_preset(session, install.HIGH_SPEC)
    with_high = with_preset(later, install.HIGH_SPEC)
    check_state("after the preset", with_high, export(session))
    text = expect(session, "/full-restore", DONE, FULLY_RESTORED)
    now = export(session)
    check(now and now[1].get((SETTINGS, "opt")) == ("hex", hex_list(LATER_OPT)),
          f"after /full-restore opt is {now and now[1].get((SETTINGS, 'opt'))}, "
          f"expected {hex_list(LATER_OPT)}")
    check_state("after /full-restore", later, now)
    history.add(BEFORE_RESTORE, game_part(with_high))
    names = history.check("after /full-restore")
    check(before_named(profile, text) == names[2], f"/full-restore named another snapshot")
    check_list(session, [(names[0], "backup", "own", False, None),
                         (names[1], "backup", "own", True, None),
                         (names[2], "before-restore", "preset", False, None)])


# Earlier releases' files, as they left them in the profile folder: the
# previous release's backup with its note (the default target: the newest
# holding the player's own settings), a proven backup it could not name
# CSO2-backup.reg, a batch file's reg export (no note: its time is the
# file's), the bare REGEDIT4 files set aside, the key before a restore, and
# a restore that did not finish. Noted files keep the time they were copied
# here; their notes say when they were made.
OWN_EARLIER = {GAME: [("", "sz", "更早的设置")],
               SETTINGS: [("opt", "binary", bytes.fromhex("0b0b0b")), ("volume", "sz", "0.2")]}
OWN_NEW = {GAME: [("", "sz", "没能改名的备份")], SETTINGS: [("opt", "binary", b"\x0d" * 4)]}
BEFORE_UNFINISHED = {GAME: [("", "sz", "没有完成的恢复之前")],
                     SETTINGS: [("opt", "binary", b"\x0f\x0f")]}
# The key as an earlier release's full restore left it when it stopped
# midway: part of the backup imported.
HALF_IMPORTED = {GAME: [("", "sz", "玩家自己的默认值")],
                 GAME + "\\CSO2Launcher": [("count", "dword", 42)]}
UNFINISHED_FILE = "CSO2-before-restore-20261225-100000-in-progress.reg"
EXPORT_FILE = "CSO2-backup-set-aside-20261101-080000.reg"


def high_spec_settings():
    """The high-spec preset's Settings\\opt, from its golden file."""
    _, values = install.roundtrip.expectation(install.golden(install.HIGH_SPEC))
    kind, data = values[(SETTINGS, "opt")]
    check(kind == "hex", f"the high-spec preset's opt is {kind}")
    return {GAME: [("", "sz", "导入预设之后")], SETTINGS: [("opt", "binary", bytes.fromhex(
        data.replace(",", "")))]}


def noted(tree, made):
    """A file as the previous release wrote it: its note, then the keys, hex
    data in the registry editor's layout."""
    return reg_script(tree, [f"; vorlane-backup {made} key-present"], wrap=True)


def earlier_files():
    """Each file as (name, bytes (None: the export, made in the session),
    the time to give the file itself (None: the time it is written), and
    what /list says of it: the time it was made, origin, holds, default),
    oldest first. A noted file was made when its note says."""
    return [
        ("CSO2-backup-set-aside-20261001-090000.reg", b"REGEDIT4\r\n", "2026-10-01 09:00:00",
         "2026-10-01 09:00:00", "earlier-backup", "ambiguous", False),
        ("CSO2-backup-set-aside-20261015-090000.reg", b"REGEDIT4 \r\n", "2026-10-15 09:00:00",
         "2026-10-15 09:00:00", "earlier-backup", "ambiguous", False),
        (EXPORT_FILE, None, "2026-11-01 08:00:00",
         "2026-11-01 08:00:00", "earlier-backup", "own", False),
        ("CSO2-backup-new-20261210-210000.reg", noted(OWN_NEW, "2026-12-10 21:00:00"), None,
         "2026-12-10 21:00:00", "earlier-backup", "own", False),
        (BACKUP, noted(PLAYER, "2026-12-20 18:30:00"), None,
         "2026-12-20 18:30:00", "earlier-backup", "own", True),
        ("CSO2-before-restore-20261222-100000.reg",
         noted(high_spec_settings(), "2026-12-22 10:00:00"), None,
         "2026-12-22 10:00:00", "earlier-before-restore", "preset", False),
        (UNFINISHED_FILE, noted(BEFORE_UNFINISHED, "2026-12-25 10:00:00"), None,
         "2026-12-25 10:00:00", "earlier-unfinished", "own", False),
    ]


def stage_earlier(session, profile):
    """The earlier releases' files in the profile folder and the key as the
    unfinished restore left it; returns /list's expected lines."""
    files = earlier_files()
    # The batch file's export: Wine's reg export of the game's key as it was.
    import_script(session, reg_script(OWN_EARLIER), "earlier.reg")
    session.wine_again("reg", "export", GAME, profile.windows + "\\" + EXPORT_FILE, "/y")
    keys, values, notes = read_reg((profile.unix / EXPORT_FILE).read_bytes(), EXPORT_FILE)
    check(not notes, f"Wine's reg export wrote the comment lines {notes}")
    check_state("the export", expected(OWN_EARLIER), (keys, values))
    session.wine_again("reg", "delete", GAME, "/f")
    for name, data, file_time, *_ in files:
        if data is not None:
            (profile.unix / name).write_bytes(data)
        if file_time is not None:
            stamp = parse_time(file_time).timestamp()
            os.utime(profile.unix / name, (stamp, stamp))
    import_script(session, reg_script({**HALF_IMPORTED, **ANOTHER_GAME}))
    return [(name, origin, holds, default, made)
            for name, _, _, made, origin, holds, default in files]


def earlier_as_left(profile):
    """Every CSO2-* file of the profile folder, its bytes and its time."""
    return {p.name: (p.read_bytes(), p.stat().st_mtime_ns)
            for p in profile.unix.iterdir() if p.name.startswith("CSO2")}


def check_earlier_untouched(profile, left, where):
    now = earlier_as_left(profile)
    check(sorted(now) == sorted(left), f"{where}: the profile folder holds {sorted(now)}")
    changed = [n for n in now if now[n] != left[n]]
    check(not changed, f"{where}: {changed} changed")


def migration(session):
    """Every file earlier releases and the batch files left: /list names
    them first, in the order they were made (a note's time, else the
    file's); none is renamed, moved or changed. While the unfinished
    restore is unanswered, /full-restore and /backup stop with 3. Answered
    in the window (keep the key as it is): the default target is the
    previous release's backup, and /full-restore brings it back."""
    profile = prepare(session)
    history = History(profile)
    lines = stage_earlier(session, profile)
    half = expected(HALF_IMPORTED, ANOTHER_GAME, above=(NEXON,))
    check_state("the key left midway", half, export(session))
    left = earlier_as_left(profile)

    check_list(session, lines)
    unfinished_path = f"{profile.windows}\\{UNFINISHED_FILE}"
    for switch in ("/full-restore", "/backup"):
        expect(session, switch, DECIDE, UNFINISHED, unfinished_path, DECIDE_IN_WINDOW)
    check_state("while the restore is unanswered", half, export(session))
    history.check("while the restore is unanswered")
    check_earlier_untouched(profile, left, "while the restore is unanswered")

    answer_earlier_unfinished(session, profile)
    # Keeping the key as it is kept a snapshot of it first.
    history.add(BEFORE_PUT_BACK, game_part(half))
    answered = f"answered-{UNFINISHED_FILE}.txt"
    kept, = history.check("after the answer", also=[answered])
    check_state("after the answer", half, export(session))
    check_list(session, lines + [(kept, "before-put-back", "own", False, name_time(kept))])

    text = expect(session, "/full-restore", DONE, FULLY_RESTORED)
    check_state("after /full-restore", player_and_other(), export(session))
    # The key as it was is in the snapshot the answer kept: named, not
    # written again.
    check(before_named(profile, text) == kept, f"/full-restore named another snapshot")
    history.check("after /full-restore", also=[answered])
    check_earlier_untouched(profile, left, "after /full-restore")


def key_absent(session):
    """No settings yet: /backup makes a small snapshot that says so (the
    default target); /restore then has nothing to do; once the game has
    settings, /full-restore removes the game's key (the other game's
    stays), after a snapshot of the settings it removed; /backup then finds
    the key equal to the first snapshot again."""
    profile = prepare(session)
    history = History(profile)
    check(export(session, GAME) is None, f"the new prefix has {GAME}")
    text = expect(session, "/backup", DONE, EMPTY_BACKUP)
    history.add(MADE_BY_BACKUP, NO_SETTINGS)
    empty, = history.check("after /backup")
    check(last_line(text) == empty, f"/backup's last line is {last_line(text)!r}")
    size = (profile.history / empty).stat().st_size
    check(size < 400, f"the empty snapshot has {size} bytes")
    check_list(session, [(empty, "backup", "no-settings", True, name_time(empty))])

    set_player(session)
    own = player_and_other()
    expect(session, "/restore", DONE, NOTHING_TO_RESTORE)
    check_state("after /restore of the empty snapshot", own, export(session))
    history.check("after /restore")

    text = expect(session, "/full-restore", DONE, FULLY_RESTORED)
    check(export(session, GAME) is None, f"{GAME} is still there after /full-restore")
    check_state("the other game after /full-restore",
                expected(ANOTHER_GAME, above=(NEXON,)), export(session))
    history.add(BEFORE_RESTORE, game_part(own))
    names = history.check("after /full-restore")
    check(before_named(profile, text) == names[1], f"/full-restore named another snapshot")
    text = expect(session, "/backup", DONE, BACKUP_KEPT)
    check(last_line(text) == empty, f"the last /backup names {last_line(text)!r}")
    check(not profile.files(), f"the program wrote beside the history: {profile.listing()}")


def stage_folder(session, profile):
    (profile.backup / "inside.txt").parent.mkdir()
    (profile.backup / "inside.txt").write_bytes(b"the player's own file")


def stage_empty_file(session, profile):
    profile.backup.write_bytes(b"")


def stage_export(key):
    """Wine's reg export of another key, with its keys and values checked."""
    def stage(session, profile):
        session.wine_again("reg", "export", key, profile.windows + "\\" + BACKUP, "/y")
        keys, values, _ = read_reg(profile.backup.read_bytes(), f"the export of {key}")
        part = {k: v for k, v in ANOTHER_GAME.items() if k == key or k.startswith(key + "\\")}
        check_state(f"the export of {key}", expected(part), (keys, values))
    return stage


NOT_BACKUPS = [
    ("a folder", stage_folder),
    ("an empty file", stage_empty_file),
    ("another game's export (Wine's reg export)", stage_export(OTHER)),
    ("the export of a key whose name begins with the game's", stage_export(GAME + "-beta")),
]


def not_a_backup(session):
    """Each of these at the backup's place, and no history yet: /list shows
    it as not a backup; /restore and /full-restore stop with 3 (no default
    target); /backup still makes a snapshot. The thing stays as it was, and
    the game's key and the other game's are untouched."""
    profile = prepare(session)
    set_player(session)
    own = player_and_other()
    for name, stage in NOT_BACKUPS:
        session.note(f"at the backup's place: {name}")
        stage(session, profile)
        before = profile.files()
        inside = ({p.name: p.read_bytes() for p in profile.backup.iterdir()}
                  if profile.backup.is_dir() else None)
        history = History(profile)
        try:
            check_list(session, [(BACKUP, "earlier-backup", "not-a-backup", False, None)])
            for switch in ("/restore", "/full-restore"):
                expect(session, switch, DECIDE, NO_DEFAULT)
                check_state(f"after {switch}", own, export(session))
                history.check(f"after {switch}")
            text = expect(session, "/backup", DONE, BACKUP_MADE)
            history.add(MADE_BY_BACKUP, game_part(own))
            made, = history.check("after /backup")
            check(last_line(text) == made, f"/backup's last line is {last_line(text)!r}")
            check_state("after /backup", own, export(session))
            check(profile.files() == before, f"the thing changed: {profile.listing()}")
            if inside is not None:
                now = {p.name: p.read_bytes() for p in profile.backup.iterdir()}
                check(now == inside, f"the folder holds {sorted(now)}")
        except Failure as error:
            raise Failure(f"{name}: {error}") from None
        # The next thing meets no history either.
        for path in [*profile.history.iterdir(), *(
                profile.backup.iterdir() if profile.backup.is_dir() else [])]:
            path.unlink()
        profile.history.rmdir()
        if profile.backup.is_dir():
            profile.backup.rmdir()
        else:
            profile.backup.unlink()


# A value far larger than the small filesystem's free space: its script is
# about 12 times its size.
BIG = {GAME + "\\Big": [("blob", "binary", bytes(range(256)) * 64)]}
FULL_DISK_SIZE = "64k"
DISK_FULL_CODES = ("错误代码 112）", "错误代码 39）")  # ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL


def full_disk(session):
    """A small filesystem as the profile folder: /backup of a key larger
    than its free space fails with 1 and leaves no snapshot and no
    .partial; without the large value, the same folder takes a proven
    snapshot."""
    profile = prepare(session)
    history = History(profile)
    set_player(session, BIG)
    own = player_and_other()
    with_big = expected(PLAYER, ANOTHER_GAME, BIG, above=(NEXON,))
    mount_point = profile.unix
    try:
        mount = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={FULL_DISK_SIZE}", "tmpfs",
                                str(mount_point)], capture_output=True, text=True, timeout=30)
    except OSError as error:
        raise e2e.Skipped(f"cannot run mount: {error}")
    if mount.returncode != 0:
        raise e2e.Skipped(f"cannot mount a tmpfs: {mount.stderr.strip()}")
    session.note(f"{FULL_DISK_SIZE} tmpfs mounted on {mount_point}")
    try:
        text = expect(session, "/backup", FAILED)
        check(any(code in text for code in DISK_FULL_CODES),
              f"/backup gave no disk-full error: {text.strip()!r}")
        history.check("after the failed /backup")
        check(not profile.files(), f"the failed /backup left {profile.listing()}")
        check_state("after the failed /backup", with_big, export(session))

        session.wine_again("reg", "delete", GAME + "\\Big", "/f")
        text = expect(session, "/backup", DONE, BACKUP_MADE)
        history.add(MADE_BY_BACKUP, game_part(own))
        made, = history.check("after /backup")
        check(last_line(text) == made, f"/backup's last line is {last_line(text)!r}")
    finally:
        install.unmount(session, None, None, mount_point)


def command_line(session):
    """What a script sees: the outcome in UTF-8 in a file or a pipe, the new
    snapshot's name on the last line, usable after a restore's switch in
    any case; the usage with /? (exit 0, nothing written) and with an
    unknown switch or argument (exit 2); a name of no snapshot (exit 2)."""
    profile = prepare(session)
    history = History(profile)
    set_player(session)
    own = player_and_other()
    expect(session, "/?", DONE, USAGE_TEXT, "start /wait")
    check(not profile.files() and not profile.history.exists(), f"/? wrote {profile.listing()}")
    for wrong in ("/bogus", "/backup/", "backup", ["/backup", "extra"], ["/list", "x"],
                  ["/restore", "a.reg", "b.reg"], ["/restore", "..\\CSO2-backup.reg"]):
        expect(session, wrong, USAGE, USAGE_TEXT)
    expect(session, ["/restore", "CSO2-000009-20270101-000000.reg"], USAGE,
           UNKNOWN_SNAPSHOT.format("CSO2-000009-20270101-000000.reg"), USAGE_TEXT)
    history.check("after the wrong arguments")

    text = expect(session, "/BACKUP", DONE, BACKUP_MADE, output="pipe")
    history.add(MADE_BY_BACKUP, game_part(own))
    made, = history.check("after /BACKUP")
    check(last_line(text) == made, f"/BACKUP's last line is {last_line(text)!r}")
    text = expect(session, "/backup", DONE, BACKUP_KEPT, output="file")
    check(last_line(text) == made, f"the second /backup's last line is {last_line(text)!r}")

    import_preset(session, install.HIGH_SPEC)
    with_high = with_preset(own, install.HIGH_SPEC)
    text = expect(session, ["/Full-Restore", made.lower()], DONE, FULLY_RESTORED)
    check_state("after /full-restore by name", own, export(session))
    history.add(BEFORE_RESTORE, game_part(with_high))
    names = history.check("after /full-restore by name")
    check(before_named(profile, text) == names[1], f"/full-restore named another snapshot")
    check_list(session, [(names[0], "backup", "own", True, name_time(names[0])),
                         (names[1], "before-restore", "preset", False, name_time(names[1]))],
               output="pipe")


# The window


def window_state(session, app):
    state = session.state()
    main = next((w for w in state["windows"] if w["hwnd"] == app.hwnd), None)
    check(main is not None, "the backup window is gone")
    return main, state


def start_window(session):
    app = session.launch()

    def shown():
        return next((w for w in session.state()["windows"]
                     if w["class"] == WINDOW_CLASS and w["visible"]), None)
    try:
        window = poll("the backup window", shown, timeout=3 * e2e.POLL)
    except Failure as error:
        code = app.process.poll()
        raise Failure(f"{error} ({EXE_NAME} {'runs' if code is None else f'exit code {code}'})")
    app.pid, app.hwnd = window["pid"], window["hwnd"]
    check(window["text"] == TITLE, f"the window's title is {window['text']!r}")
    session.note(f"backup window of pid {app.pid} visible")
    return app


def history_list(main):
    """The list of the history as the probe reads it: its lines and the
    selected line's index (-1: none)."""
    found = [c for c in main["controls"] if c["id"] == HISTORY_LIST]
    check(len(found) == 1 and "items" in found[0], "the window has no list of the history")
    return found[0]["items"], found[0]["selection"]


def line_for(name, origin, holds):
    """The start of the list's line for a snapshot of the history: its
    local time (as the name gives it), why it was made, what it holds."""
    m = SNAPSHOT.fullmatch(name)
    check(m, f"{name} is not a snapshot's name")
    _, year, month, day, hour, minute, _ = m.groups()
    when = f"{year}年{int(month)}月{int(day)}日 {hour}:{minute}"
    return LINE_SEPARATOR.join((when, ORIGIN_WORDS[origin], HOLDS_WORDS[holds]))


def check_lines(main, want, selected):
    """The list shows the snapshots `want` (each (name, origin, holds),
    oldest first) newest first, with the line of `selected` selected."""
    items, selection = history_list(main)
    lines = [line_for(*w) for w in reversed(want)]
    check(len(items) == len(lines) and all(i.startswith(l) for i, l in zip(items, lines)),
          f"the list shows {items}, expected lines beginning {lines}")
    at = [w[0] for w in reversed(want)].index(selected)
    check(selection == at, f"line {selection} of the list is selected, expected {at}: {items}")


def wait_lines(session, app, want, selected):
    last = [None]

    def shows():
        main, _ = window_state(session, app)
        try:
            check_lines(main, want, selected)
            return main
        except Failure as error:
            last[0] = error
            return None
    try:
        return poll("the list of the history", shows)
    except Failure as error:
        raise Failure(f"{error}: {last[0]}") from None


def shot(session, name, *windows):
    """A screenshot of the windows' area of the display, into SHOTS."""
    if not SHOTS:
        return
    SHOTS.mkdir(parents=True, exist_ok=True)
    left = min(w["rect"][0] for w in windows) - 4
    top = min(w["rect"][1] for w in windows) - 4
    right = max(w["rect"][2] for w in windows) + 4
    bottom = max(w["rect"][3] for w in windows) + 4
    locale = session.env["LC_ALL"].split(".")[0]
    path = SHOTS / f"{locale}-{name}.png"
    subprocess.run(["import", "-window", "root", "-crop",
                    f"{right - left}x{bottom - top}+{max(left, 0)}+{max(top, 0)}", str(path)],
                   env=session.env, check=True, timeout=60)
    session.note(f"screenshot {path}")


def click_button(session, app, control_id):
    # A box just closed enables its owner again on its way out.
    main = poll("the window enabled", lambda: (lambda w: w["enabled"] and w)(
        window_state(session, app)[0]))
    button = next(c for c in main["controls"] if c["id"] == control_id)
    check(button["enabled"], f"button {control_id} is disabled")
    session.click(e2e.centre(button["rect"]))


def outcome_box(session, app, *texts):
    """The outcome box: an OK box whose text holds each of `texts`; closed
    with OK, after which the window is enabled again."""
    box, main = install.wait_box(session, app, "the outcome box")
    text = install.control(box, install.BOX_TEXT)["text"]
    buttons = [c["id"] for c in box["controls"] if c["class"].lower() == "button"]
    check(box["text"] == TITLE, f"the box's caption is {box['text']!r}")
    check(buttons == [IDOK], f"the outcome box has the buttons {buttons}: {text!r}")
    check(not main["enabled"], "the window is enabled while the box is up")
    for part in texts:
        check(part in text, f"the box says {text!r}, without {part!r}")
    return box, main


def question_box(session, app, *texts):
    """The question: Yes and No, whose text holds each of `texts`."""
    box, main = install.wait_box(session, app, "the question")
    text = install.control(box, install.BOX_TEXT)["text"]
    buttons = sorted(c["id"] for c in box["controls"] if c["class"].lower() == "button")
    check(buttons == [IDYES, IDNO], f"the question has the buttons {buttons}: {text!r}")
    for part in texts:
        check(part in text, f"the question says {text!r}, without {part!r}")
    return box, main


def close_window(session, app):
    """Alt+F4 on the window, which closes with exit code 0. After a box no
    window is active: a click on the window's own line makes it so."""
    main = poll("the window enabled", lambda: (lambda w: w["enabled"] and w)(
        window_state(session, app)[0]))
    session.click(e2e.centre(next(c for c in main["controls"] if c["id"] == PURPOSE_LINE)["rect"]))
    poll("the window in the foreground", lambda: window_state(session, app)[0]["foreground"])
    session.xdotool("windowfocus", "--sync", main["xid"])
    session.xdotool("key", "alt+F4")
    code = app.wait_exit()
    check(code == 0, f"the window closed with exit code {code}")


def answer_earlier_unfinished(session, profile):
    """The window's dialog about the earlier release's unfinished restore,
    answered 保留现在的设置; its outcome box closed; the window closed."""
    app = start_window(session)
    dialog, main = install.wait_box(session, app, "the dialog of the unfinished restore")
    buttons = sorted(c["id"] for c in dialog["controls"] if c["class"].lower() == "button")
    # An earlier release's restore cannot be finished: its target is unknown.
    check(buttons == sorted([PUT_BACK_BUTTON, KEEP_BUTTON, IDCANCEL]),
          f"the dialog has the buttons {buttons}")
    text = install.control(dialog, PENDING_TEXT)["text"]
    check(UNFINISHED_FILE in text, f"the dialog does not name {UNFINISHED_FILE}: {text!r}")
    shot(session, "earlier-unfinished", main, dialog)
    session.click(e2e.centre(install.control(dialog, KEEP_BUTTON)["rect"]))
    box, _ = outcome_box(session, app, KEPT_AS_IT_IS)
    install.dismiss(session, app, box, "OK")
    close_window(session, app)


# What the game writes while it runs.
PLAYED = {SETTINGS: [("volume", "sz", "0.9")]}


def window_case(session):
    """The window over a history of two snapshots: newest first, the
    default (the older, holding the player's own settings) selected; while
    it is open /backup answers busy and writes nothing. 备份 adds a line;
    完全恢复 asks Yes/No with No the default: Enter changes nothing; Yes
    makes the key the selected snapshot again, and the list shows the
    snapshot of the key before it. Alt+F4 closes with 0."""
    profile = prepare(session)
    history = History(profile)
    set_player(session)
    own = player_and_other()
    expect(session, "/backup", DONE, BACKUP_MADE)
    history.add(MADE_BY_BACKUP, game_part(own))
    import_preset(session, install.HIGH_SPEC)
    with_high = with_preset(own, install.HIGH_SPEC)
    expect(session, "/backup", DONE, BACKUP_MADE)
    history.add(MADE_BY_BACKUP, game_part(with_high))
    first, second = history.check("before the window")
    lines = [(first, "backup", "own"), (second, "backup", "preset")]

    app = start_window(session)
    main = wait_lines(session, app, lines, first)
    shot(session, "history", main)
    expect(session, "/backup", BUSY, BUSY_TEXT)
    history.check("after /backup while the window is open")

    import_preset(session, install.DEFAULT)
    with_both = with_preset(with_high, install.DEFAULT)
    click_button(session, app, BACK_UP)
    box, main = outcome_box(session, app, BACKUP_MADE)
    history.add(MADE_BY_BACKUP, game_part(with_both))
    names = history.check("after 备份")
    lines.append((names[2], "backup", "preset"))
    # The list behind the box (modal: nothing redraws it meanwhile) already
    # shows what the box says, the new line selected.
    check_lines(main, lines, names[2])
    shot(session, "backup-made-box", main, box)
    install.dismiss(session, app, box, "OK")

    # The game, run meanwhile, changed a value: the key now equals no
    # snapshot.
    import_script(session, reg_script(PLAYED), "played.reg")
    played = expected(PLAYED)
    played = with_both[0] | played[0], {**with_both[1], **played[1]}
    check_state("after playing", played, export(session))

    # The first snapshot chosen as a player does: the top line clicked, End.
    main, _ = window_state(session, app)
    listed_at = next(c for c in main["controls"] if c["id"] == HISTORY_LIST)["rect"]
    session.click((listed_at[0] + 20, listed_at[1] + 6))
    poll("the window in the foreground", lambda: window_state(session, app)[0]["foreground"])
    session.xdotool("windowfocus", "--sync", main["xid"])
    session.xdotool("key", "End")
    wait_lines(session, app, lines, first)
    asked = (line_for(first, "backup", "own").rsplit(LINE_SEPARATOR, 1)[0], OPT_CHANGES)
    click_button(session, app, FULL_RESTORE)
    box, main = question_box(session, app, FULL_RESTORE_QUESTION, *asked)
    shot(session, "full-restore-question", main, box)
    install.dismiss(session, app, box, "Enter")
    box, _ = outcome_box(session, app, CANCELLED)
    install.dismiss(session, app, box, "OK")
    check_state("after No", played, export(session))
    history.check("after No")

    click_button(session, app, FULL_RESTORE)
    box, _ = question_box(session, app, FULL_RESTORE_QUESTION, *asked)
    session.click(e2e.centre(install.control(box, IDYES)["rect"]))
    box, main = outcome_box(session, app, FULLY_RESTORED)
    history.add(BEFORE_RESTORE, game_part(played))
    names = history.check("after Yes")
    lines.append((names[3], "before-restore", "preset"))
    check_lines(main, lines, first)
    shot(session, "fully-restored-box", main, box)
    install.dismiss(session, app, box, "OK")
    check_state("after Yes", own, export(session))
    main = wait_lines(session, app, lines, first)
    shot(session, "fully-restored", main)
    close_window(session, app)


CASES = [
    ("the round trip: backup, backup again, presets, restore, full restore, list", round_trip, {}),
    ("months later: a second backup, and the full restore brings the later settings back",
     months_later, {}),
    ("the earlier releases' files: listed first, never touched, the unfinished restore answered",
     migration, {}),
    ("the game's key absent: an empty snapshot, then a full restore removes the key",
     key_absent, {}),
    ("not a backup: a folder, an empty file, another key's export", not_a_backup, {}),
    ("the command line: output in UTF-8, the name on the last line, usage, unknown switches",
     command_line, {}),
    ("the window: busy, 备份, 完全恢复 answered No then Yes", window_case, {}),
    ("a full disk for the profile folder", full_disk, {}),
]


def read_options(more=()):
    """Takes --backup-exe, --shots and the options in `more` (each a flag
    and add_argument's keywords) off the command line, sets BACKUP_EXE and
    SHOTS, and leaves run_e2e.py's options in sys.argv. Returns the options
    read."""
    global BACKUP_EXE, SHOTS
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--backup-exe", required=True, help="vorlane-backup.exe")
    parser.add_argument("--shots", type=Path, help="folder for screenshots of the window")
    for flag, keywords in more:
        parser.add_argument(flag, **keywords)
    options, rest = parser.parse_known_args()
    BACKUP_EXE = Path(options.backup_exe).resolve()
    SHOTS = options.shots
    sys.argv[1:] = rest
    return options


def main():
    global SHORT_ROUND
    options = read_options([
        ("--backup-and-full-restore-only",
         dict(action="store_true",
              help="the round trip cut down to one backup and one full restore")),
    ])
    SHORT_ROUND = options.backup_and_full_restore_only
    # The players' zone, eight hours from UTC without summer time, for every
    # Wine program of the sessions and for this script: a snapshot's local
    # and UTC times then differ, as on the players' machines.
    os.environ["TZ"] = PLAYERS_ZONE
    time.tzset()
    return e2e.main(CASES)


if __name__ == "__main__":
    sys.exit(main())
