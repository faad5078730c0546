#!/usr/bin/env python3
"""Writes 使用说明.txt, the player's instructions of a release, in Simplified
Chinese: what Vorlane does, backing up the game's settings first and bringing
them back, how to run it, what each preset changes, what to do when a step
goes wrong, and how to check the download. What the presets change, and the
key that the backup holds, come from the preset tables (the output of
scripts/dist/preset_summary.cpp); the button captions, file names and messages
from platform/texts.h, so that the text says what the exe does.

    player_guide.py --source ROOT --summary PRESETS.tsv --out 使用说明.txt [--scripts DIR]

With --scripts, the backup and full-restore scripts that the guide sends
players to (scripts/dist/player_scripts.py) go into DIR, for the same key.

UTF-8 with a byte-order mark and CR LF line ends: Notepad of Windows 7 takes
a file without the mark for the ANSI code page, and shows a file with bare
LF line ends as one long line. It does not wrap lines either, so lines are
kept short by hand.

The few commands the player types stand on lines of their own, indented by
four blanks, at most 60 characters; tests/release/guide_roundtrip.py checks
that and runs the restore line as written here.
"""
import argparse
import re
import sys
from pathlib import Path

import player_scripts

WHEEL = {"jump": "跳", "crouch": "蹲"}
COMMAND = "    "  # a command line's indent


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


def backup_name(root):
    """The backup's file name in the player's profile folder."""
    return last(root) + "-backup.reg"


def backup_section(root, default):
    """Backing up the game's key before an import, restoring it, and going
    back to exactly the state before, with the scripts of
    scripts/dist/player_scripts.py. default: the default preset, whose keys a
    restore cannot take away where the backup had none."""
    backup_file = backup_name(root)
    game, maker = last(root), last(root.rsplit("\\", 1)[0])
    where, _ = binary_value(default)
    added = "、".join(name for path, entries in default["keys"] if path == where
                     for _, name, _ in entries)
    backup_script, restore_script = player_scripts.BACKUP_SCRIPT, player_scripts.RESTORE_SCRIPT
    said = {name: getattr(player_scripts, name).removeprefix("结果：")
            for name in ("BACKUP_MADE", "BACKUP_KEPT", "BACKUP_EMPTY", "BACKUP_FAILED")}
    return [
        "二、导入之前：先备份现在的设置",
        "两个预设写入的值全都在下面这一项之下，导入后会替换其中原有的值（第四部分列出了每一个值）：",
        f"  {root}",
        "每次使用 Vorlane 之前都先备份：关闭游戏，在 vorlane.exe 所在的文件夹中",
        f"双击「{backup_script}」（不显示扩展名时，它叫“{backup_script.removesuffix('.cmd')}”）。",
        "不要选“以管理员身份运行”。Windows 显示安全警告时，见第六部分第 1 条。",
        "打开的窗口中，以“结果：”开头的一行写着发生了什么，看完后按任意键关闭窗口：",
        f"- “{said['BACKUP_MADE']}”：可以导入了。",
        f"- “{said['BACKUP_KEPT']}”：",
        "  第一次导入之前做的备份一直保留，可以导入。",
        f"- “{said['BACKUP_EMPTY']}”：",
        "  没有要备份的值，空的备份表示导入前什么也没有，可以导入。",
        f"- “{said['BACKUP_FAILED']}”：不要导入，先看第六部分第 7 条。",
        f"备份文件是用户文件夹中的 {backup_file}（按 Win+R，输入 %USERPROFILE% 并回车，",
        "就会打开用户文件夹）。请保留它，不要删除、改名或移走：移走之后再备份，",
        "保存的就已经是导入预设之后的设置了。",
        "",
        "恢复备份",
        f"关闭游戏，在用户文件夹中双击 {backup_file}，注册表编辑器询问是否继续时点“是”。",
        "双击打不开它时（第六部分第 4 条），在命令提示符中运行：",
        f'{COMMAND}reg import "%USERPROFILE%\\{backup_file}"',
        "恢复只添加或替换值，不删除：预设添加了、而备份里原来没有的值仍然留着，",
        f"例如原来没有 {last(where)} 项时，默认预设写入的 {last(where)} 项和其中的 {added}。",
        "",
        "完全回到导入前的状态",
        f"关闭游戏，双击「{restore_script}」。它先确认有备份文件，再写出要删除的注册表项：",
        f"  {root}",
        f"（只有 {game} 这一项和它下面的内容，{maker} 中其他游戏的设置不受影响），问你是否删除：",
        "输入 y 并按回车，它就删除这一项，再导入备份；直接按回车，什么也不改变。",
        "备份是空的时，它会先提醒你，再问一次：第一次备份时显示“还没有游戏的设置”的，可以继续",
        f"（删除之后和导入前一样，最多留下一个空的 {maker} 项）；用旧版说明中的命令做的",
        "空备份可能是备份失败留下的，不是你原来的设置：这时直接按回车取消。",
        "",
    ]


