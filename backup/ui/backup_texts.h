#pragma once

// Every text the backup program shows or prints, in one place. Wide
// literals; {file}, {aside}, {key}, {step} and {error} in a text are filled
// in where it is shown (outcome_text.cpp).

#include "backup/actions/outcome.h"

namespace vorlane::backup {

inline constexpr wchar_t kBackupWindowTitle[] = L"Vorlane 备份与恢复";
inline constexpr wchar_t kPurposeText[] =
    L"导入预设会替换游戏的按键和选项。导入之前先在这里备份游戏的设置；"
    L"以后想要回原来的设置，就用这个备份恢复。";
inline constexpr wchar_t kKeyLabel[] = L"游戏的设置：";
inline constexpr wchar_t kFileLabel[] = L"备份文件：";
inline constexpr wchar_t kStateLabel[] = L"状态：";
inline constexpr wchar_t kBackUpButton[] = L"备份";
inline constexpr wchar_t kRestoreButton[] = L"恢复";
inline constexpr wchar_t kFullRestoreButton[] = L"完全恢复";
inline constexpr wchar_t kButtonsNote[] =
    L"恢复：把备份里的值写回去，之后新加的值留着。完全恢复：游戏的设置变得和备份完全一样。"
    L"两者都会先把现在的设置另存一份。";

// What the window says of the backup file.
inline constexpr wchar_t kStateNone[] = L"还没有备份。请先点“备份”。";
inline constexpr wchar_t kStateSaved[] = L"游戏设置的备份，做于 {date}。";
inline constexpr wchar_t kStateSavedUndated[] = L"游戏设置的备份。";
inline constexpr wchar_t kStatePreset[] =
    L"注意：这个备份里的 opt 和本工具的一个预设完全一样，里面已经不是原来的按键设置了。";
inline constexpr wchar_t kStateEmpty[] = L"空的备份：做备份时（{date}）游戏还没有设置。";
inline constexpr wchar_t kStateEmptyUndated[] = L"空的备份：做备份时游戏还没有设置。";
inline constexpr wchar_t kStateAmbiguous[] =
    L"只有 REGEDIT4 一行的旧备份，而游戏现在有设置：它可能做于游戏第一次运行之前，"
    L"也可能是一次失败的导出留下的。";
inline constexpr wchar_t kStateNotBackup[] =
    L"这不是游戏设置的备份（文件夹、空文件、读不出的文件，或者别的注册表键的导出）。";
inline constexpr wchar_t kStateUnknown[] = L"读不出游戏现在的设置：{error}";
inline constexpr wchar_t kDateFormat[] = L"{y}年{m}月{d}日 {hh}:{mm}";

// Questions: Yes or No, No by default.
inline constexpr wchar_t kAskRestore[] =
    L"把备份里的设置写回 {key}？\n\n备份里有的值会被写回去；备份之后新加的值会留着。"
    L"\n\n请先关闭游戏。写回之前，现在的设置会另存为一个文件，放在备份旁边。";
inline constexpr wchar_t kAskFullRestore[] =
    L"让 {key} 变得和备份完全一样？\n\n备份之后新加的设置都会被去掉。"
    L"\n\n请先关闭游戏。动手之前，现在的设置会另存为一个文件，放在备份旁边。";
inline constexpr wchar_t kAskFullRestoreEmpty[] =
    L"这是一个空的备份：做备份时游戏还没有设置。完全恢复会删除 {key} 下的全部设置。"
    L"\n\n请先关闭游戏。删除之前，现在的设置会另存为一个文件，放在备份旁边。\n\n继续吗？";
inline constexpr wchar_t kAskAmbiguousEmpty[] =
    L"{file} 里只有 REGEDIT4 一行，有两种可能：\n\n"
    L"1. 它做于游戏第一次运行之前，那时游戏没有设置。完全恢复就是删除 {key} 下的全部设置。\n"
    L"2. 它是一次失败的导出留下的，你原来的设置不在里面。那就不要用它恢复。\n\n"
    L"请先关闭游戏。删除之前，现在的设置会另存为一个文件，放在备份旁边。\n\n"
    L"你确定是第 1 种，要删除现在的全部设置吗？";
inline constexpr wchar_t kAskSetAside[] =
    L"{file} 不是游戏设置的备份。\n\n要把它改个名字留着，再做一个新的备份吗？\n\n"
    L"注意：新的备份存的是游戏现在的设置。如果已经导入过预设，现在的设置里就已经是预设，"
    L"不是原来的设置了。";
inline constexpr wchar_t kAskAmbiguousBackup[] =
    L"{file} 里只有 REGEDIT4 一行，而游戏现在有设置。它有两种可能：\n\n"
    L"1. 它做于游戏第一次运行之前，那时游戏没有设置，它就是对的。\n"
    L"2. 它是一次失败的导出留下的，里面什么都没有。\n\n"
    L"是：把它改个名字留着，备份游戏现在的设置（如果已经导入过预设，现在的设置里就已经是预设）。\n"
    L"否：把它当作备份留着，什么都不改。";
inline constexpr wchar_t kAskPutBack[] =
    L"上次的恢复没有完成。恢复之前的设置存在：\n{file}\n\n把这些设置放回 {key} 吗？"
    L"请先关闭游戏。\n\n是：放回去（放回之前，现在的设置也会另存一份）。\n"
    L"否：保留现在的设置，那个文件仍然留着。\n取消：以后再说。";

// Outcomes, by result; shown in the window and printed by the command line.
struct ResultText {
    Result result;
    const wchar_t* text;
};
inline constexpr ResultText kResultTexts[] = {
    {Result::BackupMade,
     L"备份完成：游戏现在的设置已经存进 {file}，并核对无误。现在可以导入预设了。"},
    {Result::EmptyBackupMade, L"这台电脑上还没有游戏的设置。已经写下一个空的备份 {file}，"
                              L"里面记着这一点。现在可以导入预设了。"},
    {Result::BackupKept, L"已经有备份 {file}，它保持原样，没有被改动。现在可以导入预设了。"},
    {Result::Restored,
     L"恢复完成：备份里的设置已经写回游戏，并核对无误。恢复之前的设置另存在 {file}。"},
    {Result::FullyRestored,
     L"完全恢复完成：游戏的设置已经和备份完全一样，并核对无误。恢复之前的设置另存在 {file}。"},
    {Result::NothingToRestore,
     L"{file} 里没有设置（做备份时游戏还没有设置），没有什么可以写回。什么都没有改动。"},
    {Result::PutBack, L"已经放回：游戏的设置又和 {file} 一样了，并核对无误。"
                      L"放回之前的设置另存在 {aside}。"},
    {Result::CurrentKept, L"游戏的设置保持现在的样子。上次恢复之前的设置仍然存在 {file}。"},
    {Result::Cancelled, L"已取消，什么都没有改动。"},
    {Result::NoBackup, L"还没有备份 {file}。请先做备份。什么都没有改动。"},
    {Result::NotABackup, L"{file} 不是游戏设置的备份。什么都没有改动。"},
    {Result::Ambiguous, L"{file} 里只有 REGEDIT4 一行，而游戏现在有设置：它可能做于游戏"
                        L"第一次运行之前，也可能是一次失败的导出留下的。什么都没有改动。"},
    {Result::Unfinished, L"上次的恢复没有完成，恢复之前的设置存在 {file}。什么都没有改动。"},
    {Result::Failed, L"没有成功：{step}时出错：{error}游戏的设置没有被改动。"},
    {Result::FailedAndPutBack,
     L"没有成功：{step}时出错：{error}游戏的设置已经放回到恢复之前的样子，"
     L"并核对无误。恢复之前的设置另存在 {file}。"},
    {Result::PutBackFailed, L"没有成功：{step}时出错：{error}把设置放回去也没有成功。"
                            L"恢复之前的设置完整地存在 {file}，请不要删除它。再次打开本程序时，"
                            L"它会提出把这些设置放回去；也可以双击这个文件，用注册表编辑器导入。"},
    {Result::Busy, L"备份与恢复程序已经在运行。请先用完或关闭那一个。"},
    {Result::OtherAccount,
     L"本程序现在是以另一个账户的身份运行的（比如在“以其他用户身份运行”或管理员提示里输入了"
     L"另一个账户的密码）。那个账户的 HKEY_CURRENT_USER 不是你的，游戏的设置不在那里。"
     L"请直接双击本程序，不要换账户。什么都没有改动。"},
    {Result::Usage, L"用法：vorlane-backup.exe [/backup | /restore | /full-restore | /?]\n"
                    L"  /backup        备份游戏的设置（已有的备份保持原样）\n"
                    L"  /restore       把备份里的值写回游戏\n"
                    L"  /full-restore  让游戏的设置变得和备份完全一样\n"
                    L"  /?             显示本说明\n"
                    L"不带参数：打开窗口。批处理里请用 start /wait 等它结束，再看 %errorlevel%：\n"
                    L"0 完成，1 失败（没有改动），2 参数不对，3 需要在窗口里决定，4 已经在运行，"
                    L"5 另一个账户，6 失败但已放回，7 放回也失败（看输出里的文件）。"},
};

// Where a failure happened, by step ({step}).
struct StepText {
    Step step;
    const wchar_t* text;
};
inline constexpr StepText kStepTexts[] = {
    {Step::None, L"处理"},
    {Step::ReadKey, L"读取游戏的设置"},
    {Step::ReadBackup, L"找备份文件"},
    {Step::WriteFile, L"写文件"},
    {Step::VerifyFile, L"核对写下的文件"},
    {Step::NameFile, L"给文件改名"},
    {Step::ChangeKey, L"修改游戏的设置"},
    {Step::FlushKey, L"把设置写入磁盘"},
    {Step::CompareKey, L"核对修改后的设置"},
    {Step::PutBackKey, L"放回设置"},
};
// {error}: the system's own text, then the number.
inline constexpr wchar_t kErrorNumber[] = L"（错误代码 {n}）";
inline constexpr wchar_t kMismatchText[] = L"修改后的设置和应有的不一样。";
inline constexpr wchar_t kNoProfileText[] = L"找不到用户文件夹（环境变量 USERPROFILE）。";
// Added where a decision is needed: the command line never makes one, the
// window asks.
inline constexpr wchar_t kDecideInWindow[] = L"请双击本程序，在窗口里决定怎么处理。";
inline constexpr wchar_t kSetAsideHint[] = L"点“备份”可以把它改个名字留着，再做一个新的备份。";
inline constexpr wchar_t kLeftNote[] = L"已经核对过的新文件留在 {file}。";
inline constexpr wchar_t kAsideNote[] = L"原来在那里的文件已改名留在 {aside}。";

} // namespace vorlane::backup
