#!/usr/bin/env python3
"""Writes 使用说明.txt, the player's instructions of a release, in Simplified
Chinese: what Vorlane and its backup program do, backing up the game's
settings first, how to run Vorlane, what each preset changes, bringing the
settings back, what each message means and what to do, and how to check the
download. What the presets change, and the key that the backup holds, come
from the preset tables (the output of scripts/dist/preset_summary.cpp); the
captions and messages of vorlane.exe from platform/texts.h; every window
text, state, question and outcome of vorlane-backup.exe from
backup/ui/backup_texts.h, and its file names from backup/key/game_key.h; the files
of the zip from archive.py. The guide quotes those texts, never retells them:
a text the program shows stands between 「 and 」, and each {field} the
program fills in (a file, a date, a reason) as …….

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


class ProgramTexts:
    """The texts of vorlane-backup.exe: its named constants (backup_texts.h,
    game_key.h) and its outcome for each result."""

    def __init__(self, source):
        self.constants, self.results = {}, {}
        for name in ("ui/backup_texts.h", "key/game_key.h"):
            header = (source / "backup" / name).read_text(encoding="utf-8")
            for constant, literals in re.findall(r"\b(k\w+)\[\]\s*=\s*(%s);" % LITERALS, header):
                self.constants[constant] = wide_text(literals, f"backup/{name} {constant}")
            for result, literals in re.findall(r"\{Result::(\w+),\s*(%s)\}" % LITERALS, header):
                self.results[result] = wide_text(literals, f"backup/{name} Result::{result}")

    def __getitem__(self, name):
        if name not in self.constants:
            raise SystemExit(f"player_guide: no {name} in backup/ui/backup_texts.h or key/game_key.h")
        return self.constants[name]

    def outcome(self, result):
        if result not in self.results:
            raise SystemExit(f"player_guide: no text for Result::{result} in backup/ui/backup_texts.h")
        return self.results[result]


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
    `first`, the others with `rest`. A line ends after a mark (，。：) where
    one comes near its end."""
    lines, prefix = [], first
    while columns(prefix + text) > LINE:
        cut = mark = None
        for end in range(1, len(text)):
            if columns(prefix + text[:end]) > LINE:
                break
            if breakable(text[end - 1], text[end]):
                cut = end
                if text[end - 1] in CLOSING and columns(prefix + text[:end]) > LINE - 16:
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


