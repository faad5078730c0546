#!/usr/bin/env python3
"""End-to-end tests of vorlane.exe: the real program under Wine, on a virtual
display of the suite's own, driven by real input through xdotool.

Every case runs in a session of its own: a fresh copy of the template Wine
prefix, its own persistent wineserver (killed at the end, and with it anything
the case left running), and the recorder registered as the http and https
handler, so that each start of the "browser" appends a line to C:\\e2e\\web.log.
The probe reads windows and processes from inside the Wine session.

    run_e2e.py --exe vorlane.exe --recorder recorder.exe --probe probe.exe \\
               --locale zh_CN.UTF-8 [--work DIR] [--case TEXT]... [--keep]

Prints one PASS, FAIL or SKIP line per case and "e2e: N passed, M failed";
the exit code is 1 if any case failed, else SKIPPED (77, ctest's
SKIP_RETURN_CODE) if any case could not run on this machine. A failure report
shows what the case did, with times (--verbose shows it for every case).

A case is a function of a Session, listed in CASES with its parameters. The
session starts copies of the app (start() checks the start-up openings and
the window), reads the recorder's logs (expect_log counts them exactly once
every recorder has ended), types keys and clicks through xdotool, and reads
windows through the probe. For preset files: associate(".reg", "regfile",
"reg") sends them to the recorder (reg.log), and set_temp_folder() changes
the temp folder of the programs started afterwards.
"""

import argparse
import ctypes
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]

SCREEN = (1024, 768)
WINDOW_SIZE = (382, 267)
TITLE = "Vorlane"
BANNER, BUTTON1, BUTTON2, NOTE = 100, 110, 120, 130
# Control identifier: (left, top, width, height) in the window's client area.
CONTROLS = {
    BANNER: (78, 12, 199, 66),
    BUTTON1: (16, 96, 339, 32),
    BUTTON2: (16, 139, 339, 32),
    NOTE: (20, 184, 334, 45),
}
WS_MAXIMIZE = 0x01000000

# Where the session keeps its programs and logs, inside the prefix's drive C.
E2E = "C:\\e2e"
# The probe's hook DLL, and the log it appends each press that a window takes
# to: both in E2E.
PRESS_HOOK = "press_hook.dll"
PRESSES_LOG = "presses.log"
# The shell turns the program's bare "www." host name into this address.
SITE = "http://www.vorlane.test"

# What the sessions set as the double-click time (milliseconds).
DOUBLE_CLICK_MS = 5000

# Seconds: the bound of every wait for something to happen (--poll). Under
# full-system emulation everything takes several times as long.
POLL = 10.0

# Wine's messages: every Wine program of a session reports its errors (kept
# in files, shown when a case fails). The app and the programs it starts also
# trace process creation and ShellExecute (what it was asked, what it started,
# what it returned), which is how a failure tells the app's part from the
# shell's and the recorder's.
WINE_ERRORS = "-all,err+all"
APP_TRACE = WINE_ERRORS + ",+process,+exec"
# The one message of a Wine process that could not start because its heap
# covered the address of the shared user data (see scripts/wine/loader).
WINE_START_FAILURE = b"failed to map the shared user data"


class Failure(Exception):
    pass


class Skipped(Exception):
    """A case that cannot run on this machine (reported as SKIP, not failed)."""


# The exit code of a run in which a case could not run and none failed.
SKIPPED = 77


def check(condition, message):
    if not condition:
        raise Failure(message)


