#!/usr/bin/env python3
"""End-to-end case of a program started from a folder that others can write
to (a Downloads folder): DLLs named like those that the program and the
system DLLs it uses load at run time lie beside it, and Wine is told to
prefer a DLL found on the search path over its own, as Windows does for every
DLL that is not one of its known DLLs. Each planted DLL appends a line to
C:\\e2e\\marks.log when it is loaded; the program must load none of them,
and work as usual. Both exes of the release are started so: vorlane.exe,
and vorlane-backup.exe.

    planted_dll_cases.py --planted DIR --backup-exe EXE <the options of run_e2e.py>

DIR holds the planted DLLs (version.dll, imm32.dll, ...), built by the tests;
the files written are compared with the golden files, as in install_cases.py.
EXE is vorlane-backup.exe (or its 64-bit twin where run_e2e.py's exe is
vorlane.exe's).
"""

import argparse
import shutil
import sys
from pathlib import Path

import install_cases as install
import run_e2e as e2e
from run_e2e import BANNER, E2E, check

PLANTED = None  # the folder of planted DLLs (--planted)
BACKUP_EXE = None  # vorlane-backup.exe (--backup-exe)


def plant_beside(session, exe, name):
    """EXE copied as NAME into a downloads folder with the planted DLLs
    beside it; the session then starts it from there, with Wine preferring
    a DLL found on the search path."""
    downloads = session.e2e / "downloads"
    downloads.mkdir()
    shutil.copy(exe, downloads / name)
    dlls = sorted(PLANTED.glob("*.dll"))
    check(len(dlls) >= 6, f"only {len(dlls)} DLLs to plant in {PLANTED}")
    for dll in dlls:
        shutil.copy(dll, downloads / dll.name)
    names = ",".join(dll.stem for dll in dlls)
    session.app_path = E2E + "\\downloads\\" + name
    session.app_env = dict(session.env, WINEDLLOVERRIDES=(
        session.env["WINEDLLOVERRIDES"] + f";{names}=n,b"))
    session.note(f"planted {names} beside {name}, Wine prefers them")


def check_no_marks(session):
    marks = session.e2e / "marks.log"
    loaded = marks.read_text(errors="replace").splitlines() if marks.exists() else []
    check(not loaded, "planted DLLs were loaded: " + " | ".join(loaded))


def planted_dlls(session):
    plant_beside(session, session.suite.exe, "vorlane.exe")

    folder = install.Folder(session, "temp/planted")
    folder.unix.mkdir(parents=True)
    install.configure(session, folder, install.REG_HANDLER)
    app = e2e.start(session)
    for opened, preset in enumerate(install.PRESETS, 1):
        web = install.press(session, app, preset, modality=False)
        install.check_installed(session, app, folder, preset, opened, web)
    before = session.site_openings
    session.click(e2e.centre(app.control(BANNER)["rect"]))
    e2e.check_site_opening(session.expect_log(before + 1)[before], app)
    e2e.close_and_check(session, app, e2e.close_by_keys("Escape"))
    check_no_marks(session)


def planted_dlls_backup(session):
    """vorlane-backup.exe asked for its usage (/?, which opens no window, so
    that nothing waits for a click): it exits with 0, within the poll time,
    having loaded none of the planted DLLs."""
    plant_beside(session, BACKUP_EXE, "vorlane-backup.exe")
    app = session.launch(["/?"])
    code = app.wait_exit()
    check(code == 0, f"vorlane-backup.exe /? ended with exit code {code}, not 0")
    check_no_marks(session)


CASES = [
    ("DLLs planted beside the exe are never loaded", planted_dlls, {}),
    ("DLLs planted beside vorlane-backup.exe are never loaded", planted_dlls_backup, {}),
]


def main():
    global PLANTED, BACKUP_EXE
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--planted", required=True, help="folder of the planted DLLs")
    parser.add_argument("--backup-exe", required=True, help="vorlane-backup.exe")
    options, rest = parser.parse_known_args()
    PLANTED = Path(options.planted).resolve()
    BACKUP_EXE = Path(options.backup_exe).resolve()
    sys.argv[1:] = rest
    return e2e.main(CASES)


if __name__ == "__main__":
    sys.exit(main())
