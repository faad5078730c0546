#!/usr/bin/env python3
"""End-to-end cases of the two preset buttons, run by run_e2e.py's machinery:
the notice, the file written into the temp folder, the shell's handler for
.reg files (the recorder, or Wine's own regedit, which imports without
asking) and the failures that must stop a file from reaching the handler.

    install_cases.py [--golden DIR] [--notice-rows N] <the options of run_e2e.py>

What reaches the .reg handler is compared byte for byte with the reviewed
scripts in DIR (tests/presets/golden of this source tree unless given), and
what Wine's regedit imports with the keys and values that those set.
"""

import argparse
import contextlib
import importlib.util
import io
import os
import shutil
import subprocess
import sys
from pathlib import Path

import run_e2e as e2e
from run_e2e import BANNER, BUTTON1, BUTTON2, E2E, Failure, check, poll

NOTICE = "稍后提示是否导入注册表，点击是否则无效，记得在游戏前导入之后进入游戏！"
CAPTION = "信息："
# Wine's message box: the OK button, the text's static control and the icon's.
OK_BUTTON, BOX_TEXT, BOX_ICON = 1, 0xFFFF, 1088
SW_SHOWNORMAL = 1

# What the recorder logs for a .reg file opened through the shell.
REG_HANDLER = f'"{E2E}\\recorder.exe" "{E2E}\\reg.log" "%1"'
REGEDIT = 'C:\\windows\\regedit.exe "%1"'


class Preset:
    def __init__(self, button, file_name, size, golden_name):
        self.button = button
        self.file_name = file_name
        self.size = size
        self.golden_name = golden_name  # high_config or default: its golden file

    def __repr__(self):
        return f"the {self.golden_name} preset"


HIGH_SPEC = Preset(BUTTON1, "高配上蹲下跳.reg", 11006, "high_config")
DEFAULT = Preset(BUTTON2, "默认上跳下蹲.reg", 8796, "default")
PRESETS = (HIGH_SPEC, DEFAULT)

TESTS = Path(__file__).resolve().parents[1]
ROUNDTRIP = TESTS / "presets" / "regedit_roundtrip.py"
GOLDEN = TESTS / "presets" / "golden"  # the reviewed scripts (--golden)
NOTICE_ROW_COUNT = None  # the first rows of NOTICE_ROWS only (--notice-rows)
_reasons = {}  # error code: the system's text, once per suite


def load_roundtrip():
    spec = importlib.util.spec_from_file_location("regedit_roundtrip", ROUNDTRIP)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


roundtrip = load_roundtrip()


def golden(preset):
    """The preset's golden file."""
    path = GOLDEN / (preset.golden_name + ".reg")
    check(path.is_file() and path.stat().st_size == preset.size,
          f"{path} is missing or does not have the {preset.size} bytes of {preset}")
    return path


def check_script(session, folder, preset):
    """The preset's file in the folder holds exactly the preset's reviewed script."""
    difference = roundtrip.first_difference(folder.file(preset).read_bytes(),
                                            golden(preset).read_bytes())
    if difference:
        raise Failure(f"{folder.path(preset)} is not the golden file of {preset}: {difference}")


def reasons(session, codes):
    """The system's texts for these error codes (code: text)."""
    missing = [str(c) for c in codes if c not in _reasons]
    if missing:
        for code, text in session.probe("reason", *missing).items():
            check(text.strip(), f"the system has no text for error {code}")
            _reasons[int(code)] = text.rstrip("\r\n")
    return {c: _reasons[c] for c in codes}


# Set-up


