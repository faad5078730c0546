#!/usr/bin/env python3
"""Writes 使用说明.txt, the player's instructions of a release, in Simplified
Chinese: what Vorlane and its backup program do, backing up the game's
settings first, how to run Vorlane, what each preset changes, bringing the
settings back from the history, what each message means and what to do, and
how to check the download. What the presets change, and the key that the
backups hold, come from the preset tables (the output of
scripts/dist/preset_summary.cpp); the captions and messages of vorlane.exe
from platform/texts.h; every outcome of vorlane-backup.exe, its usage text
and its /list words from backup/ui/backup_texts.h, which outcomes only the
command line meets from the table of results of backup/actions/outcome.h,
the window's own texts from backup/ui/window_texts.h (see WINDOW_CAPTIONS),
and its file and folder names from backup/key/game_key.h and
backup/history/; the files of the zip from archive.py. The guide quotes
those texts, never retells them: a text the program shows stands between
「 and 」, and each {field} the program fills in (a file, a date, a reason)
as …….

    player_guide.py --source ROOT --summary PRESETS.tsv --out 使用说明.txt

UTF-8 with a byte-order mark and CR LF line ends: Notepad of Windows 7 takes
a file without the mark for the ANSI code page, and shows a file with bare
LF line ends as one long line. It does not wrap lines either: the guide's
own lines are kept short by hand, and lines that carry a quoted text are
wrapped here, never inside a run of ASCII and never beside a blank, so that
joining a quote's lines gives the text back.

The few commands a reader types stand on lines of their own, indented by
four blanks, at most 60 characters. A player needs none of them but the
download check; the command line of vorlane-backup.exe is for the scripts of
an internet café.
"""
import argparse
import os
import re
import sys
import unicodedata
from pathlib import Path

import archive

WHEEL = {"jump": "跳", "crouch": "蹲"}
COMMAND = "    "  # a command line's indent
LINE = 94  # the widest line, in columns (two for a Chinese character)
ELIDED = "……"  # what the program fills in where the guide quotes it
# Before the advice for an outcome that only the command line meets.
SCRIPT_ONLY = "网吧脚本的输出里才有："
# The names of the files vorlane-backup.exe writes beside the backup begin so.
STEMS = ["kBackupFileName", "kNewBackupStem", "kSetAsideStem", "kSavedStem"]


def caption(texts, name):
    """The text of a wide-string constant of platform/texts.h, adjacent
    literals joined."""
    match = re.search(r"\b%s\[\]\s*=\s*((?:L\"[^\"]*\"\s*)+);" % name, texts)
    if not match:
        raise SystemExit(f"player_guide: no {name} in platform/texts.h")
    return "".join(re.findall(r"L\"([^\"]*)\"", match[1]))


def shell_failure(texts, name):
    """The reason that platform/texts.h gives for a ShellExecute failure value."""
    match = re.search(r"\{%s,\s*L\"([^\"]*)\"\}" % name, texts)
    if not match:
        raise SystemExit(f"player_guide: no reason for {name} in platform/texts.h")
    return match[1]


# One or more adjacent wide literals, as one text.
LITERALS = r'(?:L"(?:[^"\\\n]|\\.)*"\s*)+'
ESCAPES = {"n": "\n", "\\": "\\", '"': '"'}


def wide_text(literals, where):
    """The text of adjacent wide literals. Only the escapes \\n, \\\\ and \\"
    are known: any other stops the guide rather than being misread."""
    def unescape(match):
        if match[1] not in ESCAPES:
            raise SystemExit(f"player_guide: an escape \\{match[1]} in {where}")
        return ESCAPES[match[1]]
    return "".join(re.sub(r"\\(.)", unescape, body)
                   for body in re.findall(r'L"((?:[^"\\]|\\.)*)"', literals))


def enum_members(header, name, where):
    """The members of `enum class NAME` in a header's text."""
    match = re.search(r"enum class %s \{(.*?)\};" % name, header, re.S)
    if not match:
        raise SystemExit(f"player_guide: no enum class {name} in {where}")
    return re.findall(r"^\s*(\w+),", match[1], re.M)


