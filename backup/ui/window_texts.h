#pragma once

// Every text the window shows of its own: its lines and buttons, the lines of
// its list, its questions and the dialog for a restore left unfinished. What
// an action came to is told by outcome_text.h. {name} in a text is filled in
// where it is shown (history_lines.cpp).

#include "backup/history/snapshot.h"

namespace vorlane::backup {

inline constexpr wchar_t kWindowTitle[] = L"Vorlane 备份与恢复";
inline constexpr wchar_t kWindowPurpose[] = L"游戏设置的每一份备份都留在这里，随时可以选一份恢复。";
inline constexpr wchar_t kWindowKeyLabel[] = L"游戏的设置：";
inline constexpr wchar_t kWindowFolderLabel[] = L"备份放在：";
inline constexpr wchar_t kListLabel[] = L"存下的设置，最新的在最上面：";
inline constexpr wchar_t kListEmptyLabel[] = L"还没有备份。点“备份”，存下游戏现在的设置。";
inline constexpr wchar_t kBackUpLabel[] = L"备份";
inline constexpr wchar_t kRestoreLabel[] = L"恢复";
inline constexpr wchar_t kFullRestoreLabel[] = L"完全恢复";
inline constexpr wchar_t kWindowNote[] =
    L"恢复：写回选中那一份里的值，别的值不动。完全恢复：变得和选中那一份完全一样。"
    L"动手之前，现在的设置都会先存成新的一份，随时可以换回来。";

// A line of the list: when, why, and what the snapshot holds.
inline constexpr wchar_t kLineSeparator[] = L"　";
inline constexpr wchar_t kDateUnknown[] = L"日期不明";

struct OriginText {
    Origin origin;
    const wchar_t* text;
};
inline constexpr OriginText kOriginTexts[] = {
    {Origin::Backup, L"备份"},
    {Origin::BeforeRestore, L"恢复之前"},
    {Origin::BeforePutBack, L"放回之前"},
    {Origin::EarlierBackup, L"旧版本的备份"},
    {Origin::EarlierBeforeRestore, L"旧版本恢复之前"},
    {Origin::EarlierUnfinished, L"旧版本没有完成的恢复"},
};

inline constexpr wchar_t kHoldsOwn[] = L"你自己的设置";
inline constexpr wchar_t kHoldsPreset[] = L"预设的按键（opt）";
inline constexpr wchar_t kHoldsNothing[] = L"没有设置";
inline constexpr wchar_t kHoldsAmbiguous[] = L"只有 REGEDIT4 一行";
inline constexpr wchar_t kNotBackupTooLarge[] = L"不是备份：太大";
inline constexpr wchar_t kNotBackupLocked[] = L"不是备份：被占用";
inline constexpr wchar_t kNotBackupFolder[] = L"不是备份：是文件夹";
inline constexpr wchar_t kNotBackupUnreadable[] = L"不是备份：读不出";
inline constexpr wchar_t kNotBackupRefused[] = L"不是备份：不合规则";
inline constexpr wchar_t kNotBackupForeign[] = L"不是备份：别的注册表键";
// The registry editor adds a NUL to some strings and misreads some names: a
// double-click on the file would not bring back exactly what it holds.
inline constexpr wchar_t kRegeditInexact[] = L"（双击导入会有出入）";

// Questions: Yes or No, No by default. {key}: the game's key.
inline constexpr wchar_t kQuestionRestore[] =
    L"把选中的这一份写回游戏的设置吗？游戏里别的值保持不动。";
inline constexpr wchar_t kQuestionFullRestore[] = L"让游戏的设置变得和选中的这一份完全一样吗？";
inline constexpr wchar_t kQuestionFullRestoreEmpty[] =
    L"选中的这一份存下时，游戏还没有设置。完全恢复会删除游戏现在的全部设置，"
    L"回到游戏第一次运行之前的样子。继续吗？";
inline constexpr wchar_t kQuestionAmbiguousEmpty[] =
    L"选中的这一份是旧版本留下的，里面只有 REGEDIT4 一行。它可能存于游戏第一次运行之前"
    L"（那时游戏没有设置），也可能是一次失败的导出留下的，你原来的设置并不在里面。"
    L"只有确定是前一种时才继续：游戏现在的全部设置都会被删除。继续吗？";
inline constexpr wchar_t kQuestionTarget[] = L"选中的：{snapshot}";
// What the change does, counted: the parts joined by kChangeJoin.
inline constexpr wchar_t kChangeStart[] = L"这次会";
inline constexpr wchar_t kChangeJoin[] = L"，";
inline constexpr wchar_t kChangeEnd[] = L"。";
inline constexpr wchar_t kChangeValuesSet[] = L"写入 {n} 个值";
inline constexpr wchar_t kChangeValuesRemoved[] = L"删除 {n} 个值";
inline constexpr wchar_t kChangeKeysCreated[] = L"新建 {n} 个子项";
inline constexpr wchar_t kChangeKeysRemoved[] = L"删除 {n} 个子项";
inline constexpr wchar_t kChangeKeyRemoved[] = L"这次会删除 {key} 和它下面的全部设置。";
inline constexpr wchar_t kChangeNothing[] = L"这次不用改动任何值。";
inline constexpr wchar_t kOptChanges[] = L"按键设置（opt）会改变。";
inline constexpr wchar_t kOptStays[] = L"按键设置（opt）不变。";
inline constexpr wchar_t kQuestionEnd[] =
    L"请先关闭游戏。动手之前，游戏现在的设置会先存成新的一份，放在列表的最上面，"
    L"想换回来时选它就行。";

// A restore left unfinished: its own dialog. {before} and {target} name the
// snapshots.
inline constexpr wchar_t kPendingUndecided[] =
    L"上次的恢复没有完成：游戏的设置现在既不是恢复之前的样子，也不是要恢复成的样子"
    L"（可能是中途断电，或者程序被关掉了）。\n\n恢复之前：{before}\n要恢复成：{target}";
inline constexpr wchar_t kPendingEarlier[] =
    L"旧版本的一次恢复没有完成。恢复之前的设置存在：\n{before}";
inline constexpr wchar_t kPendingEnd[] =
    L"请先关闭游戏，再选择怎么处理。不论选哪一个，游戏现在的设置都会先存成新的一份。";
inline constexpr wchar_t kSnapshotNamed[] = L"{snapshot}（{name}）";
inline constexpr wchar_t kPendingPutBack[] = L"放回恢复之前的设置";
inline constexpr wchar_t kPendingFinish[] = L"完成这次恢复";
inline constexpr wchar_t kPendingKeep[] = L"保留现在的设置";
inline constexpr wchar_t kPendingLater[] = L"以后再说";

} // namespace vorlane::backup
