#!/usr/bin/env python3
"""The preset scripts through the real registry editor.

Usage: regedit_roundtrip.py PEER_EXE WORK_DIR

In a scratch Wine prefix of its own, has PEER_EXE write the embedded scripts
and checks that they are byte for byte the reviewed golden files; imports them
with Wine's `reg import` in the order default, high-spec, default, and after
each import exports HKCU\\Software\\NEXON with `reg export` and compares every
key and value with what the golden files set, and checks that reg export
writes every value in the same lines as the script. Exits 0 when all match.
"""

import os
import pathlib
import shutil
import sys

ROOT = "HKEY_CURRENT_USER\\Software\\NEXON"
SETTINGS = ROOT + "\\CSO2\\Settings"
TEMP = ROOT + "\\CSO2\\CSO2Launcher\\Temp"
REPO = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "support"))
import reg_file  # noqa: E402
from wine_commands import run, windows_path, wine  # noqa: E402
GOLDEN = REPO / "tests" / "presets" / "golden"
SCRIPTS = ("default", "high_config")  # the golden files' and the peer's names, without .reg

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def read_reg_file(path):
    """Keys and values of a UTF-16LE .reg file, and each value's lines as written."""
    try:
        keys, values, notes, written = reg_file.parse(path.read_bytes().decode("utf-16"))
    except reg_file.Unreadable as error:
        fail(f"{path.name}: {error}")
        return set(), {}, {}
    if notes:
        fail(f"{path.name}: unexpected comment line {notes[0]!r}")
    return keys, values, written


def expectation(path):
    """The keys and values that importing the script at path leaves: reg
    import also creates the missing keys above a header."""
    keys, values, _ = read_reg_file(path)
    for key in list(keys):
        while len(key) > len(ROOT):
            keys.add(key)
            key = key.rsplit("\\", 1)[0]
        keys.add(ROOT)
    return keys, values


def first_difference(actual, golden):
    """Where a script's bytes part from its golden file, by line."""
    if actual == golden:
        return None
    where = next((n for n, (a, b) in enumerate(zip(actual, golden)) if a != b),
                 min(len(actual), len(golden)))
    line = golden[:where].count("\r\n".encode("utf-16-le")) + 1
    lines = [data.decode("utf-16", errors="replace").split("\r\n") for data in (actual, golden)]
    got, want = (ls[line - 1] if line <= len(ls) else "(none)" for ls in lines)
    return (f"{len(actual)} bytes, the golden file {len(golden)}; first difference at byte "
            f"{where}, line {line}: {got!r}, golden {want!r}")


def describe(value):
    kind, data = value
    if kind == "hex":
        return f"hex, {len(data.split(','))} bytes"
    return f"{kind} {data!r}"


def compare(step, expected, actual):
    exp_keys, exp_values = expected
    act_keys, act_values = actual
    for key in sorted(exp_keys - act_keys):
        fail(f"{step}: key missing: {key}")
    for key in sorted(act_keys - exp_keys):
        fail(f"{step}: unexpected key: {key}")
    for where in sorted(exp_values.keys() | act_values.keys()):
        exp, act = exp_values.get(where), act_values.get(where)
        if exp == act:
            continue
        label = f"{step}: {where[0]} value {where[1]!r}"
        if exp is None:
            fail(f"{label} not expected, found {describe(act)}")
        elif act is None:
            fail(f"{label} missing, expected {describe(exp)}")
        elif exp[0] == act[0] == "hex":
            e, a = exp[1].split(","), act[1].split(",")
            first = next((n for n in range(min(len(e), len(a))) if e[n] != a[n]), min(len(e), len(a)))
            fail(f"{label}: {len(a)} bytes, expected {len(e)}; first difference at byte {first}")
        else:
            fail(f"{label} is {describe(act)}, expected {describe(exp)}")


def main():
    peer, work = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    prefix = work / "prefix"
    env = dict(os.environ, WINEPREFIX=str(prefix))
    code, out = run([REPO / "scripts" / "wine" / "prefix", prefix], env)
    if code != 0:
        print(out)
        return fail("cannot make the scratch Wine prefix")
    # A persistent server for this prefix keeps each Wine command quick.
    run(["wineserver", "-p"], env)
    try:
        code, out = wine(env, peer, windows_path(work))
        if code != 0:
            print(out)
            return fail(f"{peer.name} exited with {code}")
        for name in SCRIPTS:
            difference = first_difference((work / f"{name}.reg").read_bytes(),
                                          (GOLDEN / f"{name}.reg").read_bytes())
            if difference:
                fail(f"{name}.reg is not its golden file: {difference}")
        scripts = {name: expectation(GOLDEN / f"{name}.reg") for name in SCRIPTS}

        keys, values = set(), {}
        for step, name in enumerate(("default", "high_config", "default"), 1):
            label = f"import {step} ({name})"
            code, out = wine(env, "reg", "import", windows_path(work / f"{name}.reg"))
            if code != 0:
                print(out)
                fail(f"{label}: reg import exited with {code}")
                continue
            keys |= scripts[name][0]
            values.update(scripts[name][1])
            export = work / f"export-{step}.reg"
            code, out = wine(env, "reg", "export", ROOT, windows_path(export), "/y")
            if code != 0:
                print(out)
                fail(f"{label}: reg export exited with {code}")
                continue
            actual = read_reg_file(export)
            compare(label, (keys, values), actual[:2])
            # reg export writes each value in the same lines as the script.
            for where, lines in read_reg_file(work / f"{name}.reg")[2].items():
                if actual[2].get(where, lines) != lines:
                    fail(f"{label}: reg export writes {where[0]} value {where[1]!r} differently")
            if step == 1:
                # The default script's opt has no Settings header of its own.
                if any(k.startswith(SETTINGS) for k in actual[0]):
                    fail(f"{label}: the default script created {SETTINGS}")
                if (TEMP, "opt") not in actual[1]:
                    fail(f"{label}: opt is not under {TEMP}")
            print(f"{label}: {len(actual[0])} keys, {len(actual[1])} values compared")
    finally:
        run(["wineserver", "-k"], env)
    return None


if __name__ == "__main__":
    main()
    sys.exit(1 if failures else 0)
