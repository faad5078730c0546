#!/usr/bin/env python3
"""Writes 使用说明.txt, the player's instructions of a release, in Simplified
Chinese: what Vorlane does, how to run it, what each preset changes and how
to check the download. What the presets change comes from the preset tables
(the output of scripts/preset_summary.cpp), the button captions from
platform/texts.h, so that the text says what the exe does.

    player_guide.py --source ROOT --summary PRESETS.tsv --out 使用说明.txt

UTF-8 with a byte-order mark and CR LF line ends: Notepad of Windows 7 takes
a file without the mark for the ANSI code page, and shows a file with bare
LF line ends as one long line.
"""
import argparse
import re
import sys
from pathlib import Path

WHEEL = {"jump": "跳", "crouch": "蹲"}


def caption(texts, name):
    """The text of a wide-string constant of platform/texts.h, adjacent
    literals joined."""
    match = re.search(r"\b%s\[\]\s*=\s*((?:L\"[^\"]*\"\s*)+);" % name, texts)
    if not match:
        raise SystemExit(f"player_guide: no {name} in platform/texts.h")
    return "".join(re.findall(r"L\"([^\"]*)\"", match[1]))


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


def preset_lines(preset, button):
    values = {name: data for _, entries in preset["keys"] for _, name, data in entries}
    settings = [entry for _, entries in preset["keys"] for entry in entries if entry[0] != "binary"]
    lines = [f"按钮「{button}」",
             f"  - 滚轮向上为{preset['wheel']['up']}，滚轮向下为{preset['wheel']['down']}。"]
    if "ScreenWidth" in values:
        mode = "窗口模式" if values.get("ScreenWindowed") == "1" else "全屏模式"
        lines.append(f"  - 游戏画面设为 {values['ScreenWidth']}×{values['ScreenHeight']}，{mode}，"
                     f"并写入共 {len(settings)} 项视频、显卡和声音设置（见下）。")
    else:
        lines.append("  - 不改变游戏的画面、显卡和声音设置。")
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


def guide(high_caption, default_caption, presets):
    lines = [
        "Vorlane 使用说明",
        "",
        "一、这是什么",
        "Vorlane 是一个小工具，用来设置游戏中鼠标滚轮的跳和蹲。窗口里有两个按钮，每个按钮对应一套预设。",
        "Vorlane 自己不修改注册表：点击按钮后，它把该预设的注册表文件（.reg）写入你的临时文件夹，",
        "再交给 Windows 的注册表编辑器打开，由你确认是否导入。",
        "程序启动、关闭以及点击顶部图片时，会在浏览器中打开发布者的网页。",
        "",
        "二、使用方法",
        "1. 先关闭游戏。游戏运行时导入的设置可能被游戏覆盖。",
        "2. 右键单击 vorlane.exe，选择“以管理员身份运行”。",
        "3. 点击窗口中的一个预设按钮（见第三部分），看完提示后点“确定”。",
        "4. 注册表编辑器询问是否继续时，点击“是”。点击“否”则不会做任何更改。",
        "5. 导入完成后再进入游戏，查看或修改其他键位并保存。",
        "",
        "三、两个预设会更改什么",
        "导入之前请先看清楚每个预设写入注册表的内容：导入会覆盖注册表中原有的同名值。",
        "",
    ]
    lines += preset_lines(presets["high-spec"], high_caption)
    lines.append("")
    lines += preset_lines(presets["default"], default_caption)
    lines += [
        "",
        "四、检查下载的文件",
        "在 vorlane.exe 所在的文件夹中打开命令提示符，运行：",
        "    certutil -hashfile vorlane.exe SHA256",
        "显示的 SHA-256 值应与发布页面和 SHA256SUMS 文件中 vorlane.exe 的值完全相同；",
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
    options = parser.parse_args()
    texts = (Path(options.source) / "platform" / "texts.h").read_text(encoding="utf-8")
    text = guide(caption(texts, "kHighSpecCaption"), caption(texts, "kDefaultCaption"),
                 read_summary(options.summary))
    Path(options.out).write_bytes(b"\xef\xbb\xbf" + text.encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
