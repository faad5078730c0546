#!/usr/bin/env python3
"""Tests of scripts/release: what dist/ holds, signing with a throwaway test
CA, the RFC 3161 time stamp, the build info, and the players' guide.

    release_cases.py CASE --source ROOT --work DIR [--exe BUILT] [--backup-exe BUILT]
                     [--out DIR]

CASE is one of:
  dist       two unsigned runs: the same zip bytes; what dist/ holds, its
             SHA256SUMS, the player's text
  guide      the player's text alone, written from this tree as a release
             writes it (no build): what it names, the program texts it
             quotes, an entry for each outcome of vorlane-backup.exe
  buildinfo  the versions recorded are the installed ones; scripts/build
             warns about a changed one
  signing    each exe signed with a test certificate: verification against
             the test CA, the signature removed gives the unsigned bytes
             (BUILT, the exes of scripts/build, when the tree has no local
             changes), one flipped byte fails, the password shows nowhere;
             DIR/--out is left with the signed release for the end-to-end
             start case
  timestamp  each exe signed and time-stamped by a local RFC 3161 responder
"""
import argparse
import hashlib
import http.server
import os
import re
import secrets
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import unicodedata
import zipfile
import zlib
from pathlib import Path

# The files of dist/, in the zip's order, as the release writes them
# (releasing.md's table is checked against the same list by the docs test).
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts" / "dist"))
from archive import FILES, ZIP  # noqa: E402
# The exes, each signed when a certificate is given, and the name that
# SHA256SUMS gives its unsigned bytes: -unsigned before .exe.
EXES = {name: name.removesuffix(".exe") + "-unsigned.exe" for name in FILES if name.endswith(".exe")}
# The window's two button captions (the first ends in a blank).
HIGH_SPEC_CAPTION = "设置滚轮上为蹲 滚轮下为跳 + 高配视频模式 "
DEFAULT_CAPTION = "设置滚轮下为蹲 滚轮上为跳 + 游戏默认配置"
# Microsoft's counter-signature attribute that holds an RFC 3161 time stamp.
RFC3161_ATTRIBUTE = "1.3.6.1.4.1.311.3.3.1"
TOOLCHAIN = ["gcc-mingw-w64-i686-posix", "g++-mingw-w64-i686-posix", "binutils-mingw-w64-i686",
             "mingw-w64-i686-dev", "mingw-w64-common", "libz-mingw-w64-dev"]

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def run(*args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, **kwargs)


def release(options, out, env=None, prefix=()):
    """Runs scripts/release into OUT (under the PREFIX command, if any);
    returns its output (stdout and stderr)."""
    result = subprocess.run([*prefix, str(options.source / "scripts" / "release"), "--out", str(out),
                             "--work", str(options.work / "release-work")],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            env=env or os.environ)
    if result.returncode != 0:
        print(result.stdout)
        raise SystemExit(f"scripts/release failed with exit code {result.returncode}")
    return result.stdout


def sha256(path):
    return hashlib.sha256(Path(path).read_bytes()).hexdigest()


def unsigned_hash(dist, exe):
    """The hash that SHA256SUMS gives EXE's unsigned bytes."""
    sums = (dist / "SHA256SUMS").read_text(encoding="utf-8")
    return re.search(r"^([0-9a-f]{64})  %s$" % re.escape(EXES[exe]), sums, re.M)[1]


# Cases


