#!/usr/bin/env python3
"""End-to-end cases of vorlane-backup.exe, run by run_e2e.py's machinery: the
shipped program under Wine, on the command line (/backup, /restore,
/full-restore, /?) and through its window, driven by real input. Each case is
judged by what the registry and the profile folder hold afterwards, against
values written by hand here; the game's key is read back with Wine's own
`reg export`, never with the program.

    backup_cases.py --backup-exe EXE [--shots DIR] [--backup-and-full-restore-only]
                    <the options of run_e2e.py>

EXE is vorlane-backup.exe (or its 64-bit twin where run_e2e.py's exe is
vorlane.exe's). DIR receives screenshots of the window in its states, named
by locale. --backup-and-full-restore-only cuts the round trip down to one
backup and one full restore (for the emulated machine, where every step is
slow).
"""

import argparse
import re
import subprocess
import sys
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
OTHER = NEXON + "\\Other"
BACKUP = "CSO2-backup.reg"
EXE_NAME = "vorlane-backup.exe"
NOTE = re.compile(r"; vorlane-backup \d{4}-\d\d-\d\d \d\d:\d\d:\d\d (key-present|key-absent)")
SAVED = re.compile(r"CSO2-before-restore-\d{8}-\d{6}(-\d+)?\.reg")

# The command line's exit codes.
DONE, FAILED, USAGE, DECIDE, BUSY = 0, 1, 2, 3, 4

# The window: its title and class, the state line and the three buttons.
TITLE = "Vorlane 备份与恢复"
WINDOW_CLASS = "VorlaneBackupWindow"
STATE_LINE, BACK_UP, RESTORE, FULL_RESTORE = 103, 104, 105, 106
IDOK, IDYES, IDNO = 1, 6, 7
STATE_NONE = "状态：还没有备份。请先点“备份”。"
STATE_SAVED = re.compile(r"状态：游戏设置的备份，做于 \d{4}年\d{1,2}月\d{1,2}日 \d\d:\d\d。")