def poll(what, condition, timeout=None, interval=0.02):
    """Calls condition until it returns something true, and returns that."""
    timeout = POLL if timeout is None else timeout
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() >= deadline:
            raise Failure(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


def die_with_parent():
    """Runs in a child before exec: the kernel kills the child if this script
    dies (killed at a time-out, say). Wine's loader keeps the setting, as the
    Windows program runs in the process started here."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def wine_environment():
    """The environment of scripts/wine/env: $WINE, WINEARCH, WINEDEBUG..."""
    out = subprocess.run(
        ["bash", "-c", '. "$1/scripts/wine/env" && env -0', "bash", str(ROOT)],
        check=True, capture_output=True).stdout.decode()
    return dict(item.split("=", 1) for item in out.split("\0") if "=" in item)


class Display:
    """An Xvfb of the suite's own, on whatever display number is free."""

    def __init__(self):
        self.errors = tempfile.TemporaryFile()
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
             "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=self.errors,
            preexec_fn=die_with_parent)
        os.close(write_end)
        # Xvfb writes the number and the newline separately, and stops with
        # a fatal error if the pipe is closed in between: read the whole line.
        number = b""
        deadline = time.monotonic() + POLL
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([read_end], [], [], 0.1)
            if ready:
                chunk = os.read(read_end, 64)
                if not chunk:
                    break
                number += chunk
        os.close(read_end)
        if not number.endswith(b"\n"):
            self.close()
            self.errors.seek(0)
            raise Failure("Xvfb did not start: " + self.errors.read().decode(errors="replace"))
        self.name = ":" + number.decode().strip()

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class App:
    """One started copy of vorlane.exe."""

    def __init__(self, session, args):
        self.session = session
        self.output_path = session.folder / f"app{len(session.apps) + 1}.out"
        # Started from a folder other than its own (Z:\\...), so that the
        # programs it starts show whether it made its own folder current.
        with open(self.output_path, "wb") as output:
            self.process = subprocess.Popen(
                [session.env["WINE"], session.app_path, *args],
                env=dict(session.app_env, WINEDEBUG=APP_TRACE), stdout=output,
                stderr=subprocess.STDOUT, cwd=session.folder, preexec_fn=die_with_parent)
        self.pid = None  # the Windows process id, known once its window is up
        self.hwnd = None

    def wait_exit(self, timeout=None):
        timeout = POLL if timeout is None else timeout
        try:
            code = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"vorlane.exe (pid {self.pid}) still runs after {timeout:g} s")
        self.session.note(f"vorlane.exe (pid {self.pid}) ended with exit code {code}")
        return code

    def window(self):
        """The window as the probe sees it now."""
        window = self.session.find_window(self.hwnd)
        check(window is not None, f"the window of pid {self.pid} is gone")
        return window

    def control(self, control_id):
        return next(c for c in self.window()["controls"] if c["id"] == control_id)

    def report(self):
        """The app's output, its Wine errors, and what its trace says of each
        ShellExecute and of each process started: the lines a failure report
        shows."""
        lines = self.output_path.read_text(errors="replace").splitlines()
        started = {}  # Windows thread id of each process started -> its line
        kept = []
        for line in lines:
            channel = line.split(":", 3)[1:3] if line[:5].endswith(":") else None
            if channel is None or channel[0] == "err" or any(
                    mark in line for mark in ("exec:SHELL_execute retval",
                                              "exec:execute_from_key executing",
                                              "started process pid")):
                kept.append(line)
            if "started process pid" in line:
                started[line.split()[-1]] = line
        threads = {line[:4] for line in lines if line[:5].endswith(":")}
        for tid, line in started.items():
            if tid not in threads:
                kept.append(f"(the process of thread {tid} left no trace at all: {line})")
        return kept


class Probe:
    """A probe running in the background, once it has printed its first line."""

    def __init__(self, session, *args, stdin=None):
        self.output = tempfile.TemporaryFile(dir=session.folder)
        with open(session.folder / "background.err", "ab") as errors:
            self.process = subprocess.Popen(
                [session.env["WINE"], E2E + "\\probe.exe", *map(str, args)],
                env=session.env, stdin=stdin, stdout=self.output, stderr=errors,
                preexec_fn=die_with_parent)
        session.background.append(self.process)
        poll(f"the probe to start ({args[0]})", lambda: b"\n" in self.read(), interval=0.005)

    def read(self):
        self.output.seek(0)
        return self.output.read()


class Watcher(Probe):
    """A running "probe wait": the state once the given number of windows is
    visible."""

    def __init__(self, session, count, timeout):
        self.count = count
        self.timeout = timeout
        super().__init__(session, "wait", count, int(timeout * 1000))

    def result(self):
        try:
            self.process.wait(self.timeout + POLL)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise Failure("the probe did not finish")
        state = json.loads(self.read().split(b"\n", 1)[1])
        shown = main_windows(state)
        if self.process.returncode != 0:
            raise Failure(f"expected {self.count} visible {TITLE} window(s), "
                          f"found {len(shown)}: {summary(state)}")
        return shown