def dist_case(options):
    first, second = options.work / "dist1", options.work / "dist2"
    output = release(options, first)
    release(options, second)
    check(sorted(p.name for p in first.iterdir()) == sorted(FILES + [ZIP]),
          "dist/ holds %s" % sorted(p.name for p in first.iterdir()))
    unsigned = [line for line in output.splitlines() if "not signed" in line]
    check(sorted(unsigned) == sorted(f"release: {exe} is not signed (no certificate in "
                                     "VORLANE_SIGN_PKCS12)" for exe in EXES),
          "one line for each exe says it is not signed: %s" % unsigned)
    check((first / ZIP).read_bytes() == (second / ZIP).read_bytes(),
          "two unsigned runs give the same zip bytes")

    sums = (first / "SHA256SUMS").read_text(encoding="utf-8").splitlines()
    expected = [f"{sha256(first / name)}  {name}" for name in FILES if name != "SHA256SUMS"]
    expected += [f"{sha256(first / exe)}  {twin}" for exe, twin in EXES.items()]
    check(sums == expected, "SHA256SUMS lists the files and the unsigned exes")
    verified = run("sha256sum", "-c", "--ignore-missing", "SHA256SUMS", cwd=first)
    check(verified.returncode == 0, "sha256sum -c accepts it: " + " ".join(verified.stdout.split()))

    with zipfile.ZipFile(first / ZIP) as archive:
        entries = archive.infolist()
        check(archive.testzip() is None, "the zip's CRCs are right")
        # Without the UTF-8 flag Python decodes the stored name as code page
        # 437 (orig_filename; Python 3.12 and later put the Unicode Path
        # field's name in filename).
        names = [e.orig_filename.encode("cp437").decode("gbk") if e.flag_bits & 0x800 == 0
                 else e.orig_filename for e in entries]
        check(names == FILES, "zip order %s" % names)
        check(all(e.flag_bits & 0x800 == 0 for e in entries),
              "names in GBK without the UTF-8 flag (Windows 7 Explorer reads them so)")
        check(all(archive.read(e) == (first / name).read_bytes() for e, name in zip(entries, FILES)),
              "the zip holds the files of dist/")
        check({e.date_time for e in entries} == {(1980, 1, 1, 0, 0, 0)}, "fixed time stamps")
        # Info-ZIP's Unicode Path field: id 0x7075, size, version 1, the
        # CRC-32 of the name as stored, the name in UTF-8; none for ASCII names.
        for entry, name in zip(entries, FILES):
            gbk, utf8 = name.encode("gbk"), name.encode("utf-8")
            expected = (b"" if gbk == utf8 else
                        struct.pack("<HHBI", 0x7075, 5 + len(utf8), 1, zlib.crc32(gbk)) + utf8)
            check(entry.extra == expected, f"{name}: the Unicode Path field {entry.extra[:4]!r}")
    listed = run("unzip", "-Z1", str(first / ZIP))
    check(listed.stdout.splitlines() == FILES, "unzip reads the names: %s" % listed.stdout.split())

    check_guide(first / "使用说明.txt", options.work / "release-work" / "src")