class ProgramTexts:
    """The texts of vorlane-backup.exe: its named constants (backup_texts.h,
    game_key.h and the history's headers), its outcome for each result, and
    the words of /list for each origin and content of a snapshot."""

    HEADERS = ("ui/backup_texts.h", "key/game_key.h", "history/snapshot.h", "history/journal.h")

    def __init__(self, source):
        self.constants, self.results, self.words = {}, {}, {}
        for name in self.HEADERS:
            header = (source / "backup" / name).read_text(encoding="utf-8")
            for constant, literals in re.findall(r"\b(k\w+)\[\]\s*=\s*(%s);" % LITERALS, header):
                self.constants[constant] = wide_text(literals, f"backup/{name} {constant}")
            for result, literals in re.findall(r"\{Result::(\w+),\s*(%s)\}" % LITERALS, header):
                self.results[result] = wide_text(literals, f"backup/{name} Result::{result}")
            words = re.findall(r"\{(Origin|Holds)::(\w+),\s*(%s)\}" % LITERALS, header)
            for kind, member, literals in words:
                self.words[kind, member] = wide_text(literals, f"backup/{name} {kind}::{member}")
        facts = (source / "backup" / "actions" / "outcome.h").read_text(encoding="utf-8")
        self.facts = {result: (int(code), met_in) for result, code, met_in in
                      re.findall(r"\{Result::(\w+),\s*(\d+),\s*MetIn::(\w+)\}", facts)}
        snapshot = (source / "backup" / "history" / "snapshot.h").read_text(encoding="utf-8")
        self.origins = enum_members(snapshot, "Origin", "backup/history/snapshot.h")
        self.holds = enum_members(snapshot, "Holds", "backup/history/snapshot.h")

    def __getitem__(self, name):
        if name not in self.constants:
            raise SystemExit(f"player_guide: no {name} in backup/{', backup/'.join(self.HEADERS)}")
        return self.constants[name]

    def outcome(self, result):
        if result not in self.results:
            raise SystemExit(f"player_guide: no text for Result::{result} in backup/ui/backup_texts.h")
        return self.results[result]

    def fact(self, result):
        """(exit code, where it is met) of a result: its entry in the table
        of backup/actions/outcome.h."""
        if result not in self.facts:
            raise SystemExit(f"player_guide: Result::{result} is not in the table of "
                             "backup/actions/outcome.h")
        return self.facts[result]

    def only_in_scripts(self, result):
        return self.fact(result)[1] == "CommandLine"

    def exit_code(self, result):
        return self.fact(result)[0]

    def word(self, kind, member):
        if (kind, member) not in self.words:
            raise SystemExit(f"player_guide: no /list word for {kind}::{member} in "
                             "backup/ui/backup_texts.h")
        return self.words[kind, member]


# The window's own texts (backup/ui/window_texts.h). Until that file is in
# the tree the guide quotes none of them but the three buttons, whose
# captions are certain, and says what the others are in its own words,
# without 「」. Once it is there, every name below must be in it (a
# constant, or an entry {Holds::Member, L"..."} of a table), and the guide
# quotes each where it now describes it.
WINDOW_CAPTIONS = {"kBackUpButton": "备份", "kRestoreButton": "恢复", "kFullRestoreButton": "完全恢复"}
WINDOW_EXPECTED = [
    "kPutBackButton",      # the unfinished restore's choices: put the key before it back,
    "kFinishButton",       # carry it to its end,
    "kKeepCurrentButton",  # keep the key as it is now,
    "kLaterButton",        # decide at the next start
    "kNotExactMark",       # a snapshot the registry editor would not bring back exactly
    # what a list line says a snapshot holds
    "Holds::PlayersOwn", "Holds::Preset", "Holds::NoSettings", "Holds::Ambiguous",
    "Holds::NotBackup",
]


class WindowTexts:
    def __init__(self, source):
        path = source / "backup" / "ui" / "window_texts.h"
        self.present = path.exists()
        self.texts = {}
        if not self.present:
            return
        header = path.read_text(encoding="utf-8")
        for constant, literals in re.findall(r"\b(k\w+)\[\]\s*=\s*(%s);" % LITERALS, header):
            self.texts[constant] = wide_text(literals, f"backup/ui/window_texts.h {constant}")
        for member, literals in re.findall(r"\{Holds::(\w+),\s*(%s)\}" % LITERALS, header):
            self.texts["Holds::" + member] = wide_text(literals,
                                                       f"backup/ui/window_texts.h Holds::{member}")
        missing = [name for name in [*WINDOW_CAPTIONS, *WINDOW_EXPECTED] if name not in self.texts]
        if missing:
            raise SystemExit("player_guide: backup/ui/window_texts.h has no " + ", ".join(missing)
                             + " (WINDOW_EXPECTED names what the guide quotes of the window)")

    def button(self, name):
        """A button's caption, quoted."""
        return quote(self.texts[name] if self.present else WINDOW_CAPTIONS[name])

    def says(self, name, words):
        """The window's text `name` quoted where window_texts.h is in the
        tree; `words`, the guide's own, where it is not yet."""
        return quote(self.texts[name]) if self.present else words


def quote(text):
    """A text of a program as the guide quotes it: between 「 and 」, each
    {field} that the program fills in shown as ……."""
    return "「" + re.sub(r"\{\w+\}", ELIDED, text) + "」"


def first_sentence(text):
    """Up to the first 。: what the reader sees first, and enough to tell
    one outcome from every other."""
    end = text.find("。")
    return text if end < 0 else text[:end + 1]


def columns(text):
    return sum(2 if unicodedata.east_asian_width(c) in "WFA" else 1 for c in text)


OPENING, CLOSING = "（「“", "，。：；、）」”！？…"


def breakable(before, after):
    """A line may end between these two characters: not inside a run of
    ASCII (a path, a name, a number), not beside a blank, not before a
    closing mark or after an opening one."""
    if before == " " or after == " " or (before.isascii() and after.isascii()):
        return False
    return after not in CLOSING and before not in OPENING