def main_windows(state):
    return [w for w in state["windows"] if w["text"] == TITLE and w["visible"]]


def summary(state):
    """A short account of the visible windows, for failure messages."""
    return "; ".join(f'{w["class"]} "{w["text"]}" pid {w["pid"]} rect {w["rect"]}'
                     f'{"" if w["enabled"] else " disabled"}'
                     for w in state["windows"] if w["visible"]) or "no window"


def centre(rect, dx=0, dy=0):
    return ((rect[0] + rect[2]) // 2 + dx, (rect[1] + rect[3]) // 2 + dy)


class Session:
    """One case's world: prefix, wineserver, handlers, started programs."""

    def __init__(self, suite, folder):
        self.suite = suite
        self.folder = folder
        self.prefix = folder / "prefix"
        self.env = dict(suite.env, WINEPREFIX=str(self.prefix), DISPLAY=suite.display,
                        LC_ALL=suite.locale, WINEDEBUG=WINE_ERRORS)
        self.e2e = self.prefix / "drive_c" / "e2e"
        # Where vorlane.exe is started from, and its environment (a case may
        # start it from another folder, or with other Wine settings).
        self.app_path = E2E + "\\vorlane.exe"
        self.app_env = self.env
        self.apps = []
        self.background = []  # probes running in the background
        self.started = time.monotonic()
        self.trail = []  # what the case did, with times, for failure reports
        self.probe_reruns = 0
        # The site openings that the case has checked so far (expect_log):
        # the next check counts on from here, so an opening that came late
        # or twice is never taken as the one awaited.
        self.site_openings = 0

    def note(self, text):
        self.trail.append(f"{time.monotonic() - self.started:6.2f} s  {text}")

    def open(self):
        shutil.rmtree(self.folder, ignore_errors=True)
        self.folder.mkdir(parents=True)
        subprocess.run([str(ROOT / "scripts" / "wine" / "prefix"), str(self.prefix)],
                       env=self.env, check=True, timeout=300,
                       stdout=subprocess.DEVNULL)
        self.e2e.mkdir()
        for name, source in (("vorlane.exe", self.suite.exe),
                             ("recorder.exe", self.suite.recorder),
                             ("probe.exe", self.suite.probe),
                             (PRESS_HOOK, self.suite.probe.with_name(PRESS_HOOK))):
            shutil.copy(source, self.e2e / name)
        # Persistent while the session lasts (the holder below stays connected);
        # should this script be killed before "wineserver -k", the programs it
        # started die with it and the server ends a minute later.
        subprocess.run(["wineserver", "-p60"], env=self.env, check=True, timeout=30,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Wine shuts its own processes (services, the desktop's explorer) down
        # whenever the last program of the prefix has ended, and starts them
        # again for the next one. A program that stays for the whole session
        # keeps them up, with the desktop made before the app starts.
        Probe(self, "hold")
        # The longest double-click time Windows allows: two presses that
        # xdotool makes 60 ms apart stay one double-click however slowly this
        # machine (or an emulated one) delivers them.
        self.reg_add("HKCU\\Control Panel\\Mouse", "DoubleClickSpeed", str(DOUBLE_CLICK_MS))
        self.set_handler("http", "web")
        self.set_handler("https", "web")
        self.note("session ready")

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=30,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for process in [app.process for app in self.apps] + self.background:
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        if not self.suite.keep:
            shutil.rmtree(self.folder, ignore_errors=True)

    # Set-up

    def wine(self, *args, timeout=30):
        """Runs a Windows program and returns its standard output. Output goes
        through files, not pipes: Wine's own processes (services, explorer),
        started by whichever program comes first, inherit its handles and keep
        a pipe open long after the program has ended."""
        with tempfile.TemporaryFile(dir=self.folder) as out, \
                tempfile.TemporaryFile(dir=self.folder) as err:
            process = subprocess.Popen([self.env["WINE"], *args], env=self.env,
                                       stdout=out, stderr=err)
            try:
                code = process.wait(timeout)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                raise Failure(f"wine {' '.join(args)}: still running after {timeout} s")
            out.seek(0)
            err.seek(0)
            if code != 0:
                raise Failure(f"wine {' '.join(args)}: exit code {code}, output "
                              f"{out.read()[-500:]!r}, errors {err.read()[-1000:]!r}")
            return out.read()

    def reg_add(self, key, name, data, kind="REG_SZ"):
        value = ["/ve"] if name is None else ["/v", name]
        self.wine_again("reg", "add", key, *value, "/t", kind, "/d", data, "/f")

    def set_handler(self, class_key, log):
        """Makes the recorder the open command of HKCR\\<class_key>, logging to
        C:\\e2e\\<log>.log (Wine reads handlers from HKLM only)."""
        command = f'"{E2E}\\recorder.exe" "{E2E}\\{log}.log" "%1"'
        self.reg_add(f"HKLM\\Software\\Classes\\{class_key}\\shell\\open\\command",
                     None, command)

    def associate(self, extension, class_key, log):
        """Sends files with this extension (".reg") to the recorder."""
        self.reg_add(f"HKLM\\Software\\Classes\\{extension}", None, class_key)
        self.set_handler(class_key, log)

    def set_temp_folder(self, windows_path):
        """What GetTempPath reports to programs started afterwards."""
        for name in ("TEMP", "TMP"):
            self.reg_add("HKCU\\Environment", name, windows_path)

    # Programs

    def launch(self, args=()):
        self.note(f"start vorlane.exe {' '.join(args)}")
        app = App(self, args)
        self.apps.append(app)
        return app

    def wine_again(self, *args):
        """self.wine for a program that may safely run twice (the probe, reg).
        Where address randomization cannot be turned off for Wine (see
        scripts/wine/loader), about one Wine start in a few thousand fails
        before the program runs, with exit code 1 and WINE_START_FAILURE as
        its only message: such a start, and only such a start, is tried
        again, and the case's trail and result line say so."""
        for attempt in range(3):
            try:
                return self.wine(*args)
            except Failure as error:
                if attempt == 2 or WINE_START_FAILURE not in str(error).encode():
                    raise
                self.note(f"{args[0]} could not start, running it again: {error}")
                self.probe_reruns += 1

    def probe(self, *args):
        return json.loads(self.wine_again(E2E + "\\probe.exe", *args))

    def state(self):
        return self.probe("list")

    def find_window(self, hwnd):
        return next((w for w in self.state()["windows"] if w["hwnd"] == hwnd), None)

    def watch(self, count, timeout=None):
        timeout = POLL if timeout is None else timeout
        return Watcher(self, count, timeout)

    def recorders_running(self):
        return [p for p in self.state()["processes"] if p["exe"].lower() == "recorder.exe"]

    # The recorder's log

    def log(self, name="web"):
        """The recorder's lines so far, each a dict of its fields. A recorder
        that could not write its line fails the case at once."""
        failed = self.e2e / f"{name}.log.failed"
        if failed.exists():
            raise Failure(f"a recorder could not write to {name}.log: "
                          + failed.read_text(errors="replace").strip())
        path = self.e2e / f"{name}.log"
        if not path.exists():
            return []
        # Whole lines only: a recorder may be writing the last one right now.
        lines = path.read_bytes().decode("utf-8").split("\n")[:-1]
        return [dict(field.split("=", 1) for field in line.split("\t", 4)) for line in lines]

    def wait_log(self, count, name="web"):
        entries = poll(f"{count} line(s) in {name}.log",
                       lambda: len(self.log(name)) >= count and self.log(name))
        self.note(f"{name}.log has {len(entries)} line(s)")
        return entries

    def expect_log(self, count, name="web"):
        """Waits for count lines and for every recorder started so far to have
        finished, then checks that there are exactly count lines. Programs
        that the app starts are started in the order of the input that caused
        them, so an opening caused by input before the one awaited here is
        either logged by now or its recorder is still running."""
        self.wait_log(count, name)
        poll("the recorders to finish", lambda: not self.recorders_running())
        entries = self.log(name)
        check(len(entries) == count,
              f"{name}.log has {len(entries)} lines, expected {count}: "
              + " | ".join(e["cmd"] for e in entries))
        if name == "web":
            self.site_openings = count
        return entries

    # Input

    def xdotool(self, *args):
        self.note("xdotool " + " ".join(map(str, args)))
        subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True, timeout=30)

    def click(self, point, button=1, repeat=1):
        """Presses the button repeat times at the point."""
        self.xdotool("mousemove", point[0], point[1], "click", "--repeat", repeat,
                     "--delay", 60, button)

    def presses(self, point, window, kinds):
        """Presses the left button at the point once for each of kinds, and
        checks that the window took them as those messages, each in turn
        (press_hook.dll's kinds: down, double, nc-down, nc-double). So a
        double-click is proven to be one by the system's own decision, at
        the window."""
        hook = Probe(self, "presses", stdin=subprocess.PIPE)
        try:
            check(hook.read().startswith(b"hooked\n"),
                  f"probe presses: {hook.read().decode(errors='replace').strip()}")
            log = self.e2e / PRESSES_LOG
            start = log.stat().st_size if log.exists() else 0
            self.click(point, repeat=len(kinds))
            check_presses(log, start, window, point, kinds)
            # Its input ends: it removes the hook and exits.
            hook.process.stdin.close()
            try:
                hook.process.wait(POLL)
            except subprocess.TimeoutExpired:
                raise Failure("probe presses did not end when its input did") from None
        finally:
            if hook.process.poll() is None:
                hook.process.kill()
                hook.process.wait()

    def keys(self, app, *keys):
        """Gives the app's window the keyboard focus, then types the keys.
        Wine sends keys to its own foreground window whichever X window has
        the X focus, so a window that is not in the foreground is first
        clicked on its title bar, as a user would."""
        window = app.window()
        check(window["xid"], "the probe found no X11 window behind the main window")
        if not window["foreground"]:
            self.click(window["caption"])
            poll("the window in the foreground", lambda: app.window()["foreground"])
        self.xdotool("windowfocus", "--sync", window["xid"])
        self.xdotool("key", *keys)


# Checks shared by the cases


def check_presses(log, start, window, point, kinds):
    """The log, from byte start on, shows the window taking len(kinds)
    presses at the point, of those kinds in that order."""
    taken = []  # [pid, hwnd, kind, x, y, time] of each press the window took

    def read():
        # The first line written makes the file.
        text = log.read_bytes()[start:].decode() if log.exists() else ""
        lines = text[:text.rfind("\n") + 1].splitlines()
        taken[:] = [line.split() for line in lines if int(line.split()[1]) == window]
        return len(taken) >= len(kinds)
    try:
        poll(f"window {window} to take {len(kinds)} presses", read)
    except Failure as failure:
        raise Failure(f"{failure}; it took {taken}") from None
    check([press[2] for press in taken] == list(kinds) and
          all((int(press[3]), int(press[4])) == tuple(point) for press in taken),
          f"window {window} took {taken}, expected {list(kinds)} at {tuple(point)}")


def check_started_in_app_folder(entry, app, what):
    """The shell gets no directory from the app (or an empty one), so what it
    starts inherits the app's current folder: the app's own (C:\\e2e)."""
    folder = app.session.app_path.rsplit("\\", 1)[0]
    check(entry["cwd"] == folder,
          f"{what} was started in {entry['cwd']!r}, expected the app's folder {folder!r}")


def check_site_opening(entry, app):
    expected = f'"{E2E}\\recorder.exe" "{E2E}\\web.log" "{SITE}"'
    check(entry["cmd"] == expected,
          f"the browser was started as {entry['cmd']!r}, expected {expected!r}")
    check(int(entry["parent"]) == app.pid,
          f"the browser was started by process {entry['parent']}, expected {app.pid}")
    check_started_in_app_folder(entry, app, "the browser")


def check_layout(window):
    left = (SCREEN[0] - WINDOW_SIZE[0]) // 2
    top = (SCREEN[1] - WINDOW_SIZE[1]) // 2
    expected = [left, top, left + WINDOW_SIZE[0], top + WINDOW_SIZE[1]]
    check(window["rect"] == expected, f"window rect {window['rect']}, expected {expected}")
    client = window["client"]
    for control_id, (x, y, width, height) in CONTROLS.items():
        found = [c for c in window["controls"] if c["id"] == control_id]
        check(len(found) == 1, f"control {control_id}: found {len(found)}")
        rect = [client[0] + x, client[1] + y, client[0] + x + width, client[1] + y + height]
        check(found[0]["rect"] == rect and found[0]["visible"],
              f"control {control_id}: rect {found[0]['rect']}, expected {rect}, visible")


def start(session, args=()):
    """Starts a copy and waits for its window. Checks that the copy opened the
    site exactly once, the window's place, and the first focus. (That the
    site is opened before the window shows is checked in-process, where the
    order can be seen without racing the window.)"""
    running = {a.pid for a in session.apps if a.process.poll() is None}
    before = session.site_openings
    watcher = session.watch(len(running) + 1)
    app = session.launch(args)
    try:
        shown = watcher.result()
    except Failure as error:
        code = app.process.poll()
        raise Failure(f"{error} (vorlane.exe {'runs' if code is None else f'exit code {code}'})")
    windows = [w for w in shown if w["pid"] not in running]
    check(len(windows) == 1, f"{len(windows)} new windows")
    window = windows[0]
    app.pid, app.hwnd = window["pid"], window["hwnd"]
    session.note(f"window of pid {app.pid} visible")
    check_layout(window)

    entries = session.expect_log(before + 1)
    check_site_opening(entries[before], app)

    poll("the first focus on button 1", lambda: app.window()["focus_id"] == BUTTON1)
    return app


def close_and_check(session, app, close):
    """Closes the app in the given way: it must exit with code 0 after opening
    the site exactly once more than the case has seen so far."""
    before = session.site_openings
    close(session, app)
    code = app.wait_exit()
    check(code == 0, f"exit code {code}, expected 0")
    entries = session.expect_log(before + 1)
    check_site_opening(entries[before], app)
    check(session.find_window(app.hwnd) is None, "the window still exists")


def focus_on(session, app, control_id):
    poll(f"the focus on control {control_id}",
         lambda: app.window()["focus_id"] == control_id)
    session.note(f"focus on control {control_id}")


# Ways of closing the window


def close_by_keys(*keys):
    return lambda session, app: session.keys(app, *keys)


def close_by_escape_on_button2(session, app):
    session.keys(app, "Tab")
    focus_on(session, app, BUTTON2)
    session.keys(app, "Escape")


def close_by_close_box(session, app):
    window = app.window()
    check("close_box" in window, "no point of the caption answers HTCLOSE")
    session.click(window["close_box"])


def close_by_system_menu(session, app):
    session.keys(app, "alt+space")
    poll("the system menu", lambda: any(
        w["class"] == "#32768" and w["pid"] == app.pid and w["visible"]
        for w in session.state()["windows"]))
    session.xdotool("key", "c")


# Cases


def start_and_close(session, close, args=()):
    app = start(session, args)
    close_and_check(session, app, close)


def banner_presses(session):
    app = start(session)
    window = app.window()
    banner = app.control(BANNER)["rect"]
    count = 1

    # Points on the banner far enough apart (the double-click rectangle is a
    # few pixels wide) that presses at two of them are never a double-click.
    spots = iter([(banner[0] + 10 + 12 * i, banner[1] + 10 + (i % 4) * 12) for i in range(14)])

    # The site opens on the press, while the button is still down.
    x, y = next(spots)
    session.xdotool("mousemove", x, y, "mousedown", 1)
    count += 1
    session.wait_log(count)
    session.xdotool("mouseup", 1)

    # Each separate press opens it once more.
    for _ in range(3):
        session.click(next(spots))
        count += 1
        session.wait_log(count)
    session.expect_log(count)

    # The second press of a double-click arrives as a double-click message,
    # which opens nothing; a third press is an ordinary press again.
    for kinds, openings in ((("down", "double"), 1), (("down", "double", "down"), 2)):
        session.presses(next(spots), app.control(BANNER)["hwnd"], kinds)
        count += openings
        session.expect_log(count)

    # A right-click on the banner and clicks on the note and on the window's
    # own background open nothing; the press after them opens it once.
    session.click(next(spots), button=3)
    session.click(centre(app.control(NOTE)["rect"]))
    session.click((window["client"][0] + 5, window["client"][1] + 5))
    session.click(next(spots))
    count += 1
    entries = session.expect_log(count)
    for entry in entries:
        check_site_opening(entry, app)

    close_and_check(session, app, close_by_keys("Escape"))


def keyboard(session):
    app = start(session)
    banner = app.control(BANNER)["rect"]
    window = app.window()

    for key, focus in (("Tab", BUTTON2), ("Tab", BUTTON1),
                       ("shift+Tab", BUTTON2), ("shift+Tab", BUTTON1)):
        session.keys(app, key)
        focus_on(session, app, focus)

    # None of these closes the window, clicks a button or opens anything.
    for key in ("shift+Escape", "ctrl+Escape", "alt+Escape", "Return", "F1"):
        session.keys(app, key)
    # A double-click on the title bar does not maximise the window.
    session.presses(window["caption"], app.hwnd, ("nc-down", "nc-double"))
    # The banner press is handled after all of the above.
    session.click(centre(banner))
    session.expect_log(2)
    now = app.window()
    check(now["visible"] and now["enabled"], "the window is hidden or disabled")
    check(now["rect"] == window["rect"] and not now["style"] & WS_MAXIMIZE,
          f"the window moved or was maximised: {now['rect']}")
    check(now["focus_id"] == BUTTON1, f"the focus moved to {now['focus_id']}")
    others = [w for w in session.state()["windows"]
              if w["pid"] == app.pid and w["visible"] and w["hwnd"] != app.hwnd]
    check(not others, "other windows appeared: " + ", ".join(w["class"] for w in others))

    close_and_check(session, app, close_by_keys("Escape"))


def two_copies(session):
    first = start(session)
    second = start(session)
    check(first.hwnd != second.hwnd, "both copies report the same window")

    # Both stand at the same place: drag the second one down by its title bar
    # so that the first one's caption shows.
    window = second.window()
    x, y = window["caption"]
    session.xdotool("mousemove", x, y, "mousedown", 1, "mousemove", x, y + 100,
                    "mousemove", x, y + 200, "mouseup", 1)
    moved = [r + d for r, d in zip(window["rect"], (0, 200, 0, 200))]
    poll("the second window to move", lambda: second.window()["rect"] == moved)

    # The close box of the first window, which is not the active one.
    close_and_check(session, first, close_by_close_box)
    still = session.find_window(second.hwnd)
    check(still is not None and still["visible"], "the second copy's window went too")
    check(second.process.poll() is None, "the second copy ended too")

    close_and_check(session, second, close_by_keys("Escape"))


ARGUMENTS = ["/?", "--help", "-x", "C:\\nowhere\\preset.reg", "两个 参数", "http://example.test"]

CASES = [
    ("start, then Escape closes", start_and_close, dict(close=close_by_keys("Escape"))),
    ("Escape closes with the focus on button 2", start_and_close,
     dict(close=close_by_escape_on_button2)),
    ("Alt+F4 closes", start_and_close, dict(close=close_by_keys("alt+F4"))),
    ("the close box closes", start_and_close, dict(close=close_by_close_box)),
    ("the system menu closes", start_and_close, dict(close=close_by_system_menu)),
    ("command-line arguments change nothing", start_and_close,
     dict(close=close_by_close_box, args=ARGUMENTS)),
    ("banner presses, double-clicks and clicks elsewhere", banner_presses, {}),
    ("Tab, Shift+Tab, keys that do nothing, title bar double-click", keyboard, {}),
    ("two copies side by side", two_copies, {}),
]


class Suite:
    def __init__(self, options):
        self.exe = Path(options.exe).resolve()
        self.recorder = Path(options.recorder).resolve()
        self.probe = Path(options.probe).resolve()
        self.locale = options.locale
        self.keep = options.keep
        self.work = Path(options.work or tempfile.mkdtemp(prefix="vorlane-e2e-"))
        self.env = wine_environment()
        self.display = None


def locale_exists(name):
    wanted = name.lower().replace("utf-8", "utf8")
    found = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    return wanted in (f.lower() for f in found)


def terminate(signum, frame):
    raise SystemExit(f"stopped by signal {signum}")


def main(all_cases=None):
    """Runs CASES, or the given list of cases (another module's)."""
    global POLL
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--recorder", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--locale", required=True, help="LC_ALL for the programs")
    parser.add_argument("--work", help="folder for the sessions (default: a new temp folder)")
    parser.add_argument("--case", action="append",
                        help="run only the cases whose name contains this (repeatable)")
    parser.add_argument("--except", action="append", dest="leave_out", default=[],
                        help="leave out the cases whose name contains this (repeatable)")
    parser.add_argument("--keep", action="store_true", help="keep each session's prefix")
    parser.add_argument("--verbose", action="store_true", help="show what each case did")
    # A suite of nine cases took 290 s with both cores busy: twice that,
    # and more, before a case is failed unrun.
    parser.add_argument("--budget", type=float, default=900,
                        help="seconds after which the cases not yet run fail unrun")
    parser.add_argument("--poll", type=float, default=POLL,
                        help="seconds to wait for anything to happen before failing")
    options = parser.parse_args()
    POLL = options.poll

    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, terminate)
    sys.stdout.reconfigure(errors="backslashreplace")
    if not locale_exists(options.locale):
        print(f"e2e: the locale {options.locale} is not installed (locale-gen)")
        return 1
    for tool in ("Xvfb", "xdotool", "wineserver"):
        if not shutil.which(tool):
            print(f"e2e: {tool} is missing")
            return 1

    suite = Suite(options)
    all_cases = CASES if all_cases is None else all_cases
    cases = [c for c in all_cases if (not options.case or any(t in c[0] for t in options.case))
             and not any(t in c[0] for t in options.leave_out)]
    if not cases:
        print(f"e2e: no case's name contains any of {options.case}")
        return 1
    passed = failed = skipped = 0
    try:
        display = Display()
    except Failure as error:
        print(f"e2e: {error}")
        print(f"e2e: 0 passed, {len(cases)} failed")
        return 1
    suite.display = display.name
    if suite.env.get("VORLANE_WINE_RANDOMIZED"):
        print("e2e: note: this machine does not let Wine run without address "
              "randomization; now and then a Wine process may fail to start "
              "(scripts/wine/loader)")
    suite_start = time.monotonic()
    try:
        for number, (name, function, params) in enumerate(cases, 1):
            label = f"{name} [{options.locale}]"
            if time.monotonic() - suite_start > options.budget:
                failed += 1
                print(f"FAIL {label}: not run, the suite's {options.budget:g} s are spent")
                continue
            session = Session(suite, suite.work / f"case{number}")
            case_start = time.monotonic()
            try:
                session.open()
                function(session, **params)
                passed += 1
                reruns = (f", a Wine program that could not start run again "
                          f"{session.probe_reruns}x" if session.probe_reruns else "")
                print(f"PASS {label} ({time.monotonic() - case_start:.1f} s{reruns})", flush=True)
                if options.verbose:
                    for line in session.trail:
                        print("  " + line)
            except Skipped as reason:
                skipped += 1
                print(f"SKIP {label}: {reason}", flush=True)
            except Exception as error:
                failed += 1
                print(f"FAIL {label}: {type(error).__name__}: {error}", flush=True)
                if not isinstance(error, Failure):
                    traceback.print_exc(file=sys.stdout)
                for line in session.trail:
                    print("  " + line)
                for app in session.apps:
                    lines = app.report()
                    if lines:
                        print(f"  {app.output_path.name} (output, Wine's errors, shell and "
                              f"process trace):")
                        for line in lines[-40:]:
                            print("    " + line)
                background = session.folder / "background.err"
                if background.exists() and background.stat().st_size:
                    print("  Wine's errors in the background probes: "
                          + background.read_text(errors="replace").strip()[-1500:])
            finally:
                session.close()
    finally:
        display.close()
        if not options.keep and not options.work:
            shutil.rmtree(suite.work, ignore_errors=True)
    print(f"e2e: {options.locale}, {len(cases)} cases in {time.monotonic() - suite_start:.0f} s")
    print(f"e2e: {passed} passed, {failed} failed"
          + (f", {skipped} skipped" if skipped else ""))
    return 1 if failed else SKIPPED if skipped else 0


if __name__ == "__main__":
    sys.exit(main())