def write_guide(source, folder, guide):
    """Runs scripts/dist/guide of SOURCE; returns what it printed, and its exit code."""
    done = subprocess.run([str(source / "scripts" / "dist" / "guide"), str(source), str(folder),
                           str(guide)], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return done.stdout, done.returncode


def guide_case(options):
    """The guide as scripts/release writes it, from this tree; and, while the
    tree has no window texts, from a copy with a stand-in of them."""
    guide = options.work / "使用说明.txt"
    output, code = write_guide(options.source, options.work / "dist", guide)
    if code != 0:
        raise SystemExit(f"scripts/dist/guide failed with exit code {code}: {output}")
    check_guide(guide, options.source)
    if not (options.source / WINDOW_TEXTS).exists():
        window_stand_in_case(options)


# The window's texts (backup/ui/window_texts.h) as a stand-in writes them:
# texts of its own, so that a quote of one cannot be the guide's own words.
WINDOW_TEXTS = Path("backup") / "ui" / "window_texts.h"
STAND_IN = {"kBackUpButton": "备份", "kRestoreButton": "恢复", "kFullRestoreButton": "完全恢复",
            "kPutBackButton": "放回去", "kFinishButton": "做完它", "kKeepCurrentButton": "就这样",
            "kLaterButton": "下次再说", "kNotExactMark": "双击导入不全"}
STAND_IN_HOLDS = {"PlayersOwn": "你的设置", "Preset": "预设的按键（opt）", "NoSettings": "空的",
                  "Ambiguous": "说不清的旧文件", "NotBackup": "不是备份：{reason}"}
# What the guide says in its own words where the window's texts are missing.
OWN_WORDS = ["放回恢复之前的设置", "被标出双击导入不能原样带回", "里面的键位（opt）是高配预设的备份"]


def stand_in_header(texts, holds):
    lines = ["#pragma once", "", "namespace vorlane::backup {", ""]
    lines += [f'inline constexpr wchar_t {name}[] = L"{text}";' for name, text in texts.items()]
    lines += ["struct HoldsText {", "    Holds holds;", "    const wchar_t* text;", "};",
              "inline constexpr HoldsText kHoldsTexts[] = {"]
    lines += [f'    {{Holds::{member}, L"{text}"}},' for member, text in holds.items()]
    return "\n".join(lines + ["};", "", "} // namespace vorlane::backup", ""])


def window_stand_in_case(options):
    """Once window_texts.h is in the tree, the guide quotes the window's
    buttons, the choices for a restore left unfinished, the mark of a
    snapshot a double-click would not bring back exactly, and what each
    list line says a snapshot holds; one of them missing stops it."""
    tree = options.work / "stand-in"
    shutil.rmtree(tree, ignore_errors=True)
    for folder in ("backup", "platform", "presets", "scripts"):
        shutil.copytree(options.source / folder, tree / folder)
    (tree / WINDOW_TEXTS).write_text(stand_in_header(STAND_IN, STAND_IN_HOLDS), encoding="utf-8")
    guide = options.work / "stand-in-使用说明.txt"
    output, code = write_guide(tree, options.work / "stand-in-dist", guide)
    check(code == 0, f"the guide is written with the stand-in window texts: {output.strip()}")
    if code != 0:
        return
    check_guide(guide, tree)
    text = re.sub(r"\r\n *", "", guide.read_bytes()[3:].decode("utf-8"))
    said = [*list(STAND_IN.values())[3:], *STAND_IN_HOLDS.values()]
    unquoted = [words for words in said if "「%s」" % re.sub(r"\{\w+\}", "……", words) not in text]
    check(not unquoted, f"the guide quotes the stand-in's window texts: not {unquoted}")
    own = [words for words in OWN_WORDS if words in text]
    check(not own, f"the guide's own words for them are gone: {own}")

    lacking = {name: words for name, words in STAND_IN.items() if name != "kLaterButton"}
    (tree / WINDOW_TEXTS).write_text(stand_in_header(lacking, STAND_IN_HOLDS), encoding="utf-8")
    output, code = write_guide(tree, options.work / "stand-in-dist", guide)
    check(code != 0 and "kLaterButton" in output,
          f"window texts without kLaterButton stop the guide: exit code {code}, {output.strip()}")


# One C++ text: adjacent wide literals.
LITERALS = r'(?:L"(?:[^"\\\n]|\\.)*"\s*)+'


def joined(literals):
    """The text of adjacent wide literals, \n as a line break."""
    return "".join(re.findall(r'L"((?:[^"\\]|\\.)*)"', literals)).replace("\\n", "\n")


def wide_literals(header):
    """Every text of a header's wide literals: what the program can show."""
    return [joined(run) for run in re.findall(LITERALS, header.read_text(encoding="utf-8"))]


def outcome_texts(source):
    """{result: its text} for every Result of backup/actions/outcome.h, from
    backup/ui/backup_texts.h (None where it has none)."""
    enum = re.search(r"enum class Result \{(.*?)\};",
                     (source / "backup" / "actions" / "outcome.h").read_text(encoding="utf-8"), re.S)[1]
    names = re.findall(r"^\s*(\w+),", enum, re.M)
    header = (source / "backup" / "ui" / "backup_texts.h").read_text(encoding="utf-8")
    entries = dict(re.findall(r"\{Result::(\w+),\s*(%s)\}" % LITERALS, header))
    return {name: joined(entries[name]) if name in entries else None for name in names}


def result_facts(source):
    """{result: (exit code, where it is met)} from the table of
    backup/actions/outcome.h."""
    header = (source / "backup" / "actions" / "outcome.h").read_text(encoding="utf-8")
    return {result: (int(code), met_in) for result, code, met_in in
            re.findall(r"\{Result::(\w+),\s*(\d+),\s*MetIn::(\w+)\}", header)}


# How the guide marks an outcome that only a script's output can show.
SCRIPT_ONLY = "网吧脚本的输出里才有"


def quoted(quote, text):
    """Whether `quote` gives `text`, or one of its lines, from its start, with
    …… for each {field} the program fills in, and ends where a sentence or
    a clause of it ends: a quote cut off inside a word is no quote."""
    pattern = r"\{\w+\}".join(re.escape(piece) for piece in quote.split("……"))
    ends = "" if quote[-1:] in "。！？" else r"(?=：|\n|$)"
    return re.search(r"(?:^|\n)" + pattern + ends, text) is not None


# The window's buttons, whose captions are certain before its texts
# (backup/ui/window_texts.h) are in the tree.
BUTTON_CAPTIONS = ["备份", "恢复", "完全恢复"]
# What the guide says of each snapshot of the history that needs a word,
# and of a restore left unfinished: one entry of part 六's item 7 each.
SNAPSHOT_ENTRIES = [("the high-spec preset's opt", "高配预设"),
                    ("no settings", "还没有设置"),
                    ("an earlier release's bare file", "REGEDIT4"),
                    ("no backup", "不是备份"),
                    ("a file a double-click would not bring back exactly", "原样"),
                    ("a restore left unfinished", "没有完成")]
# What is no longer true: one backup file kept as it is, a file set aside
# under another name, a restore's state in a file's name, copies kept
# beside the backup.
GONE = ["已经有备份时", "保持原样", "改名留着", "-in-progress", "另存在备份旁边", "「状态：」"]


def width(line):
    return sum(2 if unicodedata.east_asian_width(c) in "WFA" else 1 for c in line)


def check_guide(path, source):
    data = path.read_bytes()
    check(data.startswith(b"\xef\xbb\xbf"), "使用说明.txt starts with the UTF-8 byte-order mark")
    check(b"\n" not in data.replace(b"\r\n", b""), "CR LF line ends only (Notepad of Windows 7)")
    text = data[3:].decode("utf-8")
    for what, needle in [
        ("the high-spec caption", "「%s」" % HIGH_SPEC_CAPTION),
        ("the default caption", "「%s」" % DEFAULT_CAPTION),
        ("running as administrator", "以管理员身份运行"),
        ("closing the game first", "先关闭游戏"),
        ("answering 是", "点击“是”"),
        ("checking the download", "certutil -hashfile vorlane.exe SHA256"),
        ("the display the high-spec preset sets", "1920×1080，窗口模式"),
        ("the number of its settings", "共 43 项"),
        ("its width", "ScreenWidth = 0x00000780 (1920)"),
        ("its height", "ScreenHeight = 0x00000438 (1080)"),
        ("a value of all bits set", "mat_picmip = 0xffffffff (4294967295)"),
        ("the adapter", "VendorID = 0x000010de (4318)"),
        ("a sound setting", 'Snd_MusicVolume = "0.000000"'),
        ("the last setting", 'snd_lobbymusic = "0"'),
        ("the default preset's launcher value", 's1 = "20873961452"'),
        ("the high-spec wheel", "滚轮向上为蹲，滚轮向下为跳"),
        ("the default wheel", "滚轮向上为跳，滚轮向下为蹲"),
        ("where the default preset's opt goes",
         "这份 opt 写在 HKEY_CURRENT_USER\\Software\\NEXON\\CSO2\\CSO2Launcher\\Temp 之下"),
        ("that it changes nothing under Settings",
         "HKEY_CURRENT_USER\\Software\\NEXON\\CSO2\\Settings 中的值一个也不改变"),
        ("what the high-spec opt holds", "全部 58 个键位和 176 项游戏选项"),
        ("the unsigned download's warning", "SmartScreen"),
        ("security software", "安全软件"),
        ("importing by hand", "“文件”→“导入”"),
        ("the backup program's window", "「Vorlane 备份与恢复」"),
        ("its buttons", "点「恢复」或「完全恢复」"),
        ("the history's folder", "用户文件夹的 Vorlane-backups 文件夹中"),
        ("where it is", "%USERPROFILE%"),
        ("the earlier releases' backup, kept as the oldest", "CSO2-backup.reg 等文件留在用户文件夹原处"),
        ("the start of the names of the backups", "名字以 CSO2- 开头"),
        ("the journal, not to be deleted", "restore-journal.txt"),
        ("that nothing is kept by hand", "不用记文件名，也不用自己保管什么"),
        ("choosing a snapshot", "在列表中选中要回到的那一份备份"),
        ("the double-click, as the last resort", "最后的办法：窗口打不开时"),
        ("SmartScreen's warning", "“Windows 已保护你的电脑”"),
        ("its link", "“更多信息”"),
        ("its button", "“仍要运行”"),
        ("checking the backup program", "certutil -hashfile vorlane-backup.exe SHA256"),
        ("the command line, for scripts", "start /wait vorlane-backup.exe /backup"),
        ("what /full-restore takes without a name", "不写名字时：「不写名字："),
        ("a café's baseline, pinned by name", "start /wait vorlane-backup.exe /full-restore NAME"),
        ("the name /backup prints", "/backup 把新备份的名字单独写在最后一行"),
        ("the task's account", "以顾客使用的那个 Windows 账户运行"),
        ("SYSTEM refused", "以 SYSTEM 身份运行的计划任务和服务会被拒绝，%errorlevel% 是 5"),
    ]:
        check(needle in text, f"使用说明.txt names {what}: {needle}")
    named = [name for name in FILES if name not in text]
    check(not named, f"the guide names every file of the zip: missing {named}")
    # What the batch files of earlier releases had players do.
    gone = [word for word in (".cmd", "结果：", "reg import", "reg export") if word in text]
    check(not gone, f"the guide sends no one to the old batch files or reg: {gone}")
    untrue = [words for words in GONE if words in text]
    check(not untrue, f"the guide says nothing of the single backup file any more: {untrue}")
    check(-1 < text.find("双击 vorlane-backup.exe") < text.find("三、使用方法"),
          "the backup stands before the import steps")
    smartscreen = next((item for item in re.split(r"\r\n(?=\d\. )", text) if "SmartScreen" in item), "")
    check(-1 < smartscreen.find("核对 SHA-256") < smartscreen.find("“仍要运行”"),
          "the SmartScreen entry has the download checked before “仍要运行”")
    settings = re.findall(r"^      (\w+) = ", text.split(DEFAULT_CAPTION)[0], re.M)
    check(len(settings) == 44 and settings[-1] == "opt",
          "43 settings and opt listed for the high-spec preset: %d" % len(settings))

    lines = text.split("\r\n")
    wide = [line for line in lines if width(line) > 94]
    check(not wide, f"no line is wider than 94 columns (Notepad does not wrap): {wide[:3]}")
    commands = [line[4:] for line in lines if re.fullmatch(r"    [!-~][ -~]*", line)]
    long = [line for line in commands if len(line) > 60]
    check(commands and not long, f"every command line is at most 60 characters: {long}")

    # Every text in 「」 is one a program of the release shows, as it shows
    # it: from its start (or a line's), with …… for a field it fills in. A
    # quote may run over lines: a line is never broken beside a blank.
    quotes = [re.sub(r"\r\n *", "", quote) for quote in re.findall(r"「([^」]*)」", text)]
    window = source / "backup" / "ui" / "window_texts.h"
    shown = (wide_literals(source / "backup" / "ui" / "backup_texts.h")
             + wide_literals(source / "platform" / "texts.h"))
    shown += wide_literals(window) if window.exists() else BUTTON_CAPTIONS
    false = [quote for quote in quotes if not any(quoted(quote, said) for said in shown)]
    check(quotes and not false, f"each of the {len(quotes)} quotes is a program's text: not {false}")
    troubles = text[text.find("六、"):text.find("七、")]
    entries = re.sub(r"\r\n {5}(?! )", "", troubles).split("\r\n")
    # Item 7: an entry for each snapshot that needs a word; once the
    # window's texts are in the tree, each text it shows of what a snapshot
    # holds is quoted.
    item7 = troubles[troubles.find("\r\n7. "):troubles.find("\r\n8. ")]
    marked = [entry for entry in re.sub(r"\r\n {5}(?! )", "", item7).split("\r\n")
              if entry.startswith("   - ")]
    for what, needle in SNAPSHOT_ENTRIES:
        check(any(needle in entry for entry in marked),
              f"item 7 of part 六 has an entry for {what} ({needle})")
    if window.exists():
        holds = re.findall(r"\{Holds::\w+,\s*(%s)\}" % LITERALS, window.read_text(encoding="utf-8"))
        unsaid = [joined(said) for said in holds
                  if not any(quoted(quote, joined(said)) for quote in quotes)]
        check(holds and not unsaid, f"each of the {len(holds)} contents of a list line is quoted: "
              f"not {unsaid}")
    # Part 八 says what each word of /list means.
    cafe = re.sub(r"\r\n *", "", text[text.find("八、"):])
    header = (source / "backup" / "ui" / "backup_texts.h").read_text(encoding="utf-8")
    words = re.findall(r"\{(?:Origin|Holds)::\w+,\s*L\"([-a-z]+)\"\}", header)
    unexplained = [word for word in words
                   if not re.search(r"(?:：|，)%s [^\x00-\x7f]" % re.escape(word), cafe)]
    check(len(words) >= 11 and not unexplained,
          f"part 八 says what each of the {len(words)} words of /list means: not {unexplained}")
    # Part 六 has an entry for every outcome a player can meet (all but
    # the usage of a wrong switch): a quote of its text, whole sentences,
    # that fits no other outcome, and what to do after it.
    outcomes = outcome_texts(source)
    check(all(outcomes.values()), "every result has its text: not %s"
          % [name for name, said in outcomes.items() if not said])
    facts = result_facts(source)
    check(sorted(facts) == sorted(outcomes),
          f"the table of results has each result once: {sorted(set(outcomes) ^ set(facts))}")
    # The exit codes the usage text lists (which part 八 quotes) are the
    # table's, and no others.
    listed = {int(code) for code in re.findall(r"(\d) [^\x00-\x7f]", outcomes["Usage"].split("\n")[-1])}
    codes = {code for code, _ in facts.values()}
    check(listed == codes, f"the usage text lists the exit codes {sorted(listed)}, "
          f"the table has {sorted(codes)}")
    for result, said in outcomes.items():
        if result == "Usage" or said is None:
            continue
        found = [(entry, quote) for entry in entries if entry.startswith("   - ")
                 for quote in re.findall(r"「([^」]*)」", entry)
                 if quote.endswith("。") and quoted(quote, said) and not any(quoted(quote, other) for name, other in
                                                    outcomes.items() if other and name != result)]
        advice = [re.match(r"(?:或「[^」]*」)*：(.*)", entry.split(f"「{quote}」", 1)[1])
                  for entry, quote in found]
        check(any(match and len(match[1]) >= 6 for match in advice),
              f"part 六 has an entry for Result::{result}: {[entry for entry, _ in found]}")
        # The entry says that only a script meets the outcome where, and
        # only where, the program's table says so.
        script_only = facts.get(result, (None, None))[1] == "CommandLine"
        check(any(match and match[1].startswith(SCRIPT_ONLY) == script_only for match in advice),
              f"part 六's entry for Result::{result} says {SCRIPT_ONLY} "
              f"{'' if script_only else 'not '}first: {[entry for entry, _ in found]}")
    check(SCRIPT_ONLY not in "".join(entries).replace(f"：{SCRIPT_ONLY}：", ""),
          f"part 六 says {SCRIPT_ONLY} only where an outcome's entry begins")


def buildinfo_case(options):
    dist = options.work / "dist-buildinfo"
    release(options, dist)
    info = (dist / "vorlane.buildinfo").read_text()
    commit = run("git", "-C", str(options.source), "rev-parse", "HEAD").stdout.strip()
    check(f"Commit: {commit}\n" in info, "the commit " + commit)
    for package in TOOLCHAIN:
        version = run("dpkg-query", "-W", "-f=${Version}", package).stdout
        check(f" {package} (= {version})" in info, f"{package} {version} as installed")
    dsc = next((options.source / ".deps" / "download").glob("libpng1.6_*.dsc"))
    check(f"Libpng-Dsc-Sha256: {sha256(dsc)}\n" in info, "the hash of libpng's .dsc")
    version = dsc.name.split("_", 1)[1].removesuffix(".dsc")
    check(f"Libpng-Source: libpng1.6 (= {version})" in info, "libpng's source version " + version)
    for exe in EXES:
        size = (dist / exe).stat().st_size
        line = f" {unsigned_hash(dist, exe)} {size} {exe} (unsigned)\n"
        check(line in info, f"the unsigned {exe}'s hash and size")
    os_release = dict(line.split("=", 1) for line in Path("/etc/os-release").read_text().splitlines()
                      if "=" in line)
    named = "Debian %s (%s)" % (os_release["VERSION_ID"].strip('"'), os_release["VERSION_CODENAME"])
    check(f"Build-Distribution: {named}\n" in info, "the Debian release: " + named)

    build = [str(options.source / "scripts" / "build"), "--buildinfo"]
    same = run(*build, str(dist / "vorlane.buildinfo"))
    check(same.returncode == 0 and "warning" not in same.stderr, "no warning for the same versions")
    package = "binutils-mingw-w64-i686"
    changed = dist / "changed.buildinfo"
    changed.write_text(re.sub(rf"( {package} \(= )[^)]*", r"\g<1>0.0-older", info))
    warned = run(*build, str(changed))
    lines = [line for line in warned.stderr.splitlines() if "warning" in line]
    check(warned.returncode == 0 and len(lines) == 1 and package in lines[0]
          and "0.0-older" in lines[0], "one warning for a changed version: %s" % lines)


def make_test_ca(folder, password):
    """A throwaway CA with a code-signing certificate (PKCS#12, encrypted
    with the password) and a time-stamping certificate."""
    (folder / "password").write_text(password + "\n")
    (folder / "ext.cnf").write_text(
        "[sign]\nbasicConstraints = critical,CA:FALSE\nkeyUsage = critical,digitalSignature\n"
        "extendedKeyUsage = codeSigning\n"
        "[tsa]\nbasicConstraints = critical,CA:FALSE\nkeyUsage = critical,digitalSignature\n"
        "extendedKeyUsage = critical,timeStamping\n")

    def openssl(*args):
        subprocess.run(["openssl", *args], check=True, cwd=folder, capture_output=True)

    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
            "-days", "2", "-subj", "/CN=Vorlane Test CA",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    for name in ("sign", "tsa"):
        openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", f"{name}.key",
                "-out", f"{name}.csr", "-subj", f"/CN=Vorlane Test {name}")
        openssl("x509", "-req", "-in", f"{name}.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                "-set_serial", "2" if name == "sign" else "3", "-days", "2",
                "-extfile", "ext.cnf", "-extensions", name, "-out", f"{name}.pem")
    openssl("pkcs12", "-export", "-inkey", "sign.key", "-in", "sign.pem", "-certfile", "ca.pem",
            "-out", "sign.p12", "-passout", "file:password")
    return folder / "sign.p12", folder / "password"