def wrap(text, first, rest):
    """text as lines of at most LINE columns: the first begins with
    `first`, the others with `rest`. A line ends after a mark (，。：), or
    before an opening one (（「), where one comes near its end."""
    lines, prefix = [], first
    while columns(prefix + text) > LINE:
        cut = mark = None
        for end in range(1, len(text)):
            if columns(prefix + text[:end]) > LINE:
                break
            if breakable(text[end - 1], text[end]):
                cut = end
                marked = text[end - 1] in CLOSING or text[end] in OPENING
                if marked and columns(prefix + text[:end]) > LINE - 24:
                    mark = end
        cut = mark or cut
        if cut is None:
            break
        lines.append(prefix + text[:cut])
        text, prefix = text[cut:], rest
    return lines + [prefix + text]


def read_summary(path):
    """{preset: {"keys": [(path, [(type, name, data)])], "wheel": {...}, ...}}"""
    presets = {}
    for line in Path(path).read_text(encoding="utf-8").splitlines():
        kind, *fields = line.split("\t")
        if kind == "preset":
            preset = presets.setdefault(fields[0], {"keys": [], "wheel": {}})
        elif kind == "key":
            preset["keys"].append((fields[0], []))
        elif kind in ("number", "string", "binary"):
            preset["keys"][-1][1].append((kind, fields[0], fields[1]))
        elif kind == "wheel":
            preset["wheel"][fields[0]] = WHEEL[fields[1]]
        else:
            preset[kind] = int(fields[0])
    return presets


def shown(kind, data):
    """A value as the registry editor shows it."""
    if kind == "number":
        return "0x%08x (%d)" % (int(data), int(data))
    return f'"{data}"'


def last(path):
    return path.rsplit("\\", 1)[1]


def game_key(presets):
    """The common root of every key either preset writes values into: the
    key a backup has to hold. The keys above it are only created where
    missing and hold nothing of the presets; its parent is the maker's, shared
    with the maker's other games. The guide has players delete this key, so
    it must be a game's own: at least two levels below HKEY_CURRENT_USER\\Software."""
    paths = [path.split("\\") for preset in presets.values()
             for path, entries in preset["keys"] if entries]
    root = []
    for parts in zip(*paths):
        if len(set(parts)) != 1:
            break
        root.append(parts[0])
    if len(root) < 4 or root[:2] != ["HKEY_CURRENT_USER", "Software"]:
        raise SystemExit("player_guide: the presets' values share no game's key below "
                         "HKEY_CURRENT_USER\\Software\\MAKER: only " + "\\".join(root))
    return "\\".join(root)


def binary_value(preset):
    """The key and name of a preset's binary value (its opt)."""
    return next((path, name) for path, entries in preset["keys"]
                for kind, name, _ in entries if kind == "binary")


def value_lines(preset):
    lines = []
    for path, entries in preset["keys"]:
        if not entries:
            lines.append(f"  - 注册表项 {path}（不存在时创建）")
            continue
        lines.append(f"  - 注册表项 {path} 中的值：")
        for kind, name, data in entries:
            if kind == "binary":
                lines.append(f"      {name} = 二进制数据 {data} 字节：游戏的 {preset['bindings']} "
                             f"个键位和 {preset['options']} 项游戏选项")
            else:
                lines.append(f"      {name} = {shown(kind, data)}")
    return lines


def wheel_line(preset):
    _, opt = binary_value(preset)
    return (f"  - 写入的键位数据 {opt} 中：滚轮向上为{preset['wheel']['up']}，"
            f"滚轮向下为{preset['wheel']['down']}。")


def high_spec_lines(preset, button):
    values = {name: data for _, entries in preset["keys"] for _, name, data in entries}
    settings = [entry for _, entries in preset["keys"] for entry in entries if entry[0] != "binary"]
    where, opt = binary_value(preset)
    lines = [
        f"按钮「{button}」",
        wheel_line(preset),
        f"  - 它替换 {where} 中的 {opt}。",
        f"    {opt} 这一个值里保存着游戏的全部 {preset['bindings']} 个键位和 {preset['options']} 项"
        "游戏选项：",
        "    导入后，你以前在游戏里改过的每一个键位和选项都换成这个预设的值，不只是滚轮。",
    ]
    if "ScreenWidth" in values:
        mode = "窗口模式" if values.get("ScreenWindowed") == "1" else "全屏模式"
        lines.append(f"  - 游戏画面设为 {values['ScreenWidth']}×{values['ScreenHeight']}，{mode}，"
                     f"并替换共 {len(settings)} 项视频、显卡和声音设置（见下）。")
    return lines + value_lines(preset)


def default_lines(preset, button, settings_key):
    """settings_key: where the high-spec preset writes the game's settings."""
    if any(path == settings_key or path.startswith(settings_key + "\\")
           for path, _ in preset["keys"]):
        raise SystemExit(f"player_guide: the default preset writes under {settings_key}, "
                         "and the guide would say it does not")
    where, opt = binary_value(preset)
    others = "、".join(f"{last(path)} 中的 {name}" for path, entries in preset["keys"]
                      for kind, name, _ in entries if kind != "binary")
    return [
        f"按钮「{button}」",
        wheel_line(preset),
        f"  - 这份 {opt} 写在 {where} 之下，",
        f"    不是游戏设置所在的 {settings_key}。",
        f"  - {settings_key} 中的值一个也不改变：",
        "    你现在的键位和游戏选项（以及高配预设写入的设置）导入后都还在原处。",
        f"  - 游戏会不会使用 {last(where)} 下的这份键位，从注册表里看不出来。",
        "    导入后请进入游戏查看滚轮的键位，不是你想要的，就在游戏里直接修改并保存。",
        f"  - 另外替换启动器的值：{others}。",
        "  - 不写入任何画面、显卡和声音设置。",
    ] + value_lines(preset)