# What the guide tells a player to do after each outcome of
# vorlane-backup.exe: the results that share an answer together. Usage is
# left out: only a command line with a wrong switch gets it, and part 八
# quotes its exit codes. A result without an entry here stops the guide.
ADVICE = [
    (["BackupMade", "EmptyBackupMade", "BackupKept"], "可以导入预设了（第三部分）。"),
    (["Restored", "FullyRestored"], "可以进入游戏了。提示里写的另存文件请留着。"),
    (["NothingToRestore"], "要回到游戏还没有设置的状态，请点「完全恢复」。"),
    (["PutBack"], "上次没有完成的恢复已经撤回。还想用备份恢复时，再点一次「恢复」或「完全恢复」。"),
    (["CurrentKept"], "那个文件仍然留着：以后需要时，关闭游戏，双击它，用注册表编辑器导入。"),
    (["Cancelled"], "你在提问中选了“否”。需要时再点一次按钮，选“是”。"),
    (["NoBackup"], "没有备份就不能恢复。现在点「备份」，存的是游戏现在的设置（导入过预设的话，"
                   "已经是预设）。"),
    (["NotABackup"], "见第 7 条。"),
    (["Ambiguous", "Unfinished"], "网吧脚本的输出里才有：双击 vorlane-backup.exe，在窗口里决定"
                                  "（见第 7 条）。"),
    (["Failed"], "“时出错：”前后写着哪一步出错和 Windows 给出的原因（例如磁盘已满，或安全软件拦截）。"
                 "处理之后再点一次。没有做成备份时，不要导入预设。"),
    (["FailedAndPutBack"], "什么也没有丢：游戏的设置和恢复之前一样。处理提示里写的原因之后再试一次。"),
    (["PutBackFailed"], "不要删除提示里写的那个文件，恢复之前的设置都在里面。关闭游戏，在安全软件中"
                        "允许本程序，再打开它：它会问是否把这些设置放回去，选“是”。"),
    (["Busy"], "另一个备份与恢复窗口还开着（看看任务栏），或者网吧的脚本正在运行："
               "用完或关闭那一个，再打开。"),
    (["OtherAccount"], "直接双击 vorlane-backup.exe，不要选“以管理员身份运行”，也不要输入另一个"
                       "账户的密码（见第 2 条）。"),
]
# What each file of the zip is; a file of archive.py without one stops the guide.
FILE_NOTES = {
    "vorlane.exe": "Vorlane 本身，导入预设（第三、四部分）",
    "vorlane-backup.exe": "备份与恢复程序：导入之前备份游戏的设置，以后用它恢复（第二、五部分）",
    "使用说明.txt": "这份说明",
    "vorlane.buildinfo": "这个版本是用哪份源代码、哪些工具构建的，供开发者核对，玩家不用打开",
    "SHA256SUMS": "每个文件的 SHA-256 值，用来核对下载的文件（第七部分）",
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


def backup_section(root, texts):
    """Backing up the game's key before an import with vorlane-backup.exe,
    and the states of the backup that need nothing more."""
    lines = [
        "二、导入之前：先备份现在的设置",
        "两个预设写入的值全都在下面这一项之下，导入后会替换其中原有的值（第四部分列出了每一个值）：",
        f"  {root}",
        *wrap("关闭游戏，双击 vorlane-backup.exe（不要选“以管理员身份运行”），打开"
              f"{quote(texts['kBackupWindowTitle'])}窗口，点{quote(texts['kBackUpButton'])}，"
              "看完提示后点“确定”。已经有备份时，它保持原样，所以每次导入之前都可以点一次。",
              "", ""),
        f"窗口中{quote(texts['kStateLabel'])}后面写着备份现在是什么样的：",
    ]
    for states, meaning in [
        (["kStateNone"], ""),
        (["kStateSaved", "kStateSavedUndated"], "有备份了，可以导入。"),
        (["kStateEmpty", "kStateEmptyUndated"],
         "这也是备份，可以导入；以后「完全恢复」会回到游戏没有设置的状态。"),
    ]:
        said = "或".join(quote(texts[state]) for state in states)
        lines += wrap(said + ("：" + meaning if meaning else ""), "- ", "  ")
    lines += [
        "- 别的状态，见第六部分第 7 条。",
        f"备份文件是用户文件夹中的 {texts['kBackupFileName']}（按 Win+R，输入 %USERPROFILE% 并回车，",
        "就会打开用户文件夹）。请保留它，和程序放在它旁边的其他 .reg 文件（名字以 "
        f"{name_start(texts)} 开头），",
        "不要删除、改名或移走。",
        "",
    ]
    return lines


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


def restore_section(root, default, texts):
    """Bringing the backup back with vorlane-backup.exe. default: the
    default preset, whose keys a restore cannot take away where the backup
    had none."""
    game, maker = last(root), last(root.rsplit("\\", 1)[0])
    where, _ = binary_value(default)
    added = "、".join(name for path, entries in default["keys"] if path == where
                     for _, name, _ in entries)
    restore, full = quote(texts["kRestoreButton"]), quote(texts["kFullRestoreButton"])
    return [
        "五、想换回原来的设置",
        f"关闭游戏，双击 vorlane-backup.exe，点{restore}或{full}，提问时点“是”（默认是“否”）。",
        *wrap(f"{restore}只写回备份里的值，不删除值：例如原来没有 {last(where)} 项时，默认预设写入的 "
              f"{last(where)} 项和其中的 {added} 仍然留着。", "", ""),
        *wrap(f"{full}让 {game} 这一项和它下面的内容变得和备份完全一样，{maker} 中其他游戏的设置"
              "不受影响。", "", ""),
        "两者动手之前，都把现在的设置另存在备份旁边。提示的意思见第六部分第 8 条。",
        "",
    ]


def program_items(texts):
    """Part 六's entries for vorlane-backup.exe: the states of the backup
    that need a decision, the question at start, and every outcome."""
    state = lambda name: quote(texts[name])
    backup = quote(texts["kBackUpButton"])
    items = [(state("kStatePreset"),
              "这个备份是导入预设之后才做的，用它恢复只能回到那个预设。还留着更早的备份文件时，"
              "关闭游戏，双击那个文件，用注册表编辑器导入。"),
             (state("kStateAmbiguous"),
              f"这是旧版本留下的文件。点{backup}时程序会说明两种可能，让你选：拿不准时选“是”，"
              "旧文件改名留着，再备份现在的设置。不要用「完全恢复」删除现在的设置。"),
             (state("kStateNotBackup"),
              f"点{backup}，问你{quote(first_sentence(texts['kAskSetAside']))}时选“是”：它把那个"
              "文件改名留着，再做一个新的备份。新的备份存的是游戏现在的设置（导入过预设的话，"
              "里面已经是预设）。"),
             (state("kStateUnknown"),
              "冒号后面是 Windows 给出的原因，例如安全软件拦截了本程序：在安全软件中允许它，"
              "再打开一次。"),
             (f"窗口一打开就问{quote(first_sentence(texts['kAskPutBack']))}",
              "上次恢复时出了问题（例如电脑断电）。选“是”，把恢复之前的设置放回去，之后可以再恢复；"
              "选“否”，保留现在的设置。那个文件都会留着。")]
    lines = ["7. 备份与恢复程序窗口中的其他状态，和它一打开就问的问题："]
    for said, advice in items:
        lines += wrap(f"{said}：{advice}", "   - ", "     ")
    lines.append("8. 备份与恢复程序的提示，和接下来怎么做：")
    advised = [result for results, _ in ADVICE for result in results]
    missing = [result for result in texts.results if result != "Usage" and result not in advised]
    if missing:
        raise SystemExit(f"player_guide: no advice for Result::{', Result::'.join(missing)}")
    for results, advice in ADVICE:
        said = "或".join(quote(first_sentence(texts.outcome(result))) for result in results)
        lines += wrap(f"{said}：{advice}", "   - ", "     ")
    return lines


def trouble_section(texts, program):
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
    ] + program_items(program) + [""]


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


