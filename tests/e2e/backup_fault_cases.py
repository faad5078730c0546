#!/usr/bin/env python3
"""End-to-end cases of vorlane-backup.exe under faults, on run_e2e.py's
machinery: a virus scanner that holds every new file of the history's
folder for a while (holder.exe), the game holding its key open and writing
through its handle after a restore (game.exe), the power cut at points
across a full restore of a large key (every process of the prefix ended at
once), and the history window at 96, 144 and 192 DPI. Each case is judged
by what the registry (read with Wine's own reg export) and the folders hold
afterwards, against values written by hand here; the program's exit code
and text are checked too, never alone.

    backup_fault_cases.py --backup-exe EXE --holder HOLDER --game GAME [--shots DIR]
                          <the options of run_e2e.py>

EXE is vorlane-backup.exe (or its 64-bit twin), HOLDER and GAME the helper
programs of this folder's build, DIR the folder for the window's
screenshots (history-96.png and the others, named by locale).
"""

import json
import shutil
import subprocess
import sys
import time
from pathlib import Path

import backup_cases as bc
import install_cases as install
import run_e2e as e2e
from backup_cases import (DECIDE, DONE, GAME, HISTORY, HISTORY_NOTE, JOURNAL, LOCK, NOTE, SNAPSHOT,
                          check_state, expect, export, last_line)
from run_e2e import E2E, Failure, check, poll

HOLDER_EXE = None  # --holder
GAME_EXE = None  # --game
LAYOUT_EXE = None  # --layout (layout_hook.dll beside it)

# The outcomes' texts (backup_texts.h), as much of each as tells it apart.
BACKUP_MADE = "备份完成："
EMPTY_BACKUP_MADE = "已经写下一个空的备份"
BACKUP_KEPT = "完全一样，不用再存一份"
FULLY_RESTORED = "完全恢复完成："
JOURNAL_LEFT = "暂时删不掉"
UNFINISHED = "上次的恢复没有完成"

# How long the scanner holds each new file (milliseconds): well within the
# program's 5 s of retries.
SCANNER_HOLD_MS = 2000

# The window (backup_window.h): its list and buttons, in the order Tab takes
# them, and its texts; the dialog for a restore left unfinished
# (pending_dialog.h): its text and buttons.
PURPOSE, LIST, BACK_UP, RESTORE, FULL_RESTORE = 100, 103, 104, 105, 106
WINDOW_CONTROLS = (PURPOSE, 101, 102, LIST, BACK_UP, RESTORE, FULL_RESTORE, 107, 108)
PENDING_TEXT = 200
PUT_BACK, FINISH, KEEP, LATER = 201, 202, 203, 2
PENDING_BUTTONS = (PUT_BACK, FINISH, KEEP, LATER)
PUT_BACK_DONE = "已经放回："

# The DPIs the window is shown at, and a screen such a DPI is usual on: at
# 144 a 1920x1080 laptop's, at 192 a 2560x1440 one's. The suite's display
# is as large as the largest.
DPIS = (96, 144, 192)
TYPICAL_SCREENS = {96: (1024, 768), 144: (1920, 1080), 192: (2560, 1440)}
# The line the window selects at its start, newest first: the player's own
# snapshot, below the preset's.
DEFAULT_LINE = 1


# The history's folder


def folder_files(profile):
    """The files of the history's folder: name -> bytes."""
    return {name: data for name, data in profile.history_files().items() if data is not None}


def read_snapshot(name, data):
    """A snapshot named and noted as the program writes one (its number in
    its name and its note), parsed whole: (number, reason, state)."""
    m = SNAPSHOT.fullmatch(name)
    check(m, f"{name} is not a snapshot's name")
    keys, values, notes = bc.read_reg(data, name)
    check(len(notes) == 2 and NOTE.fullmatch(notes[0]) and HISTORY_NOTE.fullmatch(notes[1]),
          f"{name} has the comment lines {notes}")
    present = NOTE.fullmatch(notes[0])[2] == "key-present"
    check(present == bool(keys), f"{name} says {notes[0][-11:]} and holds {len(keys)} keys")
    number, _, reason = HISTORY_NOTE.fullmatch(notes[1]).groups()
    check(number == m[1], f"{name} says number {number} in its note")
    return int(number), reason, (keys, values)