def advice(texts, window):
    """What the guide tells a player to do after each outcome of
    vorlane-backup.exe: the results that share an answer together. Usage is
    left out: only a command line with a wrong switch gets it, and part 八
    quotes its exit codes. A result without an entry here stops the guide.
    Where only a script's output can show an outcome is said from the
    table of results (backup/actions/outcome.h), never here."""
    backup, restore = window.button("kBackUpButton"), window.button("kRestoreButton")
    full = window.button("kFullRestoreButton")
    put_back = window.says("kPutBackButton", "放回恢复之前的设置的那一项")
    folder = texts["kHistoryFolder"]
    return [
        (["BackupMade", "EmptyBackupMade", "AlreadyBackedUp"], "可以导入预设了（第三部分）。"),
        (["Restored", "FullyRestored", "RestoreFinished"],
         "可以进入游戏了。恢复之前的设置存在提示里写的那一份备份中：想回去时，在列表里选中它恢复。"),
        (["AlreadyThere"], "游戏的设置本来就是这份备份的样子，不用做什么。"),
        (["NothingToRestore"], f"要回到游戏还没有设置的状态，选中同一份备份，点{full}。"),
        (["PutBack"], f"上次没有完成的恢复已经撤回。还想恢复时，选中那份备份，再点{restore}或{full}。"),
        (["CurrentKept", "PendingDone", "PendingUntouched"],
         "程序只是说明上次那次恢复的结果，不用做什么；两份设置都在列表里，以后需要时选中它恢复。"),
        (["JournalForeign"], "不用做什么，游戏的设置没有因此改动。"),
        (["JournalOrphaned"], f"有人删除或移走了 {folder} 中的备份：能放回原处就放回去。"
                              "进入游戏看看键位是不是你想要的，不是时选一份备份恢复。"),
        (["Cancelled"], "你在提问中选了“否”。需要时再点一次按钮，选“是”。"),
        (["NoDefault"], "用 /list 列出全部备份，把其中一份的名字写在开关后面（第八部分）；"
                        f"还没有你自己设置的备份时，先点{backup}。"),
        (["UnknownSnapshot"], "那一份备份已经不在了（被删除或移走了），或者脚本里写的名字和 /list 印的不一样："
                              "在列表里选另一份，或者照 /list 印的名字再写一次。"),
        (["NotABackup"], "这个文件不能用来恢复（见第 7 条），请选另一份备份。"),
        (["Ambiguous"], "只有你知道这个旧文件是哪一种（见第 7 条）。拿不准时请选另一份备份。"),
        (["Unfinished"], "双击 vorlane-backup.exe，在窗口里决定（见第 7 条）。"),
        (["Failed"], "“时出错：”前后写着哪一步出错和 Windows 给出的原因（例如磁盘已满，或安全软件拦截）。"
                     "处理之后再点一次。没有做成备份时，不要导入预设。"),
        (["Refused"], "括号里写着游戏的设置里有什么、在哪里：这样的设置没法做成备份。"
                      "没有备份时，不要导入预设。"),
        (["KeyChanged"], "完全退出游戏和它的启动器（也看看屏幕右下角的通知区域），再点一次。"),
        (["FailedAndPutBack"], "什么也没有丢：游戏的设置和恢复之前一样。处理提示里写的原因之后再试一次。"),
        (["PutBackFailed"], "不要删除提示里写的那个文件，恢复之前的设置都在里面。关闭游戏，在安全软件中"
                            f"允许本程序，再打开它：它会提出把这些设置放回去，选{put_back}。"),
        (["Busy"], "另一个备份与恢复窗口还开着（看看任务栏），或者网吧的脚本正在运行："
                   "用完或关闭那一个，再打开。"),
        (["OtherAccount"], "直接双击 vorlane-backup.exe，不要选“以管理员身份运行”，也不要输入另一个"
                           "账户的密码（见第 2 条）。网吧的计划任务见第八部分。"),
    ]