# Texts of the outcomes, as a player reads them.
BACKUP_MADE = "备份完成"
BACKUP_KEPT = "已经有备份"
EMPTY_BACKUP = "已经写下一个空的备份"
FULLY_RESTORED = "完全恢复完成"
RESTORED = "恢复完成"
CANCELLED = "已取消，什么都没有改动。"
USAGE_TEXT = "用法：vorlane-backup.exe [/backup | /restore | /full-restore | /?]"
BUSY_TEXT = "备份与恢复程序已经在运行"
NOT_A_BACKUP = "不是游戏设置的备份"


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
    GAME + "\\Settings": [("opt", "binary", bytes(range(256)) * 2), ("volume", "sz", "0.5"),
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


def reg_script(tree):
    lines = [reg_file.HEADER, ""]
    for key, values in tree.items():
        lines.append(f"[{key}]")
        for name, kind, data in values:
            lines.append(("@" if name == "" else quoted(name)) + "=" + reg_data(kind, data)[0])
        lines.append("")
    return ("\r\n".join(lines) + "\r\n").encode("utf-16")


def expected(*trees, above=()):
    """The keys and values of the trees as read_reg gives them; `above` adds
    keys that a script creates as parents."""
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
    except reg_file.Unreadable as error:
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
    """The prefix's profile folder (USERPROFILE), where the backup lives."""

    def __init__(self, session):
        users = session.prefix / "drive_c" / "users"
        names = [p.name for p in users.iterdir() if p.name != "Public" and p.is_dir()]
        check(len(names) == 1, f"profile folders in the prefix: {names}")
        self.unix = users / names[0]
        self.windows = f"C:\\users\\{names[0]}"
        self.backup = self.unix / BACKUP

    def files(self):
        """Every CSO2-* entry: name -> bytes (None for a folder)."""
        return {p.name: None if p.is_dir() else p.read_bytes()
                for p in self.unix.iterdir() if p.name.startswith("CSO2")}

    def saved_copies(self):
        return {name: data for name, data in self.files().items()
                if name.startswith("CSO2-before-restore-")}

    def listing(self):
        return ", ".join(f"{n} ({'folder' if d is None else f'{len(d)} bytes'})"
                         for n, d in sorted(self.files().items())) or "no CSO2 file"


def prepare(session):
    """The program in the session's folder; returns the profile folder."""
    (session.e2e / EXE_NAME).write_bytes(BACKUP_EXE.read_bytes())
    session.app_path = E2E + "\\" + EXE_NAME
    profile = Profile(session)
    check(not profile.files(), f"the new prefix holds {profile.listing()}")
    return profile


def run(session, switch, output="file", timeout=None):
    """vorlane-backup.exe SWITCH with its output sent to a file (or a pipe):
    its exit code and that output, decoded as UTF-8."""
    timeout = 3 * e2e.POLL if timeout is None else timeout
    number = len(list(session.folder.glob("run*.out"))) + 1
    out_path = session.folder / f"run{number}.out"
    err_path = session.folder / f"run{number}.err"
    command = [session.env["WINE"], session.app_path, switch]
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
            raise Failure(f"{EXE_NAME} {switch} still runs after {timeout:g} s") from None
    data = out_path.read_bytes()
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        raise Failure(f"{EXE_NAME} {switch} printed what is not UTF-8: {data[:80]!r}") from None
    session.note(f"{EXE_NAME} {switch} (output to a {output}): exit code {done.returncode}, "
                 f"{text.strip()!r}")
    return done.returncode, text


def expect(session, switch, code, *texts, output="file"):
    got, text = run(session, switch, output)
    check(got == code, f"{switch} exited with {got}, expected {code}: {text.strip()!r}")
    for part in texts:
        check(part in text, f"{switch} printed {text.strip()!r}, without {part!r}")
    return text


def check_backup_file(profile, want, note):
    """The backup is a UTF-16LE 5.00 script with the program's note, holding
    exactly `want` (keys and values under the game's key)."""
    check(profile.backup.is_file(), f"no {BACKUP}: {profile.listing()}")
    keys, values, notes = read_reg(profile.backup.read_bytes(), BACKUP)
    check(len(notes) == 1 and NOTE.fullmatch(notes[0]) and notes[0].endswith(note),
          f"{BACKUP} has the comment lines {notes}, expected one note ending in {note}")
    check_state(BACKUP, want, (keys, values))


def check_saved(profile, states):
    """The saved copies beside the backup, none of them still in progress,
    hold exactly these states, one each (any order)."""
    saved = profile.saved_copies()
    names = sorted(saved)
    check(all(SAVED.fullmatch(n) for n in names),
          f"saved copies with unexpected names (in progress?): {names}")
    check(len(names) == len(states), f"{len(names)} saved copies, expected {len(states)}: {names}")
    left = list(states)
    for name in names:
        keys, values, _ = read_reg(saved[name], name)
        match = next((s for s in left if differences(name, s, (keys, values)) is None), None)
        if match is None:
            raise Failure(f"{name} holds none of the states expected: " +
                          " | ".join(differences(name, s, (keys, values)) for s in left))
        left.remove(match)


# Cases


def round_trip(session):
    """The player's own settings, another game's beside them; a backup; a
    preset imported; the backup again (kept byte for byte); another preset;
    a restore (the backup's values back, the presets' other values kept);
    a full restore (exactly the player's own settings again). The other game
    is never touched; each restore saved a copy of the key before it."""
    profile = prepare(session)
    set_player(session)
    own = player_and_other()
    check_state("the hand-set values", own, export(session))

    expect(session, "/backup", DONE, BACKUP_MADE)
    check_backup_file(profile, game_part(own), "key-present")
    first = profile.backup.read_bytes()

    import_preset(session, install.HIGH_SPEC)
    if not SHORT_ROUND:
        expect(session, "/backup", DONE, BACKUP_KEPT)
        check(profile.backup.read_bytes() == first, f"{BACKUP} changed on the second /backup")
        check(set(profile.files()) == {BACKUP}, f"the second /backup left {profile.listing()}")
        import_preset(session, install.DEFAULT)
    with_presets = with_preset(own, install.HIGH_SPEC)
    if not SHORT_ROUND:
        with_presets = with_preset(with_presets, install.DEFAULT)
    check_state("after the presets", with_presets, export(session))
    saved_states = [game_part(with_presets)]

    if not SHORT_ROUND:
        expect(session, "/restore", DONE, RESTORED)
        restored = with_presets[0] | own[0], {**with_presets[1], **own[1]}
        check_state("after /restore", restored, export(session))
        check(any(w not in own[1] for w in restored[1]), "no preset value stays after /restore")
        saved_states.append(game_part(restored))

    expect(session, "/full-restore", DONE, FULLY_RESTORED)
    check_state("after /full-restore", own, export(session))
    check(profile.backup.read_bytes() == first, f"{BACKUP} changed")
    check_saved(profile, saved_states)
    # Every restore settled: the next run finds nothing unfinished.
    expect(session, "/backup", DONE, BACKUP_KEPT)


def key_absent(session):
    """No settings yet: /backup writes a small empty backup that says so;
    /restore then has nothing to do; once the game has settings, a full
    restore removes the game's key, the other game's stays, and the saved
    copy holds the settings it removed."""
    profile = prepare(session)
    check(export(session, GAME) is None, f"the new prefix has {GAME}")
    expect(session, "/backup", DONE, EMPTY_BACKUP)
    check_backup_file(profile, (set(), {}), "key-absent")
    size = profile.backup.stat().st_size
    check(size < 200, f"the empty backup has {size} bytes")
    empty = profile.backup.read_bytes()

    set_player(session)
    own = player_and_other()
    expect(session, "/restore", DONE)
    check_state("after /restore of the empty backup", own, export(session))
    check(set(profile.files()) == {BACKUP}, f"/restore left {profile.listing()}")

    expect(session, "/full-restore", DONE, FULLY_RESTORED)
    check(export(session, GAME) is None, f"{GAME} is still there after /full-restore")
    check_state("the other game after /full-restore",
                expected(ANOTHER_GAME, above=(NEXON,)), export(session))
    check(profile.backup.read_bytes() == empty, f"{BACKUP} changed")
    check_saved(profile, [game_part(own)])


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
    """Each of these at the backup's place: /backup, /restore and
    /full-restore stop with 3 (a decision is needed), and afterwards the
    thing is as it was, nothing else was written and the game's key and the
    other game's are untouched."""
    profile = prepare(session)
    set_player(session)
    own = player_and_other()
    for name, stage in NOT_BACKUPS:
        session.note(f"at the backup's place: {name}")
        stage(session, profile)
        before = profile.files()
        inside = ({p.name: p.read_bytes() for p in profile.backup.iterdir()}
                  if profile.backup.is_dir() else None)
        try:
            for switch in ("/backup", "/restore", "/full-restore"):
                expect(session, switch, DECIDE, NOT_A_BACKUP)
                check(profile.files() == before, f"after {switch}: {profile.listing()}")
                if inside is not None:
                    now = {p.name: p.read_bytes() for p in profile.backup.iterdir()}
                    check(now == inside, f"after {switch} the folder holds {sorted(now)}")
                check_state(f"after {switch}", own, export(session))
        except Failure as error:
            raise Failure(f"{name}: {error}") from None
        if profile.backup.is_dir():
            for p in profile.backup.iterdir():
                p.unlink()
            profile.backup.rmdir()
        else:
            profile.backup.unlink()


# A value far larger than the small filesystem's free space: its script is
# about 12 times its size.
BIG = {GAME + "\\Big": [("blob", "binary", bytes(range(256)) * 64)]}
FULL_DISK_SIZE = "64k"
DISK_FULL_CODES = ("错误代码 112）", "错误代码 39）")  # ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL


def full_disk(session):
    """A small filesystem as the profile folder: the backup of a key larger
    than its free space fails with 1 and leaves no file; without the large
    value, the same folder takes a good backup."""
    profile = prepare(session)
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
        check(not profile.files(), f"the failed /backup left {profile.listing()}")
        check_state("after the failed /backup", with_big, export(session))

        session.wine_again("reg", "delete", GAME + "\\Big", "/f")
        expect(session, "/backup", DONE, BACKUP_MADE)
        check_backup_file(profile, game_part(own), "key-present")
    finally:
        install.unmount(session, None, None, mount_point)


def command_line(session):
    """What a script sees: the outcome in UTF-8 in a file or a pipe, the usage
    with /? (exit 0) and with an unknown switch (exit 2, nothing written)."""
    profile = prepare(session)
    set_player(session)
    expect(session, "/?", DONE, USAGE_TEXT, "start /wait")
    check(not profile.files(), f"/? wrote {profile.listing()}")
    for wrong in ("/bogus", "/backup/", "backup"):
        expect(session, wrong, USAGE, USAGE_TEXT)
    expect(session, "/BACKUP", DONE, BACKUP_MADE, output="pipe")
    check_backup_file(profile, game_part(player_and_other()), "key-present")
    text = expect(session, "/backup", DONE, BACKUP_KEPT, output="file")
    check(text.endswith("\r\n") and BACKUP in text, f"/backup printed {text!r}")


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


def state_text(main):
    """What the window's state line says."""
    return next(c["text"] for c in main["controls"] if c["id"] == STATE_LINE)


def state_line(session, app, want):
    """Waits for the state line to say `want` (a text or a pattern)."""
    last = [None]

    def says():
        main, _ = window_state(session, app)
        last[0] = state_text(main)
        return (last[0] == want if isinstance(want, str) else want.fullmatch(last[0]))
    try:
        poll(f"the state line to say {want}", says)
    except Failure as error:
        raise Failure(f"{error}; it says {last[0]!r}") from None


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


def question_box(session, app):
    box, main = install.wait_box(session, app, "the question")
    text = install.control(box, install.BOX_TEXT)["text"]
    buttons = sorted(c["id"] for c in box["controls"] if c["class"].lower() == "button")
    check(buttons == [IDYES, IDNO], f"the question has the buttons {buttons}: {text!r}")
    check(GAME in text, f"the question does not name {GAME}: {text!r}")
    return box, main


def window_case(session):
    """The window: no backup at first, and while it is open /backup answers
    busy and writes nothing. 备份 makes the backup (an outcome box, the file,
    the state line); 完全恢复 asks Yes/No with No the default: Enter changes
    nothing; Yes makes the key the backup again. Alt+F4 closes with 0."""
    profile = prepare(session)
    set_player(session)
    own = player_and_other()
    app = start_window(session)
    state_line(session, app, STATE_NONE)
    main, _ = window_state(session, app)
    shot(session, "no-backup", main)

    expect(session, "/backup", BUSY, BUSY_TEXT)
    check(not profile.files(), f"/backup while the window is open wrote {profile.listing()}")

    click_button(session, app, BACK_UP)
    box, main = outcome_box(session, app, BACKUP_MADE)
    # The window behind the box (modal: nothing redraws it meanwhile) already
    # says what the box says.
    check(STATE_SAVED.fullmatch(state_text(main)),
          f"behind the box that says the backup is made, the window says {state_text(main)!r}")
    shot(session, "backup-made-box", main, box)
    install.dismiss(session, app, box, "OK")
    check_backup_file(profile, game_part(own), "key-present")
    state_line(session, app, STATE_SAVED)
    main, _ = window_state(session, app)
    shot(session, "backup-made", main)
    first = profile.backup.read_bytes()

    import_preset(session, install.HIGH_SPEC)
    with_high = with_preset(own, install.HIGH_SPEC)
    check_state("after the preset", with_high, export(session))
    click_button(session, app, FULL_RESTORE)
    box, main = question_box(session, app)
    shot(session, "full-restore-question", main, box)
    install.dismiss(session, app, box, "Enter")
    box, _ = outcome_box(session, app, CANCELLED)
    install.dismiss(session, app, box, "OK")
    check_state("after No", with_high, export(session))
    check(set(profile.files()) == {BACKUP}, f"after No: {profile.listing()}")

    click_button(session, app, FULL_RESTORE)
    box, _ = question_box(session, app)
    session.click(e2e.centre(install.control(box, IDYES)["rect"]))
    box, main = outcome_box(session, app, FULLY_RESTORED)
    shot(session, "fully-restored-box", main, box)
    install.dismiss(session, app, box, "OK")
    check_state("after Yes", own, export(session))
    check(profile.backup.read_bytes() == first, f"{BACKUP} changed")
    check_saved(profile, [game_part(with_high)])

    main, _ = window_state(session, app)
    check(main["enabled"], "the window is still disabled")
    session.click(e2e.centre(next(c for c in main["controls"] if c["id"] == STATE_LINE)["rect"]))
    poll("the window in the foreground", lambda: window_state(session, app)[0]["foreground"])
    session.xdotool("windowfocus", "--sync", main["xid"])
    session.xdotool("key", "alt+F4")
    code = app.wait_exit()
    check(code == 0, f"the window closed with exit code {code}")


CASES = [
    ("the round trip: backup, presets, backup kept, restore, full restore", round_trip, {}),
    ("the game's key absent: an empty backup, then a full restore removes the key",
     key_absent, {}),
    ("not a backup: a folder, an empty file, another key's export", not_a_backup, {}),
    ("the command line: output in UTF-8, usage, unknown switches", command_line, {}),
    ("the window: busy, 备份, 完全恢复 answered No then Yes", window_case, {}),
    ("a full disk for the profile folder", full_disk, {}),
]


def main():
    global BACKUP_EXE, SHOTS, SHORT_ROUND
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--backup-exe", required=True, help="vorlane-backup.exe")
    parser.add_argument("--shots", type=Path, help="folder for screenshots of the window")
    parser.add_argument("--backup-and-full-restore-only", action="store_true",
                        help="the round trip cut down to one backup and one full restore")
    options, rest = parser.parse_known_args()
    BACKUP_EXE = Path(options.backup_exe).resolve()
    SHOTS = options.shots
    SHORT_ROUND = options.backup_and_full_restore_only
    sys.argv[1:] = rest
    return e2e.main(CASES)


if __name__ == "__main__":
    sys.exit(main())