class Folder:
    """A folder of the prefix, by its Windows and its Unix path."""

    def __init__(self, session, relative):
        self.windows = "C:\\" + relative.replace("/", "\\")
        self.unix = session.prefix / "drive_c" / relative

    def path(self, preset):
        return self.windows + "\\" + preset.file_name

    def file(self, preset):
        return self.unix / preset.file_name

    def contents(self):
        """Every entry by name: its bytes, or None for a directory."""
        if not self.unix.is_dir():
            return None
        return {p.name: None if p.is_dir() else p.read_bytes() for p in self.unix.iterdir()}

    def listing(self):
        """The contents in short, for failure messages."""
        contents = self.contents()
        if contents is None:
            return f"{self.windows} does not exist"
        return f"{self.windows} holds " + (", ".join(
            f"{name} ({'folder' if data is None else f'{len(data)} bytes'})"
            for name, data in sorted(contents.items())) or "nothing")


def reg_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


# The open verb of .reg files through DDE: the shell first tries to talk to
# the handler's DDE server, starts the handler when there is none, and tries
# again.
DDEEXEC = "HKEY_LOCAL_MACHINE\\Software\\Classes\\regfile\\shell\\open\\ddeexec"


def configure(session, temp=None, handler=None, dde=False):
    """Sets the temp folder of the programs started afterwards and the open
    command of .reg files (and a DDE command beside it), in one import (each
    Wine command costs ~0.3 s)."""
    lines = ["Windows Registry Editor Version 5.00", ""]
    if temp:
        lines += ["[HKEY_CURRENT_USER\\Environment]",
                  f'"TEMP"={reg_string(temp.windows)}', f'"TMP"={reg_string(temp.windows)}', ""]
    if handler:
        lines += ["[HKEY_LOCAL_MACHINE\\Software\\Classes\\.reg]", '@="regfile"', "",
                  "[HKEY_LOCAL_MACHINE\\Software\\Classes\\regfile\\shell\\open\\command]",
                  f"@={reg_string(handler)}", ""]
    if dde:
        lines += [f"[{DDEEXEC}]", "@=" + reg_string('[open("%1")]'), ""]
    (session.e2e / "setup.reg").write_bytes(("\r\n".join(lines) + "\r\n").encode("utf-16"))
    session.wine_again("reg", "import", E2E + "\\setup.reg")
    session.note(f"temp folder {temp.windows if temp else '(unchanged)'}, .reg handler {handler}")


# Message boxes


def boxes(session, app, state=None):
    state = state or session.state()
    found = [w for w in state["windows"]
             if w["class"] == "#32770" and w["pid"] == app.pid and w["visible"]]
    return found, state


def wait_box(session, app, what):
    """Waits for a message box of the app; returns it and the main window as
    the same listing shows them."""
    def look():
        found, state = boxes(session, app)
        return found and (found, state)
    found, state = poll(what, look)
    check(len(found) == 1, f"{len(found)} message boxes at once")
    main = next((w for w in state["windows"] if w["hwnd"] == app.hwnd), None)
    check(main is not None, "the main window is gone")
    session.note(f"{what} is up")
    return found[0], main


def control(box, control_id):
    found = [c for c in box["controls"] if c["id"] == control_id]
    check(len(found) == 1, f"the message box has {len(found)} controls with id {control_id}")
    return found[0]


def check_box(box, main, icon):
    """A task-modal box with the caption, one OK button and an error icon or
    none: while it is up the main window is disabled."""
    check(box["text"] == CAPTION, f"caption {box['text']!r}, expected {CAPTION!r}")
    buttons = [c["id"] for c in box["controls"] if c["class"].lower() == "button"]
    check(buttons == [OK_BUTTON], f"the box has the buttons {buttons}, expected only OK")
    check(control(box, BOX_ICON)["icon"] == icon, f"the box {'lacks' if icon else 'has'} an icon")
    check(not main["enabled"], "the main window is enabled while the box is up")


def dismiss_by_ok(session, app, box):
    session.click(e2e.centre(control(box, OK_BUTTON)["rect"]))