def signing_env(p12, password_file, timestamp=None):
    env = dict(os.environ, VORLANE_SIGN_PKCS12=str(p12), VORLANE_SIGN_PASSWORD_FILE=str(password_file))
    if timestamp:
        env["VORLANE_SIGN_TIMESTAMP_URL"] = timestamp
    return env


class ExecTrace:
    """Every program that a command and its children execute, as strace saw
    each execve: however short-lived a process is, its argument vector is
    in the log (a sampler of /proc would miss one that starts and ends
    between two looks)."""

    # execve("\x2f...", ["\x6f...", ...], 0x... /* 41 vars */) = 0: with -xx
    # every string is written as \x escapes, so none can fake the syntax.
    CALL = re.compile(r'execve\("((?:\\x[0-9a-f]{2})*)", \[((?:"(?:\\x[0-9a-f]{2})*"(?:, )?)*)\]'
                      r'.*\) = (-?\d+)')
    STRING = re.compile(r'"((?:\\x[0-9a-f]{2})*)"')

    def __init__(self, folder):
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
        self.log = folder / "exec"
        # -ff: a log per process, so that no call is split by another's.
        self.prefix = ["strace", "-f", "-ff", "-qq", "--seccomp-bpf", "-e", "trace=execve",
                       "-e", "signal=none", "-s", "1048576", "-xx", "-o", str(self.log)]

    @staticmethod
    def decode(escaped):
        return bytes.fromhex(escaped.replace("\\x", ""))

    def calls(self):
        """(program, argument vector, succeeded) of every execve logged; a
        line that looks like an execve but does not parse fails the case."""
        found = []
        for path in sorted(self.log.parent.glob(self.log.name + ".*")):
            for line in path.read_text().splitlines():
                if "execve(" not in line:
                    continue
                call = self.CALL.search(line)
                if call is None:
                    raise SystemExit(f"cannot read strace's line in {path.name}: {line[:300]}")
                argv = [self.decode(a) for a in self.STRING.findall(call[2])]
                found.append((self.decode(call[1]), argv, call[3] == "0"))
        return found