# What each file of the zip is; a file of archive.py without one stops the guide.
FILE_NOTES = {
    "vorlane.exe": "Vorlane 本身，导入预设（第三、四部分）",
    "vorlane-backup.exe": "备份与恢复程序：导入之前备份游戏的设置，以后用它恢复（第二、五部分）",
    "使用说明.txt": "这份说明",
    "vorlane.buildinfo": "这个版本是用哪份源代码、哪些工具构建的，供开发者核对，玩家不用打开",
    "SHA256SUMS": "每个文件的 SHA-256 值，用来核对下载的文件（第七部分）",
}
# What the words of /list mean, for each origin and content of a snapshot
# (backup/history/snapshot.h); one without an entry stops the guide.
ORIGIN_MEANINGS = {
    "Backup": "点{backup}或 /backup 做的",
    "BeforeRestore": "恢复之前存的",
    "BeforePutBack": "放回或处理没有完成的恢复之前存的",
    "EarlierBackup": "旧版本的备份",
    "EarlierBeforeRestore": "旧版本恢复之前存的",
    "EarlierUnfinished": "旧版本没有完成的恢复之前存的",
}
HOLDS_MEANINGS = {
    "PlayersOwn": "玩家自己的设置",
    "Preset": "键位（opt）是高配预设的",
    "NoSettings": "做备份时游戏还没有设置",
    "Ambiguous": "旧版本只有 REGEDIT4 一行的文件",
    "NotBackup": "不是备份，不能用来恢复",
}


def files_section():
    missing = [name for name in archive.FILES if name not in FILE_NOTES]
    if missing:
        raise SystemExit(f"player_guide: the zip holds {missing}, which the guide does not name")
    ends = ["；"] * (len(archive.FILES) - 1) + ["。"]
    return ["压缩包里的文件："] + [f"  - {name}：{FILE_NOTES[name]}{end}"
                              for name, end in zip(archive.FILES, ends)]


def name_start(texts):
    """The start, up to a -, that the names of all files of the backup
    program have in common."""
    common = os.path.commonprefix([texts[stem] for stem in STEMS])
    if "-" not in common:
        raise SystemExit(f"player_guide: the backup program's file names share no start: {common!r}")
    return common[:common.rindex("-") + 1]


def backup_section(root, texts, window):
    """Backing up the game's key before an import with vorlane-backup.exe,
    and how its history works."""
    backup = window.button("kBackUpButton")
    return [
        "二、导入之前：先备份现在的设置",
        "两个预设写入的值全都在下面这一项之下，导入后会替换其中原有的值（第四部分列出了每一个值）：",
        f"  {root}",
        *wrap("关闭游戏，双击 vorlane-backup.exe（不要选“以管理员身份运行”），打开"
              f"{quote(texts['kBackupWindowTitle'])}窗口，点{backup}，看完提示后点“确定”。"
              "每次导入之前都可以点一次。", "", ""),
        "程序记着设置的全部历史，不用记文件名，也不用自己保管什么：",
        *wrap(f"每点一次{backup}，它把游戏现在的设置存成一份新的备份；和最近一次{backup}存的完全一样时，"
              "就不再存一份，提示里写着是哪一份。", "- ", "  "),
        *wrap("每次恢复之前，它先把游戏当时的设置也存成一份（已经有完全一样的一份时，就记下那一份）。",
              "- ", "  "),
        *wrap("备份从不删除、替换或修改。窗口里列出全部备份，最新的在最上面：做于什么时候、为什么做的、"
              "里面是什么。", "- ", "  "),
        *wrap(f"备份都在用户文件夹的 {texts['kHistoryFolder']} 文件夹中（按 Win+R，输入 %USERPROFILE% "
              f"并回车，就会打开用户文件夹）。旧版本留下的 {texts['kBackupFileName']} 等文件留在用户文件夹"
              f"原处，算作最早的备份。这些文件（名字以 {name_start(texts)} 开头），和正在恢复时的记录 "
              f"{texts['kJournalName']}，请不要删除、改名或移走。", "", ""),
        "",
    ]


def use_section():
    return [
        "三、使用方法",
        "1. 先关闭游戏（游戏运行时导入的设置可能被游戏覆盖），按第二部分备份。",
        "2. 右键单击 vorlane.exe，选择“以管理员身份运行”。",
        "   如果 Windows 这时要你输入另一个账户的密码，不要输入，先看第六部分第 2 条。",
        "3. 点击窗口中的一个预设按钮（见第四部分），看完提示后点“确定”。",
        "4. 注册表编辑器询问是否继续时，点击“是”。点击“否”则不会做任何更改。",
        "5. 导入完成后再进入游戏，查看或修改其他键位并保存。出了问题请看第六部分。",
        "",
    ]