def trouble_section(texts):
    open_failed = caption(texts, "kOpenFailedLead").rstrip("：")
    write_failed = caption(texts, "kWriteFailedLead").rstrip("：")
    no_program = shell_failure(texts, "SE_ERR_NOASSOC")
    high_file, default_file = caption(texts, "kHighSpecFileName"), caption(texts, "kDefaultFileName")
    return [
        "六、出了问题怎么办",
        "1. 下载或运行时，Windows 显示“Windows 已保护你的电脑”（SmartScreen），或浏览器说这个",
        "   文件不常被下载：没有数字签名、下载的人还不多的程序常会这样。双击两个 .cmd 文件时也会",
        "   这样（.cmd 文件不能带数字签名）。先按第七部分核对 SHA-256，完全相同时点“更多信息”，",
        "   再点“仍要运行”（浏览器中选择“保留”）；不相同时不要运行。",
        "   Windows 7 显示“打开文件 - 安全警告”、发布者为“未知发布者”时也一样：核对无误后，",
        "   取消勾选“打开此文件前总是询问”也可以，点“运行”。",
        "2. 以管理员身份运行时，Windows 询问是否允许此应用对你的设备进行更改：点“是”。",
        "   如果这个对话框要你输入另一个账户（例如管理员账户）的密码，说明你登录的是标准账户。",
        "   这时点“否”，不要输入密码：用另一个账户的密码运行的 Vorlane 和它打开的注册表编辑器",
        "   属于那个账户，预设会导入那个账户的 HKEY_CURRENT_USER，不是你自己的；而你双击",
        "   备份脚本做的备份保存的是你自己的设置。请改用下面两种方法中的一种：",
        "   (1) 不选“以管理员身份运行”，直接双击 vorlane.exe。注册表编辑器这时以你自己的身份运行，",
        "       预设导入你自己的设置（导入 HKEY_CURRENT_USER 不需要管理员权限）。标准账户打开",
        "       注册表编辑器时一般不会要密码；如果它也要另一个账户的密码，点“否”，改用方法 (2)。",
        "   (2) 注销，用那个账户登录，在那里从第二部分的备份开始全部做一遍：",
        "       游戏的设置是每个账户各自保存的。",
        "3. 安全软件（杀毒软件、安全卫士等）询问是否允许修改注册表：要导入的就是第四部分",
        "   列出的值，选择允许即可。如果它已经拦截了导入，注册表可能没有改变，也可能只改了",
        "   一部分：在安全软件中允许这次操作后，再点一次 Vorlane 的按钮；拿不准时，先按第二部分",
        "   恢复备份。",
        f"4. Vorlane 提示“{open_failed}”，下面写着文件路径和原因",
        f"   （例如“{no_program}”）：预设文件已经写好，只是 Windows 没有打开",
        "   .reg 文件的程序。请用注册表编辑器手动导入：",
        "   (1) 按 Win+R，输入 regedit，按回车，打开注册表编辑器（询问是否允许更改时点“是”）；",
        "   (2) 点菜单“文件”→“导入”；",
        "   (3) 在“文件名”框中输入 %TEMP% 并按回车，进入临时文件夹，选中提示里写的文件",
        f"       （{high_file} 或 {default_file}），点“打开”；",
        "   (4) 显示导入成功后点“确定”。",
        f"5. Vorlane 提示“{write_failed}”：注册表没有任何改变。",
        "   按提示中的原因处理（例如磁盘已满，或安全软件阻止写入临时文件夹）后，再点一次按钮。",
        "6. 注册表编辑器报告错误、没有导入成功：确认游戏和它的启动器已经完全退出（也看看屏幕",
        "   右下角的通知区域），Vorlane 是以管理员身份运行的（标准账户按第 2 条直接双击运行），",
        "   安全软件没有拦截，然后再点一次按钮。仍然出错时，导入可能只完成了一部分：",
        "   按第二部分恢复备份。",
        f"7. 「{player_scripts.BACKUP_SCRIPT}」显示"
        f"“{player_scripts.BACKUP_FAILED.removeprefix('结果：')}”：",
        "   这时不要导入预设。多半是安全软件拦截了注册表工具 reg.exe 或这个脚本：在安全软件中",
        "   允许它，然后再双击一次。仍然失败时，窗口中“结果：”上面的几行写着 Windows 给出的原因。",
        "",
    ]