def dismiss_by_key(key):
    def dismiss(session, app, box):
        # Wine gives keys to its foreground window, whichever X window has
        # the focus: should the clicks on the disabled window have taken it
        # from the box, the box's caption brings it back.
        def now():
            return next((b for b in boxes(session, app)[0] if b["hwnd"] == box["hwnd"]), None)
        if not (now() or box)["foreground"]:
            session.click(box["caption"])
            poll("the box in the foreground", lambda: (now() or box)["foreground"])
        session.xdotool("windowfocus", "--sync", box["xid"])
        session.xdotool("key", key)
    return dismiss


def dismiss_by_close_box(session, app, box):
    check("close_box" in box, "no point of the box's caption answers HTCLOSE")
    session.click(box["close_box"])


DISMISS = {
    "OK": dismiss_by_ok,
    "Enter": dismiss_by_key("Return"),
    "Escape": dismiss_by_key("Escape"),
    "the close box": dismiss_by_close_box,
}


def dismiss(session, app, box, how):
    DISMISS[how](session, app, box)
    poll("the box to close", lambda: all(b["hwnd"] != box["hwnd"] for b in boxes(session, app)[0]))
    session.note(f"box closed by {how}")


def click_disabled_window(session, app, box, main):
    """Real clicks on the banner and on the close box of the disabled window:
    they must neither open the site nor close the window (checked later, once
    the box is gone and anything they caused would have happened)."""
    left, top, right, bottom = box["rect"]
    banner = next(c["rect"] for c in main["controls"] if c["id"] == BANNER)
    spots = [(x, y) for y in range(banner[1] + 5, banner[3] - 5, 10)
             for x in range(banner[0] + 5, banner[2] - 5, 10)
             if not (left <= x < right and top <= y < bottom)]
    check(spots, "the box covers the whole banner")
    session.click(spots[0])
    session.click(main["close_box"])


def button_spot(app, preset):
    """The middle of the preset's button (the window does not move)."""
    if not hasattr(app, "button_spots"):
        app.button_spots = {p: e2e.centre(app.control(p.button)["rect"]) for p in PRESETS}
    return app.button_spots[preset]


def press(session, app, preset, how="OK", modality=True):
    """Clicks the preset's button and closes the notice in the given way,
    after checking it (and, with modality, that the window ignores clicks).
    Returns the number of site openings before (all of them checked)."""
    web = session.site_openings
    session.click(button_spot(app, preset))
    box, main = wait_box(session, app, "the notice")
    check_box(box, main, icon=False)
    text = control(box, BOX_TEXT)["text"]
    check(text == NOTICE, f"the notice says {text!r}")
    if modality:
        click_disabled_window(session, app, box, main)
    dismiss(session, app, box, how)
    return web


def expect_error(session, app, path, codes, reason=None):
    """The error box that follows the notice: it names the path and gives the
    system's text for one of these error codes, or the reason given; closed
    with OK."""
    try:
        box, main = wait_box(session, app, "the error box")
    except Failure as error:
        handled = " | ".join(e["cmd"] for e in session.log("reg")) or "nothing"
        raise Failure(f"{error}; the shell was asked to open {handled}")
    check_box(box, main, icon=True)
    text = control(box, BOX_TEXT)["text"]
    check(path in text, f"the error box does not name {path}: {text!r}")
    if codes:
        expected = reasons(session, codes)
        check(any(reason in text for reason in expected.values()),
              f"the error box gives none of the reasons {expected}: {text!r}")
    if reason:
        check(text.endswith(reason), f"the error box does not end in {reason!r}: {text!r}")
    dismiss(session, app, box, "OK")


# Outcomes


