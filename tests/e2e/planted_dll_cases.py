#!/usr/bin/env python3
"""End-to-end case of a program started from a folder that others can write
to (a Downloads folder): DLLs named like those that the program and the
system DLLs it uses load at run time lie beside it, and Wine is told to
prefer a DLL found on the search path over its own, as Windows does for every
DLL that is not one of its known DLLs. Each planted DLL appends a line to
C:\\e2e\\marks.log when it is loaded; the program must load none of them,
and work as usual.

    planted_dll_cases.py --planted DIR <the options of run_e2e.py>

DIR holds the planted DLLs (version.dll, imm32.dll, ...), built by the tests;
the files written are compared with the golden files, as in install_cases.py.
"""

import argparse
import shutil
import sys
from pathlib import Path

import install_cases as install
import run_e2e as e2e
from run_e2e import BANNER, E2E, check

PLANTED = None  # the folder of planted DLLs (--planted)


def planted_dlls(session):
    downloads = session.e2e / "downloads"
    downloads.mkdir()
    shutil.copy(session.suite.exe, downloads / "vorlane.exe")
    dlls = sorted(PLANTED.glob("*.dll"))
    check(len(dlls) >= 6, f"only {len(dlls)} DLLs to plant in {PLANTED}")
    for dll in dlls:
        shutil.copy(dll, downloads / dll.name)
    names = ",".join(dll.stem for dll in dlls)
    session.app_path = E2E + "\\downloads\\vorlane.exe"
    session.app_env = dict(session.env, WINEDLLOVERRIDES=(
        session.env["WINEDLLOVERRIDES"] + f";{names}=n,b"))
    session.note(f"planted {names} beside the exe, Wine prefers them")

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

    marks = session.e2e / "marks.log"
    loaded = marks.read_text(errors="replace").splitlines() if marks.exists() else []
    check(not loaded, "planted DLLs were loaded: " + " | ".join(loaded))


CASES = [
    ("DLLs planted beside the exe are never loaded", planted_dlls, {}),
]


def main():
    global PLANTED
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--planted", required=True, help="folder of the planted DLLs")
    options, rest = parser.parse_known_args()
    PLANTED = Path(options.planted).resolve()
    sys.argv[1:] = rest
    return e2e.main(CASES)


if __name__ == "__main__":
    sys.exit(main())