def restore_section(root, default, texts, window):
    """Bringing a snapshot back with vorlane-backup.exe. default: the
    default preset, whose keys 恢复 cannot take away where the snapshot had
    none."""
    game, maker = last(root), last(root.rsplit("\\", 1)[0])
    where, _ = binary_value(default)
    added = "、".join(name for path, entries in default["keys"] if path == where
                     for _, name, _ in entries)
    backup, restore = window.button("kBackUpButton"), window.button("kRestoreButton")
    full = window.button("kFullRestoreButton")
    exact = (f"窗口里没有标着{window.says('kNotExactMark', '')}的备份" if window.present
             else "窗口里没有被标出不能这样导入的备份")
    return [
        "五、想换回原来的设置",
        *wrap(f"关闭游戏，双击 vorlane-backup.exe，在列表中选中要回到的那一份备份，点{restore}或{full}，"
              "提问时点“是”（默认是“否”）。提问里数出了这次要改动多少。", "", ""),
        *wrap(f"窗口打开时选中的，是最新的一份用{backup}做的、"
              + (f"写着{window.says('Holds::PlayersOwn', '')}的" if window.present else "存着你自己设置的")
              + "备份；导入高配预设之后才做的备份（里面是预设的 opt）不算。", "", ""),
        *wrap(f"{restore}只写回备份里的值，不删除值：例如原来没有 {last(where)} 项时，默认预设写入的 "
              f"{last(where)} 项和其中的 {added} 仍然留着。", "", ""),
        *wrap(f"{full}让 {game} 这一项和它下面的内容变得和备份完全一样，{maker} 中其他游戏的设置"
              "不受影响。", "", ""),
        *wrap("两者都只改动和备份不同的地方。动手之前，都先把游戏现在的设置存成一份备份："
              "恢复错了，就在列表里选中那一份，再恢复回去。", "", ""),
        *wrap("游戏在这期间改写了它的设置（游戏还开着）时，程序在改动任何东西之前停下：关闭游戏再点一次。"
              "中途出错时，程序把设置放回到恢复之前的样子并核对；连放回也没有成功时，提示会明说。"
              "提示的意思见第六部分第 8 条。", "", ""),
        *wrap(f"最后的办法：窗口打不开时，可以在 {texts['kHistoryFolder']} 文件夹中双击一份备份，用注册表"
              f"编辑器导入。这和{restore}一样只写入文件里的值，不删除值；只有{exact}，"
              "才能这样原样带回里面的设置。", "", ""),
        "",
    ]


def program_items(texts, window):
    """Part 六's entries for vorlane-backup.exe: the snapshots of the list
    that need a word, what it says of an unfinished restore at start, and
    every outcome."""
    restore, full = window.button("kRestoreButton"), window.button("kFullRestoreButton")

    def marked(member, words):
        return f"列表里写着{window.says(member, '')}的备份" if window.present else words

    choices = [window.says(name, words) for name, words in [
        ("kPutBackButton", "放回恢复之前的设置"), ("kFinishButton", "做完这次恢复"),
        ("kKeepCurrentButton", "保留现在的设置"), ("kLaterButton", "以后再说")]]
    put_back, later = choices[0], choices[3]
    items = [
        (marked("Holds::Preset", "里面的键位（opt）是高配预设的备份"),
         "它是导入高配预设之后才做的，用它恢复只能回到那个预设。请选一份更早的、存着你自己设置的备份。"),
        (marked("Holds::NoSettings", "做的时候游戏还没有设置的备份"),
         f"{restore}没有什么可以写回；{full}会删掉游戏现在的全部设置，回到游戏还没有设置的样子。"),
        (marked("Holds::Ambiguous", "旧版本留下的、只有 REGEDIT4 一行的文件"),
         "它只有 REGEDIT4 一行：可能做于游戏第一次运行之前，也可能是一次失败的导出留下的。"
         "拿不准时请选另一份备份，"
         f"不要用它{full}：那会删掉游戏现在的全部设置。"),
        (marked("Holds::NotBackup", "不是备份的文件"),
         "它不是备份（文件夹、太大、正被别的程序占用、读不出来，或者不是游戏设置的导出），不能用来恢复。"
         "被占用或读不出来时，多半是安全软件正在检查它：等一会儿，或在安全软件中允许本程序，再打开一次。"),
        (f"标着{window.says('kNotExactMark', '')}的备份" if window.present
         else "被标出双击导入不能原样带回的备份",
         f"用注册表编辑器导入它，带不回原样；窗口里的{restore}和{full}能。"),
        ("窗口一打开就说上次的恢复没有完成",
         "上次恢复时出了问题（例如电脑断电）。程序先对照游戏现在的设置：那次恢复其实已经做完，"
         "或者还没有改动什么时，它只说明一下（第 8 条）；否则让你选：" + "、".join(choices[:3])
         + f"或{later}。拿不准时选{put_back}。每一种选择之前，它都先把游戏现在的设置存成一份备份；"
         f"选{later}时，下次打开再问，在那之前它不恢复。"),
    ]
    lines = ["7. 备份与恢复程序窗口里标出的备份，和它一打开就说的事："]
    for said, what in items:
        lines += wrap(f"{said}：{what}", "   - ", "     ")
    lines.append("8. 备份与恢复程序的提示，和接下来怎么做：")
    table = advice(texts, window)
    advised = [result for results, _ in table for result in results]
    missing = [result for result in texts.results if result != "Usage" and result not in advised]
    if missing:
        raise SystemExit(f"player_guide: no advice for Result::{', Result::'.join(missing)}")
    for results, what in table:
        said = "或".join(quote(first_sentence(texts.outcome(result))) for result in results)
        only = {texts.only_in_scripts(result) for result in results}
        if len(only) > 1 or SCRIPT_ONLY in what:
            raise SystemExit(f"player_guide: the advice for Result::{', Result::'.join(results)} "
                             "must say where they are met from the table of results alone")
        lead = SCRIPT_ONLY if only == {True} else ""
        lines += wrap(f"{said}：{lead}{what}", "   - ", "     ")
    return lines