def snapshots(profile, where):
    """The snapshots of the history's folder, each number once: name ->
    (number, reason, state). Every other file there is named in `where`'s failure
    unless it is the lock, a journal or a .partial left behind."""
    found = {}
    for name, data in sorted(folder_files(profile).items()):
        if name.endswith(".reg"):
            try:
                found[name] = read_snapshot(name, data)
            except Failure as error:
                raise Failure(f"{where}: {error}") from None
        else:
            check(name in (LOCK, JOURNAL) or name.endswith(".reg.partial"),
                  f"{where}: the history's folder holds {name}")
    numbers = [n for n, _, _ in found.values()]
    check(len(set(numbers)) == len(numbers), f"{where}: the snapshots are numbered {numbers}")
    return found


def check_snapshots(profile, where, want):
    """The history holds exactly these snapshots, in order: each (reason,
    state); no journal and no .partial beside them."""
    found = snapshots(profile, where)
    left = sorted(set(folder_files(profile)) - set(found) - {LOCK})
    check(not left, f"{where}: the history's folder also holds {left}")
    check(len(found) == len(want), f"{where}: {len(found)} snapshots, expected {len(want)}: "
          f"{sorted(found)}")
    for (name, (_, reason, state)), (want_reason, want_state) in zip(sorted(found.items()), want):
        check(reason == want_reason, f"{where}: {name} was made for {reason}, not {want_reason}")
        check_state(f"{where}: {name}", want_state, state)
    return sorted(found)


# Helper programs and Wine processes of the session's own


def copy_helper(session, exe):
    shutil.copy(exe, session.e2e / exe.name)
    return E2E + "\\" + exe.name


class Holder:
    """holder.exe watching the history's folder: each new file held for
    hold_ms, one named `keep` until stop()."""

    def __init__(self, session, profile, hold_ms, keep=None):
        self.session = session
        program = copy_helper(session, HOLDER_EXE)
        number = len(list(session.folder.glob("holder*.out"))) + 1
        self.out = session.folder / f"holder{number}.out"
        folder = f"{profile.windows}\\{HISTORY}"
        with open(self.out, "wb") as out, open(session.folder / "background.err", "ab") as err:
            self.process = subprocess.Popen(
                [session.env["WINE"], program, folder, str(hold_ms), *([keep] if keep else [])],
                env=session.env, stdout=out, stderr=err, preexec_fn=e2e.die_with_parent)
        session.background.append(self.process)
        poll("the holder to watch", lambda: b"watching\n" in self.out.read_bytes())
        session.note(f"holder.exe watches {folder}, holding each new file {hold_ms} ms"
                     + (f", {keep} until it ends" if keep else ""))

    def events(self):
        """(what, name, ms) of each line after "watching": held or released."""
        lines = self.out.read_bytes().decode().split("\n")[:-1]
        return [(w, n, int(t)) for w, n, t in (line.rsplit(" ", 2) for line in lines[1:])]

    def hold_of(self, name):
        """When the holder held the file and let it go (None: not yet). A
        file that is there is held soon after it appeared."""
        try:
            poll(f"the holder to hold {name}",
                 lambda: any(w == "held" and n == name for w, n, _ in self.events()))
        except Failure:
            raise Failure(f"the holder never held {name}: {self.events()}") from None
        held = [t for w, n, t in self.events() if w == "held" and n == name]
        released = [t for w, n, t in self.events() if w == "released" and n == name]
        check(len(held) == 1, f"the holder held {name} {len(held)} times: {self.events()}")
        return held[0], released[0] if released else None

    def check_blocked(self, name):
        """The holder held NAME.partial for its whole time, and saw the
        snapshot's own name only after letting go: the rename waited."""
        held, released = self.hold_of(name + ".partial")
        check(released is not None and released - held >= SCANNER_HOLD_MS - 50,
              f"the holder held {name}.partial from {held} to {released} ms")
        named, _ = self.hold_of(name)
        check(named >= released, f"{name} appeared at {named} ms, while the holder held its "
              f".partial (until {released} ms): renamed through the scanner's handle")

    def released_all(self):
        def done():
            events = self.events()
            return all(("released", n) in {(w2, n2) for w2, n2, _ in events}
                       for w, n, _ in events if w == "held")
        poll("the holder to let go of every file", done,
             timeout=SCANNER_HOLD_MS / 1000 + e2e.POLL)

    def stop(self):
        self.process.kill()
        self.process.wait()
        self.session.note("holder.exe ended")


