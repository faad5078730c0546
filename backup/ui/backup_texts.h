#pragma once

// Every text the backup program says of an outcome, shown in the window and
// printed by the command line, in one place (the window's own labels and
// questions are in window_texts.h). Wide literals; {file}, {before}, {key},
// {step}, {error}, {reason} and {where} in a text are filled in where it is
// shown (outcome_text.cpp).

#include "backup/actions/outcome.h"
#include "backup/format/tree_limits.h"
#include "backup/history/snapshot.h"

namespace vorlane::backup {

inline constexpr wchar_t kBackupWindowTitle[] = L"Vorlane 备份与恢复";
inline constexpr wchar_t kDateFormat[] = L"{y}年{m}月{d}日 {hh}:{mm}";

// Outcomes, by result.
struct ResultText {
    Result result;
    const wchar_t* text;
};
inline constexpr ResultText kResultTexts[] = {
    {Result::BackupMade,
     L"备份完成：游戏现在的设置已经存进 {file}，并核对无误。现在可以导入预设了。"},
    {Result::EmptyBackupMade, L"这台电脑上还没有游戏的设置。已经写下一个空的备份 {file}，"
                              L"里面记着这一点。现在可以导入预设了。"},
    {Result::AlreadyBackedUp, L"游戏现在的设置和最新的备份 {file} 完全一样，不用再存一份。"
                              L"现在可以导入预设了。"},
    {Result::Restored, L"恢复完成：所选备份里的设置已经写回游戏，并核对无误。"
                       L"恢复之前的设置存在 {before}。"},
    {Result::FullyRestored, L"完全恢复完成：游戏的设置已经和所选的备份完全一样，并核对无误。"
                            L"恢复之前的设置存在 {before}。"},
    {Result::AlreadyThere, L"游戏的设置已经和所选的备份 {file} 一样，不用恢复。什么都没有改动。"},
    {Result::NothingToRestore,
     L"{file} 里没有设置（做备份时游戏还没有设置），没有什么可以写回。什么都没有改动。"},
    {Result::PutBack, L"已经放回：游戏的设置又和 {file} 一样了，并核对无误。"
                      L"放回之前的设置存在 {before}。"},
    {Result::RestoreFinished, L"上次的恢复已经做完：游戏的设置已经和 {file} 一样，并核对无误。"
                              L"做完之前的设置存在 {before}。"},
    {Result::CurrentKept, L"游戏的设置保持现在的样子，现在的设置存在 {before}。"
                          L"上次恢复之前的设置仍然存在 {file}。"},
    {Result::PendingDone, L"上次的恢复其实已经完成：游戏的设置和 {file} 一样。"
                          L"恢复之前的设置存在 {before}。"},
    {Result::PendingUntouched, L"上次的恢复还没有开始改动游戏的设置，设置和恢复之前一样"
                               L"（{before}）。什么都没有改动。"},
    {Result::JournalForeign, L"{file} 不是本程序写的恢复记录，已经把它去掉。本程序只在写好这个"
                             L"记录之后才会改动设置，所以游戏的设置没有因此被改动过。"},
    {Result::JournalOrphaned,
     L"上次恢复的记录 {file} 里提到的备份文件已经不在了，没法判断那次恢复做到了哪一步。"
     L"已经把记录去掉；游戏的设置保持现在的样子，没有改动。"},
    {Result::Cancelled, L"已取消，什么都没有改动。"},
    {Result::NoDefault, L"还没有一个存着你自己设置的备份（只有预设的，或者还没有备份）。"
                        L"什么都没有改动。"},
    {Result::NotABackup, L"{file} 不是游戏设置的备份：{reason}。什么都没有改动。"},
    {Result::Ambiguous, L"{file} 里只有 REGEDIT4 一行，而游戏现在有设置：它可能做于游戏"
                        L"第一次运行之前，也可能是一次失败的导出留下的。什么都没有改动。"},
    {Result::Unfinished, L"上次的恢复没有完成，恢复之前的设置存在 {file}。什么都没有改动。"},
    {Result::UnknownSnapshot, L"没有叫 {file} 的备份。什么都没有改动。"},
    {Result::Failed, L"没有成功：{step}时出错：{error}游戏的设置没有被改动。"},
    {Result::Refused, L"没有成功：游戏的设置里有备份文件存不下的东西（{reason}：{where}）。"
                      L"什么都没有写，游戏的设置也没有被改动。"},
    {Result::KeyChanged, L"没有成功：在准备恢复的时候，游戏的设置被别的程序改过了，可能游戏"
                         L"正在运行。请先关闭游戏，再试一次。游戏的设置没有被改动，"
                         L"现在的设置存在 {before}。"},
    {Result::FailedAndPutBack,
     L"没有成功：{step}时出错：{error}游戏的设置已经放回到恢复之前的样子，"
     L"并核对无误。恢复之前的设置存在 {before}。"},
    {Result::PutBackFailed, L"没有成功：{step}时出错：{error}把设置放回去也没有成功。"
                            L"恢复之前的设置完整地存在 {before}，请不要删除它。再次打开本程序时，"
                            L"它会提出把这些设置放回去。"},
    {Result::Busy, L"备份与恢复程序已经在运行。请先用完或关闭那一个。"},
    {Result::OtherAccount,
     L"本程序现在是以另一个账户的身份运行的（比如在“以其他用户身份运行”或管理员提示里输入了"
     L"另一个账户的密码，或者作为服务、以 SYSTEM 身份运行的计划任务）。那个账户的 "
     L"HKEY_CURRENT_USER 不是你的，游戏的设置不在那里。请直接双击本程序，不要换账户。"
     L"什么都没有改动。"},
    {Result::Usage,
     L"用法：vorlane-backup.exe [/backup | /restore [名字] | /full-restore [名字] | /list | /?]\n"
     L"  /backup               备份游戏现在的设置；新备份的名字单独印在最后一行\n"
     L"  /restore [名字]       把备份里的值写回游戏\n"
     L"  /full-restore [名字]  让游戏的设置变得和备份完全一样\n"
     L"  /list                 每个备份印一行：名字、时间、为什么做的、里面是什么\n"
     L"  /?                    显示本说明\n"
     L"不写名字：用最新的一个用“备份”做的、存着你自己设置的备份（/list 里标着 default 的那个）。"
     L"名字照 /list 印的写，不加引号。\n"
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
    {Step::WriteJournal, L"写恢复记录"},
    {Step::ChangeKey, L"修改游戏的设置"},
    {Step::FlushKey, L"把设置写入磁盘"},
    {Step::CompareKey, L"核对修改后的设置"},
    {Step::PutBackKey, L"放回设置"},
};

// Why a key or a file cannot be a backup ({reason}).
struct RefusalText {
    Refusal refusal;
    const wchar_t* text;
};
inline constexpr RefusalText kRefusalTexts[] = {
    {Refusal::None, L"不是游戏设置的注册表脚本（别的键的导出、空文件或者别的文件）"},
    {Refusal::TooLarge, L"太大了（超过 16 MB）"},
    {Refusal::TooManyKeys, L"子键太多"},
    {Refusal::TooManyValues, L"值太多"},
    {Refusal::NameWithNul, L"有名字里带着空字符的键或值"},
    {Refusal::NamesCollide, L"有两个名字相同的键或值"},
    {Refusal::KeyNameTooLong, L"有超过 255 个字符的键名"},
    {Refusal::ValueNameTooLong, L"有超过 16383 个字符的值名"},
    {Refusal::TooDeep, L"键的层数超过 512"},
    {Refusal::KeyNameWithLineBreak, L"有带换行的键名"},
    {Refusal::EmptyKeyName, L"有空的键名"},
};
inline constexpr wchar_t kFolderReason[] = L"它是一个文件夹";
inline constexpr wchar_t kLockedReason[] = L"它正被别的程序占用，读不出来";
inline constexpr wchar_t kUnreadableReason[] = L"读不出来：{error}";

// {error}: the system's own text, then the number.
inline constexpr wchar_t kErrorNumber[] = L"（错误代码 {n}）";
inline constexpr wchar_t kMismatchText[] = L"修改后的设置和应有的不一样。";
inline constexpr wchar_t kNoProfileText[] = L"找不到用户文件夹（环境变量 USERPROFILE）。";
// Added to an outcome where it applies.
inline constexpr wchar_t kWhereNote[] = L"（出错的键：{where}）";
inline constexpr wchar_t kJournalLeftNote[] =
    L"恢复记录 {journal} 暂时删不掉（可能正被杀毒软件检查）；下次打开本程序时会认出恢复已经"
    L"完成，并把它去掉。";
// Added where a decision is needed: the command line never makes one, the
// window asks.
inline constexpr wchar_t kDecideInWindow[] = L"请双击本程序，在窗口里决定怎么处理。";
inline constexpr wchar_t kNameOnCommandLine[] =
    L"也可以先用 /list 列出全部备份，再把其中一个的名字写在开关后面。";

// /list: one ASCII line per snapshot, oldest first, read by `for /f` in any
// code page: NAME DATE TIME ORIGIN HOLDS, and "default" after the one a
// restore takes when no name is given.
struct OriginWord {
    Origin origin;
    const wchar_t* word;
};
inline constexpr OriginWord kOriginWords[] = {
    {Origin::Backup, L"backup"},
    {Origin::BeforeRestore, L"before-restore"},
    {Origin::BeforePutBack, L"before-put-back"},
    {Origin::EarlierBackup, L"earlier-backup"},
    {Origin::EarlierBeforeRestore, L"earlier-before-restore"},
    {Origin::EarlierUnfinished, L"earlier-unfinished"},
};
struct HoldsWord {
    Holds holds;
    const wchar_t* word;
};
inline constexpr HoldsWord kHoldsWords[] = {
    {Holds::PlayersOwn, L"own"},         {Holds::Preset, L"preset"},
    {Holds::NoSettings, L"no-settings"}, {Holds::Ambiguous, L"ambiguous"},
    {Holds::NotBackup, L"not-a-backup"},
};
inline constexpr wchar_t kDefaultWord[] = L"default";
inline constexpr wchar_t kUnknownTime[] = L"---------- --:--:--";

} // namespace vorlane::backup