def trouble_section(texts, program, window):
    open_failed = caption(texts, "kOpenFailedLead").rstrip("：")
    write_failed = caption(texts, "kWriteFailedLead").rstrip("：")
    no_program = shell_failure(texts, "SE_ERR_NOASSOC")
    high_file, default_file = caption(texts, "kHighSpecFileName"), caption(texts, "kDefaultFileName")
    other_account = quote(first_sentence(program.outcome("OtherAccount")))
    return [
        "六、出了问题怎么办",
        "1. 下载或运行 vorlane.exe、vorlane-backup.exe 时，Windows 显示“Windows 已保护你的电脑”",
        "   （SmartScreen），或浏览器说这个文件不常被下载：没有数字签名、下载的人还不多的程序常会这样。",
        "   先按第七部分核对 SHA-256。相同时点“更多信息”，再点“仍要运行”（浏览器中选“保留”）；",
        "   不相同时点“不运行”，不要运行它。",
        "   Windows 7 显示“打开文件 - 安全警告”、发布者为“未知发布者”时也一样：核对无误后，",
        "   取消勾选“打开此文件前总是询问”也可以，点“运行”。",
        "2. 以管理员身份运行时，Windows 询问是否允许此应用对你的设备进行更改：点“是”。",
        "   如果这个对话框要你输入另一个账户（例如管理员账户）的密码，说明你登录的是标准账户。",
        "   这时点“否”，不要输入密码：用另一个账户的密码运行的 Vorlane 和它打开的注册表编辑器",
        "   属于那个账户，预设会导入那个账户的 HKEY_CURRENT_USER，不是你自己的；而你双击",
        "   vorlane-backup.exe 做的备份保存的是你自己的设置。请改用下面两种方法中的一种：",
        "   (1) 不选“以管理员身份运行”，直接双击 vorlane.exe。注册表编辑器这时以你自己的身份运行，",
        "       预设导入你自己的设置（导入 HKEY_CURRENT_USER 不需要管理员权限）。标准账户打开",
        "       注册表编辑器时一般不会要密码；如果它也要另一个账户的密码，点“否”，改用方法 (2)。",
        "   (2) 注销，用那个账户登录，在那里从第二部分的备份开始全部做一遍：",
        "       游戏的设置是每个账户各自保存的。",
        "   vorlane-backup.exe 不需要管理员权限，直接双击即可。用另一个账户的身份运行时，它什么也",
        *wrap(f"不改，只提示{other_account}", "   ", "   "),
        "3. 安全软件（杀毒软件、安全卫士等）询问是否允许修改注册表：要导入的就是第四部分",
        "   列出的值，选择允许即可。如果它已经拦截了导入，注册表可能没有改变，也可能只改了",
        "   一部分：在安全软件中允许这次操作后，再点一次 Vorlane 的按钮；拿不准时，先按第五部分",
        "   恢复备份。",
        f"4. Vorlane 提示「{open_failed}」，下面写着文件路径和原因",
        f"   （例如「{no_program}」）：预设文件已经写好，只是 Windows 没有打开",
        "   .reg 文件的程序。请用注册表编辑器手动导入：",
        "   (1) 按 Win+R，输入 regedit，按回车，打开注册表编辑器（询问是否允许更改时点“是”）；",
        "   (2) 点菜单“文件”→“导入”；",
        "   (3) 在“文件名”框中输入 %TEMP% 并按回车，进入临时文件夹，选中提示里写的文件",
        f"       （{high_file} 或 {default_file}），点“打开”；",
        "   (4) 显示导入成功后点“确定”。",
        f"5. Vorlane 提示「{write_failed}」：注册表没有任何改变。",
        "   按提示中的原因处理（例如磁盘已满，或安全软件阻止写入临时文件夹）后，再点一次按钮。",
        "6. 注册表编辑器报告错误、没有导入成功：确认游戏和它的启动器已经完全退出（也看看屏幕",
        "   右下角的通知区域），Vorlane 是以管理员身份运行的（标准账户按第 2 条直接双击运行），",
        "   安全软件没有拦截，然后再点一次按钮。仍然出错时，导入可能只完成了一部分：",
        "   按第五部分恢复备份。",
    ] + program_items(program, window) + [""]


def check_section():
    exes = [name for name in archive.FILES if name.endswith(".exe")]
    return [
        "七、检查下载的文件",
        "在 vorlane.exe 所在文件夹的窗口中，在地址栏输入 cmd 并按回车，打开命令提示符，运行：",
        *[f"{COMMAND}certutil -hashfile {name} SHA256" for name in exes],
        "显示的 SHA-256 值应与发布页面和 SHA256SUMS 文件中同名文件的值完全相同；",
        "Windows 7 显示的值每两个字符之间有一个空格，去掉这些空格后应完全相同。",
        "不相同时请不要运行，重新从发布页面下载。",
        f"带有数字签名的版本，可以右键单击 {' 或 '.join(exes)}，",
        "在“属性”的“数字签名”页查看签名者。",
        "",
    ]


def list_words(texts, kind, meanings, backup):
    """What the words of /list for each member of `kind` mean."""
    members = texts.origins if kind == "Origin" else texts.holds
    missing = [member for member in members if member not in meanings]
    if missing:
        raise SystemExit(f"player_guide: no meaning for {kind}::{', '.join(missing)}")
    return "，".join(f"{texts.word(kind, member)} {meanings[member].format(backup=backup)}"
                    for member in members)