def guide(texts, presets):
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
        "",
    ]
    lines += backup_section(root, presets["default"])
    lines += [
        "三、使用方法",
        "1. 先关闭游戏。游戏运行时导入的设置可能被游戏覆盖。",
        f"2. 双击「{player_scripts.BACKUP_SCRIPT}」（第二部分），不是备份失败时再继续。",
        "3. 右键单击 vorlane.exe，选择“以管理员身份运行”。",
        "   如果 Windows 这时要你输入另一个账户的密码，不要输入，先看第六部分第 2 条。",
        "4. 点击窗口中的一个预设按钮（见第四部分），看完提示后点“确定”。",
        "5. 注册表编辑器询问是否继续时，点击“是”。点击“否”则不会做任何更改。",
        "6. 导入完成后再进入游戏，查看或修改其他键位并保存。",
        "出了问题请看第六部分。",
        "",
        "四、两个预设会更改什么",
        "导入之前请先看清楚每个预设写入注册表的内容：下面列出的每一个值都会替换注册表中",
        "原有的同名值，没有列出的值不变。",
        "",
    ]
    lines += high_spec_lines(presets["high-spec"], caption(texts, "kHighSpecCaption"))
    lines.append("")
    lines += default_lines(presets["default"], caption(texts, "kDefaultCaption"), settings_key)
    lines += [
        "",
        "五、想换回原来的设置",
        f"见第二部分：双击备份文件，或者双击「{player_scripts.RESTORE_SCRIPT}」。",
        "",
    ]
    lines += trouble_section(texts)
    lines += [
        "七、检查下载的文件",
        "在 vorlane.exe 所在文件夹的窗口中，在地址栏输入 cmd 并按回车，打开命令提示符，运行：",
        f"{COMMAND}certutil -hashfile vorlane.exe SHA256",
        "显示的 SHA-256 值应与发布页面和 SHA256SUMS 文件中 vorlane.exe 的值完全相同；",
        "Windows 7 显示的值每两个字符之间有一个空格，去掉这些空格后应完全相同。",
        "两个 .cmd 文件不能带数字签名，双击之前也请这样核对。在同一个命令提示符中运行：",
        f'{COMMAND}for %f in (*.cmd) do certutil -hashfile "%f" SHA256',
        "它为每个 .cmd 文件显示文件名和 SHA-256，应与 SHA256SUMS 中同名文件的值完全相同。",
        "不相同时请不要运行，重新从发布页面下载。",
        "带有数字签名的版本，可以右键单击 vorlane.exe，在“属性”的“数字签名”页查看签名者。",
        "",
    ]
    return "\r\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--source", required=True, help="the source tree")
    parser.add_argument("--summary", required=True, help="what preset_summary printed")
    parser.add_argument("--out", required=True)
    parser.add_argument("--scripts", help="a folder for the backup and restore scripts")
    options = parser.parse_args()
    texts = (Path(options.source) / "platform" / "texts.h").read_text(encoding="utf-8")
    text = guide(texts, read_summary(options.summary))
    Path(options.out).write_bytes(b"\xef\xbb\xbf" + text.encode("utf-8"))
    if options.scripts:
        root = game_key(read_summary(options.summary))
        player_scripts.write(Path(options.scripts), root, backup_name(root), Path(options.out).name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