def verify(exe, ca, *more):
    return run("osslsigncode", "verify", "-CAfile", str(ca), *more, "-in", str(exe))


def signing_case(options):
    keys = options.work / "keys"
    shutil.rmtree(keys, ignore_errors=True)
    keys.mkdir(parents=True)
    password = "pw-" + secrets.token_hex(12)
    p12, password_file = make_test_ca(keys, password)
    dist = options.out
    trace = ExecTrace(options.work / "exec-trace")
    output = release(options, dist, signing_env(p12, password_file), trace.prefix)
    other_ca = options.work / "other-ca"
    shutil.rmtree(other_ca, ignore_errors=True)
    other_ca.mkdir()
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key",
                    "-out", "ca.pem", "-days", "2", "-subj", "/CN=Vorlane Test CA"],
                   check=True, cwd=other_ca, capture_output=True)
    local = run("git", "-C", str(options.source), "status", "--porcelain", "--untracked-files=no")
    if local.stdout:
        print("note: the tree has local changes: the exes of scripts/build are not the release's")
    built = {"vorlane.exe": options.exe, "vorlane-backup.exe": options.backup_exe}
    verifications = []
    for exe in EXES:
        signed = dist / exe
        verified = verify(signed, keys / "ca.pem")
        verifications.append(verified.stdout)
        check(verified.returncode == 0, f"{exe}: osslsigncode verify against the test CA passes")
        check(re.search(r"digest algorithm\s*:\s*SHA256", verified.stdout) is not None,
              f"{exe}: the digest is SHA-256")
        check("Vorlane Test sign" in verified.stdout, f"{exe}: signed by the test certificate")
        check(verify(signed, other_ca / "ca.pem").returncode != 0,
              f"{exe}: verification against another CA of the same name fails")

        flipped = options.work / "flipped.exe"
        data = bytearray(signed.read_bytes())
        data[len(data) // 3] ^= 0x01
        flipped.write_bytes(data)
        check(verify(flipped, keys / "ca.pem").returncode != 0,
              f"{exe}: one flipped byte fails verification")

        removed = options.work / "removed.exe"
        removed.unlink(missing_ok=True)
        run("osslsigncode", "remove-signature", "-in", str(signed), "-out", str(removed))
        check(removed.exists() and sha256(removed) == unsigned_hash(dist, exe),
              f"{exe}: the signature removed: {EXES[exe]} of SHA256SUMS")
        if not local.stdout and built[exe]:
            check(removed.exists() and removed.read_bytes() == Path(built[exe]).read_bytes(),
                  f"{exe}: the signature removed: the bytes of build/{exe}")

    needle = password.encode()
    places = [("its output", output.encode())]
    places += [("the verification", text.encode()) for text in verifications]
    places += [(str(p), p.read_bytes()) for p in sorted(dist.rglob("*")) if p.is_file()]
    places += [(str(p), p.read_bytes()) for p in sorted((options.work / "release-work").glob("*"))
               if p.is_file()]
    found = [name for name, data in places if needle in data]
    check(not found, "the password is in no output and no file: %s" % (found or "none"))
    calls = trace.calls()
    signers = [argv for program, argv, ran in calls
               if ran and Path(program.decode(errors="replace")).name == "osslsigncode"]
    signed_files = sorted(Path(argv[argv.index(b"-in") + 1].decode()).name for argv in signers
                          if argv[1:2] == [b"sign"] and b"-in" in argv)
    check(len(signers) == len(EXES) and signed_files == sorted(EXES),
          "osslsigncode sign ran once for each exe: %s, %d of %d execve calls" % (
              signed_files, len(signers), len(calls)))
    shown = [b" ".join(argv).decode(errors="replace") for program, argv, ran in calls
             if any(needle in arg for arg in [program, *argv])]
    check(not shown, "the password is on no command line: %s" % (shown or "none"))


class TimeStampServer:
    """An RFC 3161 responder on 127.0.0.1: openssl ts -reply behind HTTP."""

    def __init__(self, keys):
        (keys / "serial").write_text("01\n")
        (keys / "tsa.cnf").write_text(
            "[tsa]\ndefault_tsa = test\n[test]\n"
            f"dir = {keys}\nserial = $dir/serial\nsigner_cert = $dir/tsa.pem\n"
            "certs = $dir/ca.pem\nsigner_key = $dir/tsa.key\nsigner_digest = sha256\n"
            "default_policy = 1.2.3.4.1\ndigests = sha1, sha256, sha384, sha512\n"
            "accuracy = secs:1\ness_cert_id_alg = sha256\n")
        keys_folder = keys
        self.requests = 0
        server_self = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                query = self.rfile.read(int(self.headers["Content-Length"]))
                with tempfile.TemporaryDirectory() as tmp:
                    (Path(tmp) / "query").write_bytes(query)
                    subprocess.run(["openssl", "ts", "-reply", "-config", str(keys_folder / "tsa.cnf"),
                                    "-queryfile", "query", "-out", "reply"],
                                   cwd=tmp, check=True, capture_output=True)
                    reply = (Path(tmp) / "reply").read_bytes()
                server_self.requests += 1
                self.send_response(200)
                self.send_header("Content-Type", "application/timestamp-reply")
                self.send_header("Content-Length", str(len(reply)))
                self.end_headers()
                self.wfile.write(reply)

            def log_message(self, *args):
                pass

        self.server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self.server.server_port}/"
        self.thread = threading.Thread(target=self.server.serve_forever)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.server.shutdown()
        self.thread.join()
        self.server.server_close()