def script_section(texts):
    """The command line, for the scripts of an internet café: the exit codes
    as the program's own usage text gives them."""
    usage = texts.outcome("Usage").split("\n")
    codes = [line for line in usage if line.startswith("0 ")]
    if len(codes) != 1:
        raise SystemExit("player_guide: the usage text of Result::Usage gives no line of exit codes")
    return [
        "八、给网吧：用脚本备份很多电脑",
        "玩家不需要命令提示符，这一部分只给用脚本设置很多电脑的网吧。vorlane-backup.exe 也可以",
        "不开窗口运行（/restore、/full-restore 同样），它不提问，需要决定的事它不做：",
        f"{COMMAND}start /wait vorlane-backup.exe /backup",
        *wrap(f"之后 %errorlevel% 是：{quote(codes[0])}", "", ""),
        "它的输出重定向到文件时，写入同样的提示（UTF-8）。",
        "",
    ]


def guide(texts, presets, program):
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
    lines += backup_section(root, program)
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
    lines += restore_section(root, presets["default"], program)
    lines += trouble_section(texts, program)
    lines += check_section()
    lines += script_section(program)
    return "\r\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--source", required=True, help="the source tree")
    parser.add_argument("--summary", required=True, help="what preset_summary printed")
    parser.add_argument("--out", required=True)
    options = parser.parse_args()
    source = Path(options.source)
    texts = (source / "platform" / "texts.h").read_text(encoding="utf-8")
    text = guide(texts, read_summary(options.summary), ProgramTexts(source))
    Path(options.out).write_bytes(b"\xef\xbb\xbf" + text.encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
