"""The two batch files of a release that a player double-clicks: the backup of
the game's key before the first import, and the full restore (the game's key
deleted, then the backup imported). scripts/dist/player_guide.py writes them
beside the guide, from the same game key and backup name.

cmd reads a batch file one line at a time, each line in the console's code
page of that moment: 936 on Simplified Chinese Windows, 437, 850 or 950
elsewhere. The first line, ASCII, switches the console to 936; every later
line is then read as the GBK it is written in. Code page 65001 is not used:
cmd of Windows 7 misreads batch files under it. Lines end in CR LF (cmd
misreads labels in files with bare LF). No character of the text has a GBK
byte that cmd would take for | or ^, so that even a console left in another
code page reads the same commands, only the Chinese shown wrong.

Both call reg by its full path, never a reg.exe found beside the script, and
judge every step by reg's exit code or by the file left, never by its
messages (translated on every system). The game's key counts as absent only
when the key above it was listed and does not name it: reg query exits 1 for
a missing key and for one it may not read alike. Each ends by saying which
outcome happened and waits for a key, so that the window a double click
opened stays until the player has read it.
"""

BACKUP_SCRIPT = "备份游戏设置.cmd"
RESTORE_SCRIPT = "完全恢复游戏设置.cmd"
# What the backup holds when the game had no key yet: a registry script
# without keys, which reg import and regedit take as nothing to do.
EMPTY_BACKUP = "REGEDIT4"
# Read as a single-byte code page, these would split or end a command.
FORBIDDEN_BYTES = b"^|"

# The outcomes, one line each, as the scripts say them.
BACKUP_MADE = "结果：备份完成。"
BACKUP_KEPT = "结果：已经有备份文件，这次没有改动它。"
BACKUP_EMPTY = "结果：这台电脑上还没有游戏的设置，已写下一个空的备份文件。"
BACKUP_FAILED = "结果：备份失败，没有做成备份文件。"
RESTORE_DONE = "结果：完成，游戏的设置已经回到备份时的状态。"
RESTORE_DONE_EMPTY = "结果：完成，游戏的注册表项已经删除，空的备份没有要导入的内容。"
RESTORE_NO_BACKUP = "结果：没有找到备份文件，什么也没有删除。"
RESTORE_CANCELLED = "结果：已取消，什么也没有改变。"
RESTORE_DELETE_FAILED = "结果：删除失败，备份没有导入。"
RESTORE_IMPORT_FAILED = "结果：游戏的注册表项已经删除，但导入备份失败。"
RESTORE_CHECK_FAILED = "结果：无法读取注册表，什么也没有删除。"
# The questions; the player answers y and Enter, anything else cancels.
ASK_EMPTY = "仍然要删除吗？输入 y 并按回车继续，直接按回车取消："
ASK_DELETE = "确定删除吗？输入 y 并按回车删除，直接按回车取消："
CLOSE = "按任意键关闭这个窗口。"


def parent(key):
    return key.rsplit("\\", 1)[0]


def empty_limit(key):
    """The size in bytes below which a backup cannot hold the game's key:
    any registry script that does has a header of at least 8 bytes
    (REGEDIT4) and the key's own line, [KEY], in one byte a character at
    least."""
    return len(EMPTY_BACKUP) + len(f"[{key}]")


def preamble(key, backup):
    return [
        "@chcp 936 >nul",
        "@echo off",
        "setlocal",
        'set "REG=%SystemRoot%\\System32\\reg.exe"',
        f'set "GAME_KEY={key}"',
        f'set "BACKUP=%USERPROFILE%\\{backup}"',
        'set "LIST=%TEMP%\\vorlane-keys-%RANDOM%.txt"',
        'set "CODE=1"',
    ]


def find_game_key(key):
    """Sets STATE to present, absent or failed: from HKEY_CURRENT_USER\\Software
    down, each key's subkeys listed, until one of the keys above the game's
    is missing (absent), the game's key is found (present), or a listing
    fails (failed)."""
    parts = key.split("\\")
    lines = ["", ":find_game_key"]
    for depth in range(3, len(parts) + 1):
        above, below = "\\".join(parts[:depth - 1]), "\\".join(parts[:depth])
        lines.append(f'call :find_subkey "{above}" "{below}"')
        if depth < len(parts):
            lines.append('if not "%STATE%"=="present" goto :eof')
    lines += [
        "goto :eof",
        "",
        ":find_subkey",
        'set "STATE=failed"',
        'if exist "%LIST%" del /f /q "%LIST%"',
        '"%REG%" query %1 >"%LIST%"',
        "if errorlevel 1 goto :eof",
        'if not exist "%LIST%" goto :eof',
        'set "STATE=absent"',
        'for /f "usebackq delims=" %%L in ("%LIST%") do if /i "%%L"==%2 set "STATE=present"',
        "goto :eof",
    ]
    return lines


def ending():
    return [
        ":end",
        'if exist "%LIST%" del /f /q "%LIST%"',
        "echo.",
        f"echo {CLOSE}",
        "pause >nul",
        "exit /b %CODE%",
    ]


