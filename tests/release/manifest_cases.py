#!/usr/bin/env python3
"""check_exe.py's judgement of manifests, on the two of resources/ and on
edits of them that Windows would read differently: vorlane-backup.exe must
declare itself system DPI aware where Vista and later look for it, and
vorlane.exe must say nothing about DPI.

Usage: manifest_cases.py REPO
"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from check_exe import manifest_problems  # noqa: E402

DPI_LINE = ('<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">'
            'true</dpiAware>')
SETTINGS = "<asmv3:windowsSettings>"


def main():
    resources = Path(sys.argv[1]) / "resources"
    plain = (resources / "vorlane.manifest").read_text(encoding="utf-8")
    aware = (resources / "backup.manifest").read_text(encoding="utf-8")
    if DPI_LINE not in aware or SETTINGS not in aware:
        print("FAIL backup.manifest no longer holds the lines the cases edit")
        return 1
    per_monitor = ('<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">'
                   'PerMonitorV2</dpiAwareness>')
    gdi_scaling = ('<gdiScaling xmlns="http://schemas.microsoft.com/SMI/2017/WindowsSettings">'
                   'true</gdiScaling>')
    # Right under the assembly, where Windows does not look for it.
    outside = aware.replace(DPI_LINE, "").replace("</assembly>", "  %s\n</assembly>" % DPI_LINE)
    # (what, manifest text, told DPI aware, passes)
    cases = [
        ("vorlane.manifest, for an exe that must say nothing of DPI", plain, False, True),
        ("backup.manifest, for the exe that declares it", aware, True, True),
        ("backup.manifest for an exe that must say nothing of DPI", aware, False, False),
        ("vorlane.manifest for the exe that must declare it", plain, True, False),
        ("dpiAware false", aware.replace(">true</dpiAware>", ">false</dpiAware>"), True, False),
        ("dpiAware True, as Windows reads it", aware.replace(">true</", ">True</"), True, True),
        ("dpiAware without its namespace",
         aware.replace(' xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings"', ""),
         True, False),
        ("dpiAware outside windowsSettings", outside, True, False),
        ("dpiAware and a per-monitor dpiAwareness",
         aware.replace(DPI_LINE, DPI_LINE + "\n      " + per_monitor), True, False),
        ("dpiAware and gdiScaling",
         aware.replace(DPI_LINE, DPI_LINE + "\n      " + gdi_scaling), True, False),
        ("a per-monitor dpiAwareness where nothing is allowed",
         aware.replace(DPI_LINE, per_monitor), False, False),
    ]
    failures = 0
    for what, text, dpi_aware, passes in cases:
        problems = manifest_problems({1: text.encode("utf-8")}, dpi_aware)
        ok = (not problems) == passes
        failures += not ok
        print("%s %s: %s" % ("ok  " if ok else "FAIL", what, "; ".join(problems) or "no problem"))
    print("manifests: %d passed, %d failed" % (len(cases) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