def timestamp_case(options):
    keys = options.work / "keys-ts"
    shutil.rmtree(keys, ignore_errors=True)
    keys.mkdir(parents=True)
    p12, password_file = make_test_ca(keys, "pw-" + secrets.token_hex(12))
    dist = options.work / "dist-timestamp"
    with TimeStampServer(keys) as server:
        release(options, dist, signing_env(p12, password_file, server.url))
    check(server.requests == len(EXES), "the responder got one request for each exe: %d"
          % server.requests)
    for exe in EXES:
        signed = dist / exe
        verified = verify(signed, keys / "ca.pem", "-TSA-CAfile", str(keys / "ca.pem"))
        check(verified.returncode == 0, f"{exe}: verification with the time stamp passes")
        # The signature as PKCS#7 (-pem: osslsigncode 2.5's DER form keeps the
        # WIN_CERTIFICATE header).
        signature = options.work / "signature.pem"
        signature.unlink(missing_ok=True)
        run("osslsigncode", "extract-signature", "-pem", "-in", str(signed), "-out", str(signature))
        parsed = run("openssl", "asn1parse", "-in", str(signature)).stdout
        check(RFC3161_ATTRIBUTE in parsed, f"{exe}: the signature carries an RFC 3161 counter-signature")
        check(":Vorlane Test tsa" in parsed, f"{exe}: made by the test responder's certificate")


CASES = {"dist": dist_case, "guide": guide_case, "buildinfo": buildinfo_case,
         "signing": signing_case, "timestamp": timestamp_case}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("case", choices=CASES)
    parser.add_argument("--source", required=True, type=Path)
    parser.add_argument("--work", required=True, type=Path)
    parser.add_argument("--exe", help="build/vorlane.exe")
    parser.add_argument("--backup-exe", help="build/vorlane-backup.exe")
    parser.add_argument("--out", type=Path, help="the signed release (signing)")
    options = parser.parse_args()
    options.work.mkdir(parents=True, exist_ok=True)
    CASES[options.case](options)
    print("release %s: %d failed" % (options.case, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