def start_program(session, *args):
    """vorlane-backup.exe with its output to a file: the Popen and the file."""
    number = len(list(session.folder.glob("run*.out"))) + 1
    out_path = session.folder / f"run{number}.out"
    with open(out_path, "wb") as out, open(session.folder / f"run{number}.err", "wb") as err:
        process = subprocess.Popen([session.env["WINE"], session.app_path, *args], env=session.env,
                                   stdout=out, stderr=err, cwd=session.folder,
                                   preexec_fn=e2e.die_with_parent)
    session.note(f"start {bc.EXE_NAME} {' '.join(args)}")
    return process, out_path


def power_cut(session):
    """Every process of the prefix ended at once, its registry as the
    server had it; then the session's persistent server and its "probe
    hold" again."""
    subprocess.run(["wineserver", "-k"], env=session.env, timeout=30,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    session.note("wineserver -k")
    subprocess.run(["wineserver", "-p60"], env=session.env, check=True, timeout=30,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    e2e.Probe(session, "hold")


# Cases


# A subkey of long values: each snapshot (about 2 MB) takes some 40 ms to
# write, read back and rename, so that the scanner, woken when the file
# appears, opens it before its rename on a busy machine too.
BULK = {GAME + "\\Bulk": [(f"k{i:04d}", "sz", f"value {i} " * 50) for i in range(2000)]}


def scanner(session):
    """A scanner holds every new file of the history's folder for 2 s:
    /backup and /full-restore still succeed within their retries (the rename
    of each .partial and the journal's removal wait for it), leave no
    journal and no .partial, every snapshot proven, the key exactly the
    player's own; the next run finds nothing unfinished. Then a scanner
    that never lets go of the journal: the restore is done (exit 0) and
    names the journal; once the scanner has ended, the next run clears it."""
    profile = bc.prepare(session)
    bc.set_player(session, BULK)
    own = bc.expected(bc.PLAYER, bc.ANOTHER_GAME, BULK, above=(bc.NEXON,))
    holder = Holder(session, profile, SCANNER_HOLD_MS)

    first = last_line(expect(session, "/backup", DONE, BACKUP_MADE))
    holder.check_blocked(first)
    bc.import_preset(session, install.HIGH_SPEC)
    with_high = bc.with_preset(own, install.HIGH_SPEC)
    text = expect(session, "/full-restore", DONE, FULLY_RESTORED)
    check(JOURNAL_LEFT not in text, f"/full-restore left its journal: {text.strip()!r}")
    check_state("after /full-restore", own, export(session))
    names = check_snapshots(profile, "after /full-restore",
                            [("backup", bc.game_part(own)),
                             ("before-restore", bc.game_part(with_high))])
    check(names[0] == first, f"/backup named {first}, the history holds {names}")
    holder.check_blocked(names[1])
    held, released = holder.hold_of(JOURNAL)
    check(released is not None and released - held >= SCANNER_HOLD_MS - 50,
          f"the holder held the journal from {held} to {released} ms")
    holder.released_all()
    expect(session, "/backup", DONE, BACKUP_KEPT)
    check_snapshots(profile, "after the next /backup",
                    [("backup", bc.game_part(own)), ("before-restore", bc.game_part(with_high))])
    holder.stop()

    bc.import_preset(session, install.DEFAULT)
    with_default = bc.with_preset(own, install.DEFAULT)
    keeper = Holder(session, profile, SCANNER_HOLD_MS, keep=JOURNAL)
    journal = f"{profile.windows}\\{HISTORY}\\{JOURNAL}"
    text = expect(session, "/full-restore", DONE, FULLY_RESTORED, JOURNAL_LEFT, journal)
    check_state("after /full-restore with the journal held", own, export(session))
    check(JOURNAL in folder_files(profile), "the journal the scanner holds is gone")
    check(keeper.hold_of(JOURNAL)[1] is None, "the scanner let go of the journal")
    keeper.stop()
    expect(session, "/backup", DONE, BACKUP_KEPT)
    check_state("after the next /backup", own, export(session))
    names = check_snapshots(profile, "after the next /backup",
                            [("backup", bc.game_part(own)),
                             ("before-restore", bc.game_part(with_high)),
                             ("before-restore", bc.game_part(with_default))])
    keeper.check_blocked(names[2])


GAME_SETTINGS = "Software\\NEXON\\CSO2\\Settings"
GAME_VALUE = (GAME + "\\Settings", "written-by-game")  # what game.exe writes
GAME_DATA = ("sz", "after the restore")


def game_holds_key(session):
    """The game holds its Settings key open across a full restore from the
    high-spec preset's state to the player's snapshot: its write through
    that handle afterwards succeeds (0, not 1018 ERROR_KEY_DELETED) and the
    value is in the key, beside exactly the player's own settings."""
    profile = bc.prepare(session)
    bc.set_player(session)
    own = bc.player_and_other()
    expect(session, "/backup", DONE, BACKUP_MADE)
    bc.import_preset(session, install.HIGH_SPEC)
    check_state("the preset's state", bc.with_preset(own, install.HIGH_SPEC), export(session))

    program = copy_helper(session, GAME_EXE)
    ready, go, result = (session.e2e / f"game-{n}.txt" for n in ("ready", "go", "result"))
    with open(session.folder / "background.err", "ab") as err:
        game = subprocess.Popen(
            [session.env["WINE"], program, GAME_SETTINGS, *(f"{E2E}\\{p.name}" for p in
                                                            (ready, go, result))],
            env=session.env, stdout=subprocess.DEVNULL, stderr=err,
            preexec_fn=e2e.die_with_parent)
    session.background.append(game)
    poll("the game to open its key", lambda: ready.exists() or result.exists())
    check(not result.exists(), f"game.exe: {result.read_text() if result.exists() else ''}")

    expect(session, "/full-restore", DONE, FULLY_RESTORED)
    check_state("after /full-restore", own, export(session))
    go.write_text("go")
    code = poll("the game's write", lambda: result.exists() and result.read_text())
    check(code == "0", f"the game's write through its handle gave {code}, not 0")
    check(game.wait(e2e.POLL) == 0, "game.exe failed")
    keys, values = own
    check_state("after the game's write", (keys, {**values, GAME_VALUE: GAME_DATA}),
                export(session))
    check_snapshots(profile, "after the game's write",
                    [("backup", bc.game_part(own)),
                     ("before-restore", bc.game_part(bc.with_preset(own, install.HIGH_SPEC)))])


# The power cut: a large key, restored fully from a state that differs in
# every one of its 4,000 values and in its subkeys.
BIG = GAME + "\\Big"
BIG_VALUES = 4000
TARGET = {
    GAME: [("", "sz", "玩家自己的默认值"), ("s1", "sz", "20873961452")],
    BIG: [(f"v{i:04d}", "sz", f"own {i}") for i in range(BIG_VALUES)],
    GAME + "\\CSO2Launcher": [("count", "dword", 42)],
    GAME + "\\Settings": [("opt", "binary", bytes(range(256)) * 2), ("volume", "sz", "0.5")],
    GAME + "\\Only-in-target": [("made", "sz", "by the restore")],
}
# The state before: the values changed, a key the target lacks (with a
# subkey), the target's own key missing; the high-spec preset imported on
# top (its opt makes the state no player's own).
BEFORE = {
    GAME: [("", "sz", "玩家自己的默认值"), ("s1", "sz", "20873961452"),
           ("extra", "dword", 7)],
    BIG: [(f"v{i:04d}", "sz", f"changed {i}") for i in range(BIG_VALUES)],
    GAME + "\\CSO2Launcher": [("count", "dword", 43)],
    GAME + "\\Settings": [("opt", "binary", bytes(range(256)) * 2), ("volume", "sz", "0.9")],
    GAME + "\\Only-in-before": [("left", "sz", "by a preset")],
    GAME + "\\Only-in-before\\Deep": [("n", "dword", 1)],
}


def in_between(before, target, got):
    """Every value is as one of the two states has it (or absent where one
    lacks it), every key is one of theirs, and no key both have is gone."""
    if got is None:
        return False
    keys = got[0]
    if not keys <= before[0] | target[0] or not before[0] & target[0] <= keys:
        return False
    return all(got[1].get(w) in (before[1].get(w), target[1].get(w))
               for w in before[1].keys() | target[1].keys() | got[1].keys())


def set_before_state(session):
    session.wine_again("reg", "delete", GAME, "/f")
    bc.import_script(session, bc.reg_script(BEFORE), "before.reg")
    bc.import_preset(session, install.HIGH_SPEC)


def watch_run(session, profile, cut=None):
    """/full-restore, watched from here: when a .partial and the journal
    first appear and go, and when it ends. `cut` (what, seconds): the power
    goes that long after `what` ("partial" or "journal") first appeared."""
    folder = profile.unix / HISTORY
    journal = folder / JOURNAL
    process, out_path = start_program(session, "/full-restore")
    started = time.monotonic()
    seen = {}
    deadline = started + 6 * e2e.POLL
    while process.poll() is None:
        now = time.monotonic() - started
        if "partial" not in seen and any(folder.glob("*.partial")):
            seen["partial"] = now
        if journal.exists():
            seen.setdefault("journal", now)
        elif "journal" in seen:
            seen.setdefault("journal gone", now)
        if cut and cut[0] in seen and now >= seen[cut[0]] + cut[1]:
            power_cut(session)
            process.wait(e2e.POLL)
            seen["cut"] = now
            break
        check(time.monotonic() < deadline, "/full-restore still runs")
        time.sleep(0.0005)
    seen["end"] = time.monotonic() - started
    if "journal" in seen and "cut" not in seen and not journal.exists():
        seen.setdefault("journal gone", seen["end"])
    session.note("/full-restore: " + ", ".join(f"{k} at {v:.3f} s" for k, v in seen.items()))
    return process.returncode, out_path.read_bytes().decode("utf-8", "replace"), seen


def power_cuts(session):
    """A full restore of a large key from a state that differs everywhere;
    the power goes at points across it (measured on a whole run first):
    while the snapshot of the key as it was is written, and at fractions of
    the change the journal covers. After each, the key is the target, the
    state before or in between; the state before is in a snapshot whenever
    the key is not it, and no file with a snapshot's name is torn. The next
    /backup exits 0 where the key is either state (the journal judged and
    cleared), 3 where it is in between: then the window's dialog puts the
    state before back. Each point starts from the same history: the
    player's snapshot alone."""
    profile = bc.prepare(session)
    target = bc.expected(TARGET)
    before = bc.game_part(bc.with_preset(bc.expected(BEFORE), install.HIGH_SPEC))
    bc.import_script(session, bc.reg_script(TARGET), "target.reg")
    check_state("the target", target, export(session, GAME))
    first = last_line(expect(session, "/backup", DONE, BACKUP_MADE))
    player = folder_files(profile)[first]
    check(read_snapshot(first, player)[2] == target, f"{first} is not the target")

    def fresh():
        shutil.rmtree(profile.unix / HISTORY)
        (profile.unix / HISTORY).mkdir()
        (profile.unix / HISTORY / first).write_bytes(player)
        set_before_state(session)
        check_state("the state before", before, export(session, GAME))

    fresh()
    code, text, whole = watch_run(session, profile)
    check(code == DONE and FULLY_RESTORED in text, f"/full-restore: {code}, {text.strip()!r}")
    check_state("after a whole /full-restore", target, export(session, GAME))
    check("journal" in whole and "journal gone" in whole, f"the journal was not seen: {whole}")
    change = whole["journal gone"] - whole["journal"]
    session.note(f"a whole run: {whole['end']:.2f} s, the journal for {change:.3f} s")

    seen_kinds = []
    for cut in (("partial", 0.0), ("journal", 0.1 * change), ("journal", 0.4 * change),
                ("journal", 0.7 * change)):
        fresh()
        code, text, times = watch_run(session, profile, cut)
        where = f"the power cut {cut[1]:.3f} s after the {cut[0]} appeared"
        if "cut" not in times:
            # This run was quicker than the one measured: the power went
            # after its end.
            check(code == DONE and FULLY_RESTORED in text,
                  f"{where}: /full-restore ended first with {code}: {text.strip()!r}")
            where += " (after the run's end)"
        got = export(session, GAME)
        kind = ("target" if bc.differences("", target, got) is None else
                "before" if bc.differences("", before, got) is None else
                "between" if in_between(before, target, got) else None)
        if kind is None:
            raise Failure(f"{where}: the key is neither state nor in between: "
                          + bc.differences("from the target", target, got))
        seen_kinds.append(kind)
        found = snapshots(profile, where)
        left = sorted(n for n in folder_files(profile) if n.endswith(".partial"))
        session.note(f"{where}: the key is {kind}" + (f"; {left} left" if left else ""))
        states = [state for _, _, state in found.values()]
        check(all(s in (target, before) for s in states),
              f"{where}: a snapshot holds neither state")
        if kind != "before":
            check(before in states, f"{where}: the key is {kind}, and no snapshot holds the "
                  "state before")
        files = folder_files(profile)
        if kind == "between":
            expect(session, "/backup", DECIDE, UNFINISHED)
            check(folder_files(profile) == files, f"{where}: the /backup that stopped wrote")
            put_back(session, profile, before, got)
        else:
            expect(session, "/backup", DONE, BACKUP_KEPT if kind == "target" else BACKUP_MADE)
            check_state(f"{where}: after /backup", target if kind == "target" else before,
                        export(session, GAME))
        check(JOURNAL not in folder_files(profile), f"{where}: the journal stays")
    session.note(f"the points left the key {seen_kinds}")


def put_back(session, profile, before, between):
    """The window offers the dialog for the restore left unfinished at its
    start; 放回恢复之前的设置 (a real click) makes the key the state before
    again, after a snapshot of the key as it was found; Esc then closes."""
    files = folder_files(profile)
    app = bc.start_window(session)
    box, main = install.wait_box(session, app, "the dialog for the unfinished restore")
    text = install.control(box, PENDING_TEXT)["text"]
    buttons = sorted(c["id"] for c in box["controls"] if c["class"].lower() == "button")
    check(buttons == sorted(PENDING_BUTTONS), f"the dialog has the buttons {buttons}: {text!r}")
    check(UNFINISHED in text, f"the dialog says {text!r}")
    check(not main["enabled"], "the window is enabled while the dialog is up")
    session.click(e2e.centre(install.control(box, PUT_BACK)["rect"]))
    box, _ = bc.outcome_box(session, app, PUT_BACK_DONE)
    install.dismiss(session, app, box, "OK")
    check_state("after the put-back", before, export(session, GAME))
    found = snapshots(profile, "after the put-back")
    new = {n: v for n, v in found.items() if n not in files}
    check([(reason, state) for _, reason, state in new.values()] == [("before-put-back", between)],
          f"the put-back made {sorted(new)}, expected one snapshot of the key it found")
    check(JOURNAL not in folder_files(profile), "the journal stays after the put-back")
    close_by_escape(session, app)


def to_front(session, app):
    """The window enabled, in the foreground and with the X focus: Wine
    gives keys to its foreground window (after a box, none is); where it is
    not, a click on its first line, which does nothing else."""
    main = poll("the window enabled", lambda: (lambda w: w["enabled"] and w)(
        bc.window_state(session, app)[0]))
    if not main["foreground"]:
        session.click(e2e.centre(next(c["rect"] for c in main["controls"] if c["id"] == PURPOSE)))
        poll("the window in the foreground",
             lambda: bc.window_state(session, app)[0]["foreground"])
    session.xdotool("windowfocus", "--sync", main["xid"])


def close_by_escape(session, app):
    to_front(session, app)
    session.xdotool("key", "Escape")
    code = app.wait_exit()
    check(code == 0, f"Esc closed the window with exit code {code}")


# The history window at each DPI


def measure(session, app):
    """The window's controls as layout.exe reads them in its process."""
    out = session.wine_again(E2E + "\\layout.exe", str(app.hwnd)).decode()
    check(out.startswith("{"), f"layout.exe: {out.strip()}")
    return json.loads(out)


def check_layout(layout, dpi, where):
    """Every control inside the client area, none over another; each has
    the window's font, and its text fits (a button's on one line, a label's
    wrapped at its width); the list's lines are as high as its font, and
    its widest line can be scrolled to."""
    check(layout["dpi"] == dpi and layout["window_dpi"] == dpi,
          f"{where}: the system's DPI is {layout['dpi']}, the window's {layout['window_dpi']}")
    width, height = layout["client"][2], layout["client"][3]
    shown = [c for c in layout["controls"] if c["visible"]]
    check(sorted(c["id"] for c in shown) == sorted(WINDOW_CONTROLS),
          f"{where}: the controls shown are {sorted(c['id'] for c in shown)}")
    for c in shown:
        left, top, right, bottom = c["rect"]
        name = f"{where}: control {c['id']} ({c['class']}) at {c['rect']}"
        check(0 <= left < right <= width and 0 <= top < bottom <= height,
              f"{name} is not inside the client area {width}x{height}")
        check(c["font"], f"{name} has the system font")
        inner_width, inner_height = c["client"][2], c["client"][3]
        if c["class"].lower() == "button":
            check(c["text_width"] + 4 <= inner_width and c["text_height"] + 4 <= inner_height,
                  f"{name}: its text needs {c['text_width']}x{c['text_height']}")
        elif c["class"].lower() == "static":
            check(c["wrapped_height"] <= inner_height,
                  f"{name}: its text needs {c['wrapped_height']} pixels down, it has "
                  f"{inner_height}")
        else:
            check(c["item_height"] >= c["font_height"],
                  f"{name}: its lines are {c['item_height']} high, its font {c['font_height']}")
            check(c["horizontal_extent"] >= c["widest_item"],
                  f"{name}: its widest line is {c['widest_item']} wide, it scrolls to "
                  f"{c['horizontal_extent']}")
            check(inner_height >= 5 * c["item_height"],
                  f"{name}: {inner_height} pixels show fewer than five lines")
    for i, a in enumerate(shown):
        for b in shown[i + 1:]:
            overlap = (min(a["rect"][2], b["rect"][2]) > max(a["rect"][0], b["rect"][0]) and
                       min(a["rect"][3], b["rect"][3]) > max(a["rect"][1], b["rect"][1]))
            check(not overlap, f"{where}: controls {a['id']} {a['rect']} and {b['id']} "
                  f"{b['rect']} overlap")


def selection(session, app):
    layout = measure(session, app)
    return next(c for c in layout["controls"] if c["id"] == LIST)["selection"], layout


def keyboard(session, app, where):
    """Tab from the list reaches each button in order and comes back to the
    list; Down and Up move the selection one line each way."""
    to_front(session, app)
    poll(f"{where}: the focus on the list",
         lambda: bc.window_state(session, app)[0]["focus_id"] == LIST)
    for control_id in (BACK_UP, RESTORE, FULL_RESTORE, LIST):
        session.xdotool("key", "Tab")
        poll(f"{where}: Tab to control {control_id}",
             lambda: bc.window_state(session, app)[0]["focus_id"] == control_id)
    first, _ = selection(session, app)
    check(first == DEFAULT_LINE, f"{where}: line {first} is selected, expected {DEFAULT_LINE}")
    for key, line in (("Down", DEFAULT_LINE + 1), ("Up", DEFAULT_LINE), ("Up", DEFAULT_LINE - 1)):
        session.xdotool("key", key)
        poll(f"{where}: {key} to line {line}", lambda: selection(session, app)[0] == line)


def earlier_file(tree, when):
    """An earlier release's backup: a 5.00 script with its one note line."""
    lines = [bc.reg_file.HEADER, "", f"; vorlane-backup {when} key-present", ""]
    for key, values in tree.items():
        lines.append(f"[{key}]")
        for name, kind, data in values:
            lines.append(("@" if name == "" else bc.quoted(name)) + "="
                         + bc.reg_data(kind, data)[0])
        lines.append("")
    return ("\r\n".join(lines) + "\r\n").encode("utf-16")


def history_window(session):
    """A history of every kind (no settings, the player's own, the preset's,
    an earlier release's backup, a file that is no backup) in the window at
    96, 144 and 192 DPI (LogPixels set before each start): the window scales
    with the DPI, its controls fit and show their text, a screenshot of
    each; Tab, the arrows and Esc work the window."""
    profile = bc.prepare(session)
    for name in ("layout.exe", "layout_hook.dll"):
        shutil.copy(LAYOUT_EXE.with_name(name), session.e2e / name)
    expect(session, "/backup", DONE, EMPTY_BACKUP_MADE)
    bc.set_player(session)
    expect(session, "/backup", DONE, BACKUP_MADE)
    bc.import_preset(session, install.HIGH_SPEC)
    expect(session, "/backup", DONE, BACKUP_MADE)
    (profile.unix / "CSO2-backup.reg").write_bytes(earlier_file(bc.PLAYER, "2025-06-01 12:00:00"))
    (profile.unix / HISTORY / "notes.reg").write_bytes(bc.reg_script(bc.ANOTHER_GAME))
    sizes = {}
    for dpi in DPIS:
        where = f"at {dpi} DPI"
        session.wine_again("reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels",
                           "/t", "REG_DWORD", "/d", str(dpi), "/f")
        app = bc.start_window(session)
        main, _ = bc.window_state(session, app)
        layout = measure(session, app)
        check_layout(layout, dpi, where)
        listing = next(c for c in layout["controls"] if c["id"] == LIST)
        check(listing["items"] == 5, f"{where}: the list has {listing['items']} lines, not 5")
        sizes[dpi] = layout["client"][2:]
        screen = TYPICAL_SCREENS[dpi]
        window = (main["rect"][2] - main["rect"][0], main["rect"][3] - main["rect"][1])
        check(window[0] <= screen[0] and window[1] <= screen[1],
              f"{where}: the window is {window[0]}x{window[1]}, larger than a "
              f"{screen[0]}x{screen[1]} screen")
        bc.shot(session, f"history-{dpi}", main)
        keyboard(session, app, where)
        close_by_escape(session, app)
    # The layout follows the message font, whose metrics grow with the DPI
    # but not in exact proportion (hinting; Wine 10's fallback font grows by
    # 1.62-1.67 from 96 to 144 DPI): a layout in fixed pixels would not grow
    # at all, one scaled twice would grow by the square.
    for dpi in DPIS[1:]:
        for axis in (0, 1):
            ratio = sizes[dpi][axis] / sizes[DPIS[0]][axis]
            check(0.85 < ratio / (dpi / DPIS[0]) < 1.25, f"the client area is {sizes[dpi]} at "
                  f"{dpi} DPI, {sizes[DPIS[0]]} at {DPIS[0]}: not scaled with the DPI")


CASES = [
    ("a scanner holds each new file, then the journal for good", scanner, {}),
    ("the game holds its key open across a full restore", game_holds_key, {}),
    ("the power goes at points across a full restore of a large key", power_cuts, {}),
    ("the history window at 96, 144 and 192 DPI", history_window, {}),
]


def main():
    global HOLDER_EXE, GAME_EXE, LAYOUT_EXE
    options = bc.read_options([
        ("--holder", dict(required=True, help="holder.exe")),
        ("--game", dict(required=True, help="game.exe")),
        ("--layout", dict(required=True, help="layout.exe")),
    ])
    HOLDER_EXE = Path(options.holder).resolve()
    GAME_EXE = Path(options.game).resolve()
    LAYOUT_EXE = Path(options.layout).resolve()
    e2e.SCREEN = TYPICAL_SCREENS[max(DPIS)]
    return e2e.main(CASES)


if __name__ == "__main__":
    sys.exit(main())