def settle(session, app, web, opened):
    """After an install: once the window is enabled again, no box is up and
    every handler started so far has ended, the window still runs, the site
    was not opened meanwhile and .reg files were opened `opened` times."""
    def settled():
        state = session.state()
        main = next((w for w in state["windows"] if w["hwnd"] == app.hwnd), None)
        check(main is not None, "the main window is gone")
        running = [p for p in state["processes"] if p["exe"].lower() == "recorder.exe"]
        return main["enabled"] and not boxes(session, app, state)[0] and not running
    poll("the window enabled, no box, no handler running", settled)
    check(app.process.poll() is None, "vorlane.exe has ended")
    sites = session.log()
    check(len(sites) == web, f"web.log has {len(sites)} lines, expected {web}")
    handled = session.log("reg")
    check(len(handled) == opened, f"reg.log has {len(handled)} lines, expected {opened}: "
          + " | ".join(e["cmd"] for e in handled))
    return handled


def handed_over(session, app, entry, path):
    expected = REG_HANDLER.replace("%1", path)
    check(entry["cmd"] == expected, f"the shell ran {entry['cmd']!r}, expected {expected!r}")
    check(int(entry["parent"]) == app.pid,
          f"the handler was started by process {entry['parent']}, expected {app.pid}")
    check(entry["show"] == str(SW_SHOWNORMAL), f"the handler got show {entry['show']}")
    e2e.check_started_in_app_folder(entry, app, "the handler")


def check_installed(session, app, folder, preset, opened, web):
    """The preset's file holds exactly its script, nothing else was left in
    the folder, and the handler received exactly that path (once more)."""
    session.wait_log(opened, "reg")
    entries = settle(session, app, web, opened)
    handed_over(session, app, entries[-1], folder.path(preset))
    check_script(session, folder, preset)
    check(set(folder.contents()) <= {p.file_name for p in PRESETS}, folder.listing())


def stat(path):
    """What changes when a file is written or replaced: content, inode, time."""
    if not path.exists():
        return None
    info = path.stat()
    return path.read_bytes(), info.st_ino, info.st_mtime_ns


# Cases


# Button, how the notice is closed, what the preset's file is beforehand:
# absent, the same preset's bytes from the row before, or a longer leftover.
NOTICE_ROWS = [
    (HIGH_SPEC, "OK", "absent"),
    (DEFAULT, "OK", "absent"),
    (HIGH_SPEC, "Enter", "installed"),
    (DEFAULT, "Enter", "longer"),
    (HIGH_SPEC, "Escape", "longer"),
    (DEFAULT, "Escape", "installed"),
    (HIGH_SPEC, "the close box", "installed"),
    (DEFAULT, "the close box", "longer"),
]


def notice_and_files(session):
    """Each row: the notice with the window disabled and deaf to clicks; then
    the file written whole over whatever was there, the other preset's file
    untouched, and the path handed to the shell."""
    folder = Folder(session, "temp/notice")
    folder.unix.mkdir(parents=True)
    configure(session, folder, REG_HANDLER)
    app = e2e.start(session)
    for number, (preset, how, before) in enumerate(NOTICE_ROWS[:NOTICE_ROW_COUNT], 1):
        row = f"row {number} ({preset}, closed by {how}, file {before})"
        session.note(row)
        target = folder.file(preset)
        if before == "absent":
            check(not target.exists(), f"{row}: {target.name} exists already")
        elif before == "longer":
            target.write_bytes(b"\xff\xfe" + b"L\x00" * 15000)
        other = [p for p in PRESETS if p is not preset][0]
        earlier, untouched = stat(target), stat(folder.file(other))
        try:
            web = press(session, app, preset, how)
            check_installed(session, app, folder, preset, number, web)
            check(stat(target) != earlier, "the file was not written again")
            check(stat(folder.file(other)) == untouched, f"the file of {other} changed")
        except Failure as error:
            raise Failure(f"{row}: {error}")
    e2e.close_and_check(session, app, e2e.close_by_keys("Escape"))