def script_section(texts, window):
    """The command line, for the scripts of an internet café: the exit codes
    as the program's own usage text gives them, what /list prints, and a
    café's own settings pinned by a snapshot's name."""
    usage = texts.outcome("Usage").split("\n")
    codes = [line for line in usage if line.startswith("0 ")]
    unnamed = [line for line in usage if "/list" in line and texts["kDefaultWord"] in line]
    if len(codes) != 1 or len(unnamed) != 1:
        raise SystemExit("player_guide: the usage text of Result::Usage gives no line of exit "
                         "codes, or none of what a restore without a name takes")
    backup = window.button("kBackUpButton")
    return [
        "八、给网吧：用脚本备份和恢复很多电脑",
        "玩家不需要命令提示符，这一部分只给用脚本设置很多电脑的网吧。vorlane-backup.exe 也可以",
        "不开窗口运行，它不提问，需要决定的事它不做：",
        f"{COMMAND}start /wait vorlane-backup.exe /backup",
        f"{COMMAND}start /wait vorlane-backup.exe /full-restore",
        f"{COMMAND}start /wait vorlane-backup.exe /list",
        *wrap(f"之后 %errorlevel% 是：{quote(codes[0])}", "", ""),
        "它的输出重定向到文件时，写入同样的提示（UTF-8）；/backup 把新备份的名字单独写在最后一行。",
        *wrap("/list 每个备份写一行，从旧到新：名字、日期、时间、为什么做的、里面是什么；不写名字时用的"
              f"那一份，行末还有 {texts['kDefaultWord']}。", "", ""),
        *wrap("为什么做的：" + list_words(texts, "Origin", ORIGIN_MEANINGS, backup) + "。", "  ", "  "),
        *wrap("里面是什么：" + list_words(texts, "Holds", HOLDS_MEANINGS, backup) + "。", "  ", "  "),
        *wrap("/restore、/full-restore 后面可以写一个备份的名字（/? 列出全部开关），不写名字时："
              f"{quote(first_sentence(unnamed[0]))}", "", ""),
        *wrap(f"这一份，顾客在窗口里点一次{backup}就能做出来，之后不写名字的 /full-restore 回到的就是"
              "顾客的设置。要每次都回到网吧自己的设置，请固定一个名字：", "", ""),
        *wrap(f"在设置好的电脑上运行一次 /backup，记下它最后一行写的名字（也是 {texts['kHistoryFolder']} "
              "中最新的那个文件名）；", "1. ", "   "),
        "2. 以后运行下面这一行，把 NAME 换成记下的名字（照 /list 印的写，不加引号）：",
        f"{COMMAND}start /wait vorlane-backup.exe /full-restore NAME",
        *wrap("可以放在计划任务里：让任务以顾客使用的那个 Windows 账户运行，它不需要桌面。以 SYSTEM "
              f"身份运行的计划任务和服务会被拒绝，%errorlevel% 是 {texts.exit_code('OtherAccount')}："
              "那个账户的 HKEY_CURRENT_USER "
              "不是顾客的。", "", ""),
        "",
    ]


def guide(texts, presets, program, window):
    root = game_key(presets)
    settings_key, _ = binary_value(presets["high-spec"])
    lines = [
        "Vorlane 使用说明",
        "",
        "一、这是什么",
        "Vorlane 是一个小工具，用来设置游戏中鼠标滚轮的跳和蹲。窗口里有两个按钮，每个按钮对应一套预设。",
        "Vorlane 自己不修改注册表：点击按钮后，它把该预设的注册表文件（.reg）写入你的临时文件夹，",
        "再交给 Windows 的注册表编辑器打开，由你确认是否导入。",
        "程序启动、关闭以及点击顶部图片时，会在浏览器中打开发布者的网页。",
        *files_section(),
        "",
    ]
    lines += backup_section(root, program, window)
    lines += use_section()
    lines += [
        "四、两个预设会更改什么",
        "导入之前请先看清楚每个预设写入注册表的内容：下面列出的每一个值都会替换注册表中",
        "原有的同名值，没有列出的值不变。",
        "",
    ]
    lines += high_spec_lines(presets["high-spec"], caption(texts, "kHighSpecCaption"))
    lines.append("")
    lines += default_lines(presets["default"], caption(texts, "kDefaultCaption"), settings_key)
    lines.append("")
    lines += restore_section(root, presets["default"], program, window)
    lines += trouble_section(texts, program, window)
    lines += check_section()
    lines += script_section(program, window)
    return "\r\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--source", required=True, help="the source tree")
    parser.add_argument("--summary", required=True, help="what preset_summary printed")
    parser.add_argument("--out", required=True)
    options = parser.parse_args()
    source = Path(options.source)
    texts = (source / "platform" / "texts.h").read_text(encoding="utf-8")
    text = guide(texts, read_summary(options.summary), ProgramTexts(source),
                 WindowTexts(source))
    Path(options.out).write_bytes(b"\xef\xbb\xbf" + text.encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