def backup_script(key, backup, guide):
    return preamble(key, backup) + [
        "echo 备份游戏设置：把注册表项",
        "echo   %GAME_KEY%",
        'echo 保存到 "%BACKUP%"',
        "echo.",
        'if exist "%BACKUP%" goto kept',
        "call :find_game_key",
        'if "%STATE%"=="absent" goto nothing_yet',
        'if not "%STATE%"=="present" goto failed',
        '"%REG%" export "%GAME_KEY%" "%BACKUP%" >nul',
        "if errorlevel 1 goto export_failed",
        'if not exist "%BACKUP%" goto failed',
        f"echo {BACKUP_MADE}",
        "echo 以后请保留这个文件，不要删除、改名或移走。现在可以导入预设了。",
        'set "CODE=0"',
        "goto end",
        "",
        ":export_failed",
        'if exist "%BACKUP%" del /f /q "%BACKUP%"',
        "goto failed",
        "",
        ":kept",
        f"echo {BACKUP_KEPT}",
        "echo 它保存的是第一次导入预设之前的设置。可以接着导入预设。",
        'set "CODE=0"',
        "goto end",
        "",
        ":nothing_yet",
        f'>"%BACKUP%" echo {EMPTY_BACKUP}',
        'if not exist "%BACKUP%" goto failed',
        f"echo {BACKUP_EMPTY}",
        "echo 它表示导入之前什么也没有，恢复它不会写入任何值。可以接着导入预设。",
        'set "CODE=0"',
        "goto end",
        "",
        ":failed",
        f"echo {BACKUP_FAILED}",
        "echo 在做成备份之前，请不要导入预设。",
        f"echo 请看{guide}的第六部分，处理之后再双击这个文件。",
        'set "CODE=1"',
        "",
    ] + ending() + find_game_key(key)


def restore_script(key, backup, guide):
    maker, game = parent(key).rsplit("\\", 1)[1], key.rsplit("\\", 1)[1]
    limit = empty_limit(key)
    return preamble(key, backup) + [
        "echo 完全恢复游戏设置：先删除注册表项",
        "echo   %GAME_KEY%",
        'echo 再导入备份 "%BACKUP%"，',
        "echo 回到第一次导入预设之前的状态。请先关闭游戏。",
        "echo.",
        'if not exist "%BACKUP%" goto no_backup',
        'set "SIZE=0"',
        'for %%F in ("%BACKUP%") do set "SIZE=%%~zF"',
        f"if %SIZE% GEQ {limit} goto confirm",
        "echo 注意：这个备份文件是空的，里面没有游戏的设置。",
        "echo 第一次备份时这台电脑上还没有游戏的设置，备份就是空的；",
        "echo 但以前的备份如果没有做成，也可能留下一个空的备份文件。",
        "echo 继续的话，游戏现在的全部设置都会被删除，不能从这个备份找回。",
        'set "ANSWER="',
        f'set /p "ANSWER={ASK_EMPTY}"',
        'if /i not "%ANSWER%"=="y" goto cancelled',
        "echo.",
        "",
        ":confirm",
        "echo 将要删除的注册表项是：",
        "echo   %GAME_KEY%",
        f"echo 只删除 {game} 这一项和它下面的内容，{maker} 中其他游戏的设置不受影响。",
        'set "ANSWER="',
        f'set /p "ANSWER={ASK_DELETE}"',
        'if /i not "%ANSWER%"=="y" goto cancelled',
        "call :find_game_key",
        'if "%STATE%"=="absent" goto deleted',
        'if not "%STATE%"=="present" goto check_failed',
        '"%REG%" delete "%GAME_KEY%" /f >nul',
        "call :find_game_key",
        'if not "%STATE%"=="absent" goto delete_failed',
        "",
        ":deleted",
        f"if %SIZE% LSS {limit} goto done_empty",
        '"%REG%" import "%BACKUP%"',
        "if errorlevel 1 goto import_failed",
        f"echo {RESTORE_DONE}",
        'set "CODE=0"',
        "goto end",
        "",
        ":done_empty",
        f"echo {RESTORE_DONE_EMPTY}",
        "echo 现在和第一次导入之前一样。",
        'set "CODE=0"',
        "goto end",
        "",
        ":no_backup",
        f"echo {RESTORE_NO_BACKUP}",
        "echo 没有备份时不能完全恢复。",
        'set "CODE=2"',
        "goto end",
        "",
        ":cancelled",
        f"echo {RESTORE_CANCELLED}",
        'set "CODE=2"',
        "goto end",
        "",
        ":check_failed",
        f"echo {RESTORE_CHECK_FAILED}",
        f"echo 请看{guide}的第六部分，处理之后再双击这个文件。",
        'set "CODE=1"',
        "goto end",
        "",
        ":delete_failed",
        f"echo {RESTORE_DELETE_FAILED}",
        "echo 游戏的设置可能只删除了一部分。请关闭游戏后再双击这个文件，",
        "echo 或者双击备份文件，把备份里的值写回去。",
        'set "CODE=1"',
        "goto end",
        "",
        ":import_failed",
        f"echo {RESTORE_IMPORT_FAILED}",
        "echo 请双击备份文件，注册表编辑器询问时点“是”，把备份导入。",
        'set "CODE=1"',
        "",
    ] + ending() + find_game_key(key)


def encode(lines):
    """The batch file's bytes: code page 936, CR LF; the first line ASCII."""
    text = "\r\n".join(lines) + "\r\n"
    data = text.encode("gbk")
    lines[0].encode("ascii")
    for char in sorted(set(text)):
        if ord(char) > 0x7f and any(byte in FORBIDDEN_BYTES for byte in char.encode("gbk")):
            raise SystemExit(f"player_scripts: {char!r} has a GBK byte that cmd reads as | or ^ "
                             "on a console of another code page: say it another way")
    return data


def write(folder, key, backup, guide):
    """Writes both scripts into folder."""
    folder.joinpath(BACKUP_SCRIPT).write_bytes(encode(backup_script(key, backup, guide)))
    folder.joinpath(RESTORE_SCRIPT).write_bytes(encode(restore_script(key, backup, guide)))