def install_while_handler_runs(session):
    """The shell's handler of the first install is still running (it waits for
    its log, held open without sharing) when the second install starts: the
    app does not wait for it."""
    folder = Folder(session, "temp/busy")
    folder.unix.mkdir(parents=True)
    configure(session, folder, REG_HANDLER)
    app = e2e.start(session)
    lock = e2e.Probe(session, "lock", E2E + "\\reg.log")
    check(lock.read() == b"locked\n", f"the probe could not lock reg.log: {lock.read()!r}")

    press(session, app, HIGH_SPEC, modality=False)
    poll("the first handler to start", session.recorders_running)
    web = session.site_openings
    session.click(button_spot(app, DEFAULT))
    box, main = wait_box(session, app, "the second notice")
    check(len(session.recorders_running()) == 1,
          "the first handler has ended before the second notice: did the app wait for it?")
    dismiss(session, app, box, "OK")
    poll("the second handler to start", lambda: len(session.recorders_running()) == 2)
    check_script(session, folder, DEFAULT)
    poll("the main window enabled again", lambda: app.window()["enabled"])

    lock.process.kill()
    lock.process.wait()
    session.wait_log(2, "reg")
    # Both handlers wait for the log: either may write its line first.
    entries = sorted(settle(session, app, web, 2), key=lambda e: int(e["created"]))
    for entry, preset in zip(entries, (HIGH_SPEC, DEFAULT)):
        handed_over(session, app, entry, folder.path(preset))
        check_script(session, folder, preset)
    e2e.close_and_check(session, app, e2e.close_by_keys("Escape"))


NEXON = "HKEY_CURRENT_USER\\Software\\NEXON"
SETTINGS = NEXON + "\\CSO2\\Settings"
LAUNCHER_TEMP = NEXON + "\\CSO2\\CSO2Launcher\\Temp"
# Where each preset puts opt, and its records for the wheel turned up (button
# code 112) and down (113): crouch (action 40) and jump (3), or the reverse.
WHEEL = {
    HIGH_SPEC: (SETTINGS, ("72,70,00,28,00", "6a,71,00,03,00")),
    DEFAULT: (LAUNCHER_TEMP, ("0a,70,00,03,00", "4a,71,00,28,00")),
}


def export_nexon(session):
    """The keys and values under HKCU\\Software\\NEXON as reg export writes
    them, or None while there is no such key."""
    try:
        session.wine_again("reg", "export", NEXON, E2E + "\\export.reg", "/y")
    except Failure:
        return None
    keys, values, _ = roundtrip.read_reg_file(session.e2e / "export.reg")
    return keys, values


def regedit_imports(session):
    """Wine's regedit as the handler: each click leaves exactly the values that
    the golden files set, the default preset's opt under the launcher's Temp key
    (and no Settings key at first), and switching back and forth leaves the
    wheel bound as the preset chosen last binds it."""
    folder = Folder(session, "temp/regedit")
    folder.unix.mkdir(parents=True)
    configure(session, folder, REGEDIT)
    app = e2e.start(session)
    keys, values = set(), {}
    for step, preset in enumerate((DEFAULT, HIGH_SPEC, DEFAULT), 1):
        label = f"import {step} ({preset})"
        session.note(label)
        key, wheel = WHEEL[preset]
        # Without its opt the registry cannot match before regedit has run.
        if (key, "opt") in values:
            session.wine("reg", "delete", key, "/v", "opt", "/f")
        expected_keys, expected_values = roundtrip.expectation(golden(preset))
        keys |= expected_keys
        values.update(expected_values)
        web = press(session, app, preset, modality=False)
        last = [None]

        def imported():
            last[0] = export_nexon(session)
            return last[0] == (keys, values) and last[0]
        try:
            actual = poll(f"{label}: the registry to hold the expected values", imported)
        except Failure as error:
            actual = last[0]
            if actual is None:
                raise Failure(f"{error}; there is no {NEXON}")
            report = io.StringIO()
            roundtrip.failures.clear()
            with contextlib.redirect_stdout(report):
                roundtrip.compare(label, (keys, values), actual)
            raise Failure(f"{error}: {report.getvalue().strip()}")
        opt = "," + actual[1][(key, "opt")][1] + ","
        for record in wheel:
            check("," + record + "," in opt, f"{label}: {key} opt lacks the wheel record {record}")
        settle(session, app, web, 0)
    e2e.close_and_check(session, app, e2e.close_by_keys("Escape"))


# Faults: each is staged in the temp folder before the app starts, makes the
# install fail with the error box, and is then mended, after which the same
# window installs the preset normally. Nothing may reach the handler before.


def stage_nothing(session, folder, preset):
    return None


def stage_folder(session, folder, preset):
    folder.unix.mkdir(parents=True)


def create_folder(session, folder, preset, staged):
    folder.unix.mkdir(parents=True)


def stage_lock(session, folder, preset):
    folder.unix.mkdir(parents=True)
    folder.file(preset).write_bytes(b"\xff\xfeold")
    lock = e2e.Probe(session, "lock", folder.path(preset))
    check(lock.read() == b"locked\n", f"the probe could not lock the file: {lock.read()!r}")
    return lock


def release_lock(session, folder, preset, lock):
    lock.process.kill()
    lock.process.wait()


def stage_directory(session, folder, preset):
    folder.file(preset).mkdir(parents=True)


def remove_directory(session, folder, preset, staged):
    shutil.rmtree(folder.file(preset))


def stage_full_disk(session, folder, preset):
    """An 8 KiB tmpfs as the temp folder: smaller than either script."""
    folder.unix.mkdir(parents=True)
    try:
        mount = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=8k", "tmpfs",
                                str(folder.unix)], capture_output=True, text=True, timeout=30)
    except OSError as error:
        raise e2e.Skipped(f"cannot run mount: {error}")
    if mount.returncode != 0:
        raise e2e.Skipped(f"cannot mount a tmpfs: {mount.stderr.strip()}")
    session.note(f"8 KiB tmpfs mounted on {folder.unix}")
    return folder.unix


def unmount(session, folder, preset, mount_point):
    if not os.path.ismount(mount_point):
        return
    # Lazily if something still has it open: it must not outlive the case.
    if subprocess.run(["umount", str(mount_point)], timeout=30).returncode != 0:
        subprocess.run(["umount", "-l", str(mount_point)], check=True, timeout=30)
    session.note(f"{mount_point} unmounted")


def associate(session, folder, preset, staged):
    configure(session, handler=REG_HANDLER)


# The system's reasons that fit each fault, whichever call meets it first
# (Wine 8 reports replacing an open file or a directory as access denied).
MISSING_FOLDER = (3,)  # ERROR_PATH_NOT_FOUND
IN_USE = (5, 32)  # ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION
DIRECTORY = (5, 80, 183)  # ERROR_ACCESS_DENIED, ERROR_FILE_EXISTS, ERROR_ALREADY_EXISTS
DISK_FULL = (112, 39)  # ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL
NO_ASSOCIATION = ()  # the box names the file; a reason is not required


class Fault:
    def __init__(self, name, preset, folder, stage, mend, errors, holds=False,
                 associated=True, written=False):
        self.name = name
        self.preset = preset
        self.folder = folder  # under C:\temp
        self.stage = stage  # returns what mend needs
        self.mend = mend
        self.errors = errors
        self.holds = holds  # the stage holds a process or a mount: mend it whatever happens
        self.associated = associated  # .reg files have a handler from the start
        self.written = written  # the failure comes after the file is written


FAULTS = [
    Fault("the temp folder does not exist", HIGH_SPEC, "missing", stage_nothing,
          create_folder, MISSING_FOLDER),
    Fault("the preset's file is held open without sharing", DEFAULT, "locked", stage_lock,
          release_lock, IN_USE, holds=True),
    Fault("a directory has the preset file's name", HIGH_SPEC, "directory", stage_directory,
          remove_directory, DIRECTORY),
    Fault("the disk is full", DEFAULT, "full", stage_full_disk, unmount, DISK_FULL, holds=True),
    Fault("no program opens .reg files, the temp folder named in Hangul and Greek", HIGH_SPEC,
          "한국어 Ελλάδα", stage_folder, associate, NO_ASSOCIATION, associated=False,
          written=True),
]


def fault_case(session, fault):
    """The notice, then the error box instead of the handler, the folder as it
    was (no partial or temporary file); then, the fault mended, a normal
    install from the same window, and Escape still closes it."""
    folder = Folder(session, "temp/" + fault.folder)
    preset = fault.preset
    staged = fault.stage(session, folder, preset)
    mended = False
    try:
        before = folder.contents()
        configure(session, folder, REG_HANDLER if fault.associated else None)
        app = e2e.start(session)
        web = press(session, app, preset)
        expect_error(session, app, folder.path(preset), fault.errors)
        settle(session, app, web, 0)
        if fault.written:
            check_script(session, folder, preset)
        else:
            check(folder.contents() == before, f"the folder changed: {folder.listing()}")
        check(not (session.e2e / preset.file_name).exists(), "the file went to the app's folder")

        fault.mend(session, folder, preset, staged)
        mended = True
        press(session, app, preset, modality=False)
        check_installed(session, app, folder, preset, 1, web)
        e2e.close_and_check(session, app, e2e.close_by_keys("Escape"))
    finally:
        if fault.holds and not mended:
            fault.mend(session, folder, preset, staged)


# What the box says when the shell answers SE_ERR_DDEBUSY (30).
DDE_BUSY = "其他 DDE 事务正在处理中，此 DDE 事务未能完成。"


def dde_server_missing(session):
    """The .reg class opens through DDE, and the handler is no DDE server:
    the shell starts it, cannot talk to it, and answers 30 (Wine's answer
    when the server does not appear). The box gives that reason and names
    the file, which is there whole to import by hand. Without the DDE
    command the same window then installs normally."""
    folder = Folder(session, "temp/dde")
    folder.unix.mkdir(parents=True)
    configure(session, folder, REG_HANDLER, dde=True)
    app = e2e.start(session)
    web = press(session, app, HIGH_SPEC, modality=False)
    expect_error(session, app, folder.path(HIGH_SPEC), (), reason=DDE_BUSY)
    entries = settle(session, app, web, 1)
    handed_over(session, app, entries[0], folder.path(HIGH_SPEC))
    check_script(session, folder, HIGH_SPEC)

    session.wine_again("reg", "delete", DDEEXEC, "/f")
    press(session, app, DEFAULT, modality=False)
    check_installed(session, app, folder, DEFAULT, 2, web)
    e2e.close_and_check(session, app, e2e.close_by_keys("Escape"))


CASES = [
    ("both buttons: the notice, closed each way, the file rewritten whole", notice_and_files, {}),
    ("a second install while the handler of the first still runs",
     install_while_handler_runs, {}),
    ("Wine's regedit imports default, high-spec, default", regedit_imports, {}),
] + [(f"fault: {f.name}", fault_case, dict(fault=f)) for f in FAULTS] + [
    ("fault: .reg files open through DDE and no DDE server answers", dde_server_missing, {}),
]


def main():
    global GOLDEN, NOTICE_ROW_COUNT
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--golden", type=Path, default=GOLDEN,
                        help="folder of the reviewed scripts (high_config.reg, default.reg)")
    # Where every step is slow (under emulation): the first two rows are
    # each button once, its notice closed with OK, into an empty folder.
    parser.add_argument("--notice-rows", type=int, help="the first N rows of NOTICE_ROWS only")
    options, rest = parser.parse_known_args()
    GOLDEN = options.golden.resolve()
    NOTICE_ROW_COUNT = options.notice_rows
    sys.argv[1:] = rest
    return e2e.main(CASES)


if __name__ == "__main__":
    sys.exit(main())
