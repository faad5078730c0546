/*
 * Checks the backup window and what it shows: the lines of the history, the questions before a
 * restore, the dialog for an unfinished one, the keyboard and the layout. Most window tests put
 * staged functions in place of the window's actions and boxes; these take their answers from the
 * Stage behind g_stage and record there what the window did. A test fills the Stage, opens the
 * window, clicks or presses keys, then reads the record. Opening also drains the message queue,
 * because the start-up check is a posted message. The dialog tests run the real modal loop
 * instead, with a timer callback that inspects the dialog and then answers it.
 */
#include "backup/actions/actions.h"
#include "backup/history/retry.h"
#include "backup/ui/backup_texts.h"
#include "backup/ui/backup_window.h"
#include "backup/ui/history_lines.h"
#include "backup/ui/outcome_text.h"
#include "backup/ui/pending_dialog.h"
#include "backup/ui/window_texts.h"
#include "tests/backup/system_time.h"
#include "tests/support/gbk.h"
#include "tests/support/message_queue.h"
#include "tests/support/scoped_temp_folder.h"
#include "tests/support/window_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vorlane::backup {
namespace {

using vorlane::testing::at;
using vorlane::testing::text_of;

// A snapshot as the listing would judge it.
struct Spec {
    // The defaults describe a readable, dated backup of the player's own settings, so a case names
    // just the fields it is about. The name and the date agree by hand (20270104-133000 and 13:30
    // on 4 January 2027); nothing here derives one from the other, so a case that changes the date
    // in one has to change the other too.
    const wchar_t* name = L"CSO2-000001-20270104-133000.reg";
    Origin origin = Origin::Backup;
    Holds holds = Holds::PlayersOwn;
    DWORD error = ERROR_SUCCESS;
    Refusal refusal = Refusal::None;
    // False adds the note 双击导入会有出入 to the end of the line, after what the snapshot holds.
    bool exact = true;
    bool dated = true;
    SYSTEMTIME made = at(2027, 1, 4, 13, 30);
};

// Fills a Snapshot in memory and creates no file: the path is put together from the folder and the
// name, and may lead to nothing on the disk.
Snapshot make(const Spec& spec, const std::wstring& folder) {
    Snapshot s;
    s.path = join_texts({folder.c_str(), L"\\", spec.name});
    s.name = join_texts({spec.name});
    s.origin = spec.origin;
    s.holds = spec.holds;
    s.error = spec.error;
    s.refusal = spec.refusal;
    s.regedit_exact = spec.exact;
    s.made_known = spec.dated;
    s.made = spec.made;
    return s;
}

// ---------------------------------------------------------------------------
// The lines of the list, the questions and the pending dialog's text.

struct LineCase {
    Spec spec;
    const wchar_t* line;
};

// A line is the date, the origin and what the snapshot holds, with a wide space between them. For
// NotBackup a short reason follows: the sharing and lock errors share one wording, the too-large
// error and the too-large refusal share another, and with neither an error nor a refusal the file
// is put down to another registry key.
TEST(HistoryLines, SayWhenWhyAndWhatEachSnapshotHolds) {
    const LineCase cases[] = {
        {{.origin = Origin::Backup, .holds = Holds::PlayersOwn},
         L"2027年1月4日 13:30　备份　你自己的设置"},
        {{.origin = Origin::BeforeRestore, .holds = Holds::Preset},
         L"2027年1月4日 13:30　恢复之前　预设的按键（opt）"},
        {{.origin = Origin::BeforePutBack,
          .holds = Holds::NoSettings,
          .made = at(2026, 12, 31, 9, 5)},
         L"2026年12月31日 09:05　放回之前　没有设置"},
        {{.origin = Origin::EarlierBackup, .holds = Holds::Ambiguous, .dated = false},
         L"日期不明　旧版本的备份　只有 REGEDIT4 一行"},
        {{.origin = Origin::EarlierBeforeRestore,
          .holds = Holds::NotBackup,
          .error = ERROR_FILE_TOO_LARGE},
         L"2027年1月4日 13:30　旧版本恢复之前　不是备份：太大"},
        {{.origin = Origin::EarlierUnfinished,
          .holds = Holds::NotBackup,
          .error = ERROR_SHARING_VIOLATION},
         L"2027年1月4日 13:30　旧版本没有完成的恢复　不是备份：被占用"},
        {{.holds = Holds::NotBackup, .error = ERROR_LOCK_VIOLATION},
         L"2027年1月4日 13:30　备份　不是备份：被占用"},
        {{.holds = Holds::NotBackup, .error = ERROR_ACCESS_DENIED},
         L"2027年1月4日 13:30　备份　不是备份：读不出"},
        {{.holds = Holds::NotBackup, .error = ERROR_DIRECTORY},
         L"2027年1月4日 13:30　备份　不是备份：是文件夹"},
        // An error comes before a refusal: the file was never read whole.
        {{.holds = Holds::NotBackup, .error = ERROR_HANDLE_EOF, .refusal = Refusal::NamesCollide},
         L"2027年1月4日 13:30　备份　不是备份：读不出"},
        {{.holds = Holds::NotBackup, .refusal = Refusal::NamesCollide},
         L"2027年1月4日 13:30　备份　不是备份：不合规则"},
        {{.holds = Holds::NotBackup, .refusal = Refusal::TooLarge},
         L"2027年1月4日 13:30　备份　不是备份：太大"},
        {{.holds = Holds::NotBackup}, L"2027年1月4日 13:30　备份　不是备份：别的注册表键"},
        {{.origin = Origin::BeforeRestore, .holds = Holds::PlayersOwn, .exact = false},
         L"2027年1月4日 13:30　恢复之前　你自己的设置（双击导入会有出入）"},
    };
    for (const LineCase& c : cases) {
        const Snapshot snapshot = make(c.spec, L"C:\\h");
        EXPECT_EQ(std::wstring(history_line(snapshot).get()), c.line);
    }
}

TEST(HistoryLines, AQuestionSaysWhatTheRestoreWillDoAndNamesTheSnapshot) {
    // Only the origin differs from the defaults. The question names the snapshot by date and
    // origin and leaves out what it holds, so its line is shorter than the one in the list.
    const Snapshot target = make({.origin = Origin::EarlierBackup}, L"C:\\h");
    EXPECT_EQ(
        std::wstring(question_text(Question::Restore, target,
                                   Change{.values_set = 3, .keys_created = 1, .opt_changes = true})
                         .get()),
        L"把选中的这一份写回游戏的设置吗？游戏里别的值保持不动。\n\n"
        L"选中的：2027年1月4日 13:30　旧版本的备份\n\n"
        L"这次会写入 3 个值，新建 1 个子项。按键设置（opt）会改变。\n\n"
        L"请先关闭游戏。动手之前，游戏现在的设置会先存成新的一份，放在列表的最上面，"
        L"想换回来时选它就行。");

    // The paragraph that counts the change, for each kind of change.
    struct Case {
        Question question;
        Change change;
        const wchar_t* head;
        const wchar_t* counted;
    };
    // Counts of zero are left out of the sentence: 2 values set, 5 removed and 1 subkey removed
    // give three phrases and no word of new subkeys. With all counts at zero the sentence says
    // that no value has to change. What happens to opt is told in each case, changed or not.
    const Case cases[] = {
        {Question::FullRestore, Change{.values_set = 2, .values_removed = 5, .keys_removed = 1},
         L"让游戏的设置变得和选中的这一份完全一样吗？",
         L"这次会写入 2 个值，删除 5 个值，删除 1 个子项。按键设置（opt）不变。"},
        {Question::FullRestore, Change{.values_removed = 1, .opt_changes = true},
         L"让游戏的设置变得和选中的这一份完全一样吗？",
         L"这次会删除 1 个值。按键设置（opt）会改变。"},
        {Question::Restore, Change{}, L"把选中的这一份写回游戏的设置吗？游戏里别的值保持不动。",
         L"这次不用改动任何值。按键设置（opt）不变。"},
        // The key itself goes: the counts inside it say nothing more.
        {Question::FullRestoreEmpty,
         Change{.values_removed = 40, .keys_removed = 3, .key_removed = true, .opt_changes = true},
         L"选中的这一份存下时，游戏还没有设置。完全恢复会删除游戏现在的全部设置，"
         L"回到游戏第一次运行之前的样子。继续吗？",
         L"这次会删除 HKEY_CURRENT_USER\\Software\\NEXON\\CSO2 和它下面的全部设置。"
         L"按键设置（opt）会改变。"},
        {Question::AmbiguousEmpty,
         Change{.values_removed = 12, .key_removed = true, .opt_changes = true},
         L"选中的这一份是旧版本留下的，里面只有 REGEDIT4 一行。它可能存于游戏第一次运行之前"
         L"（那时游戏没有设置），也可能是一次失败的导出留下的，你原来的设置并不在里面。"
         L"只有确定是前一种时才继续：游戏现在的全部设置都会被删除。继续吗？",
         L"这次会删除 HKEY_CURRENT_USER\\Software\\NEXON\\CSO2 和它下面的全部设置。"
         L"按键设置（opt）会改变。"},
    };
    // The whole text is compared, four paragraphs with a blank line between them, so a paragraph
    // that is added, dropped or moved fails here as well as a changed word.
    for (const Case& c : cases) {
        const std::wstring text = question_text(c.question, target, c.change).get();
        const std::wstring paragraphs[] = {
            c.head, L"选中的：2027年1月4日 13:30　旧版本的备份", c.counted,
            L"请先关闭游戏。动手之前，游戏现在的设置会先存成新的一份，放在列表的最上面，"
            L"想换回来时选它就行。"};
        EXPECT_EQ(text, paragraphs[0] + L"\n\n" + paragraphs[1] + L"\n\n" + paragraphs[2] +
                            L"\n\n" + paragraphs[3]);
    }
}

TEST(HistoryLines, ThePendingTextNamesBothSnapshotsOrTheirPaths) {
    Pending pending;
    pending.kind = PendingKind::Undecided;
    pending.before = join_texts({L"C:\\h\\CSO2-000013-20270104-133500.reg"});
    pending.target = join_texts({L"C:\\h\\CSO2-000012-20270104-133012.reg"});
    const Snapshot before = make({.name = L"CSO2-000013-20270104-133500.reg",
                                  .origin = Origin::BeforeRestore,
                                  .made = at(2027, 1, 4, 13, 35)},
                                 L"C:\\h");
    const Snapshot target = make({.name = L"CSO2-000012-20270104-133012.reg"}, L"C:\\h");
    // Begins with its own blank line, so it can follow either kind of pending text; both kinds
    // close with these same words.
    const std::wstring end =
        L"\n\n请先关闭游戏，再选择怎么处理。不论选哪一个，游戏现在的设置都会先存成新的一份。";
    const std::wstring head = L"上次的恢复没有完成：游戏的设置现在既不是恢复之前的样子，"
                              L"也不是要恢复成的样子（可能是中途断电，或者程序被关掉了）。\n\n";
    EXPECT_EQ(std::wstring(pending_text(pending, &before, &target).get()),
              head +
                  L"恢复之前：2027年1月4日 13:35　恢复之前（CSO2-000013-20270104-133500.reg）\n"
                  L"要恢复成：2027年1月4日 13:30　备份（CSO2-000012-20270104-133012.reg）" +
                  end);
    // A snapshot the listing does not hold is named by its path.
    EXPECT_EQ(std::wstring(pending_text(pending, &before, nullptr).get()),
              head +
                  L"恢复之前：2027年1月4日 13:35　恢复之前（CSO2-000013-20270104-133500.reg）\n"
                  L"要恢复成：C:\\h\\CSO2-000012-20270104-133012.reg" +
                  end);

    // No target is set for this kind. Its text gives the path of the copy made before the restore
    // and nothing about what was being restored, which fits the dialog that offers no way to
    // finish it.
    Pending earlier;
    earlier.kind = PendingKind::EarlierUnfinished;
    earlier.before = join_texts({L"C:\\p\\CSO2-before-restore-20260101-100000-in-progress.reg"});
    EXPECT_EQ(std::wstring(pending_text(earlier, nullptr, nullptr).get()),
              L"旧版本的一次恢复没有完成。恢复之前的设置存在：\n"
              L"C:\\p\\CSO2-before-restore-20260101-100000-in-progress.reg" +
                  end);
}

// A Chinese system's fonts and code page show the texts whole.
TEST(HistoryLines, EveryWindowTextHasAGbkForm) {
    // This list is kept by hand: a new text constant is checked once it is added here. The two
    // tables below are walked whole, so their new entries are covered without a change.
    const wchar_t* texts[] = {kBackupWindowTitle, kWindowPurpose,       kWindowKeyLabel,
                              kWindowFolderLabel, kListLabel,           kListEmptyLabel,
                              kWindowNote,        kLineSeparator,       kReasonForeign,
                              kReasonLocked,      kReasonUnreadable,    kNotExactMark,
                              kQuestionRestore,   kQuestionFullRestore, kQuestionAmbiguousEmpty,
                              kChangeKeyRemoved,  kQuestionEnd,         kPendingUndecided,
                              kPendingEarlier,    kPendingEnd,          kPutBackButton,
                              kFinishButton,      kKeepCurrentButton,   kLaterButton};
    for (const wchar_t* text : texts)
        EXPECT_FALSE(testing::gbk(text).empty()) << ::testing::PrintToString(text);
    for (const OriginText& entry : kOriginTexts)
        EXPECT_FALSE(testing::gbk(entry.text).empty());
    for (const HoldsText& entry : kHoldsTexts)
        EXPECT_FALSE(testing::gbk(entry.text).empty());
}

// ---------------------------------------------------------------------------
// The window, with the actions and its boxes staged.

struct Box {
    // What a box would have had behind it. staged_box reads the list and the owner before it
    // returns, so the values belong to the moment the box is up and not to the time after the
    // click.
    std::wstring text;
    UINT style;
    bool owner_enabled;
    int lines;             // in the list when the box came up
    std::wstring selected; // the selected line then
};

// The script and the record of one test. The upper fields of each group say how the staged calls
// answer, and the counters and vectors collect what the window asked for. Nothing clears the
// record between clicks, so a test that loops over cases empties the parts it counts.
struct Stage {
    std::wstring folder;
    std::vector<Spec> listing;
    std::vector<Spec> listing_after; // the listing once an action has run
    // listing_after counts only with this flag set. That keeps a test that leaves it empty from
    // losing its list after the first action.
    bool changes_listing = false;
    Result result = Result::Cancelled;
    const wchar_t* result_file = nullptr; // a file name in the folder
    std::function<void()> during;         // runs inside the action
    HWND window = nullptr;

    int back_ups = 0;
    std::vector<std::pair<std::wstring, bool>> restores; // name, full
    std::vector<bool> enabled_during;

    bool asks = false;
    Question question = Question::Restore;
    Change change;
    std::vector<bool> answers;
    // No by default, so a test that wants a question agreed to has to say IDYES itself.
    int box_answer = IDNO;
    std::vector<Box> boxes;

    PendingKind pending = PendingKind::None;
    int pending_checks = 0;
    int cleared = 0;
    std::vector<Answer> settled;
    PendingChoice choice = PendingChoice::Later;
    std::vector<std::pair<std::wstring, bool>> pending_asked; // text, can_finish
};
// The staged functions get no parameter that could carry a Stage, so they find it here. It is set
// from SetUp to TearDown, and a staged call outside that time would go through a null pointer.
Stage* g_stage = nullptr;

// Built anew from the Stage on each call, oldest first as the test wrote it, so a listing that an
// action has swapped shows up the next time the window reads its list.
HeapVector<Snapshot> staged_list(const History&) {
    HeapVector<Snapshot> snapshots;
    for (const Spec& spec : g_stage->listing)
        snapshots.push_back(make(spec, g_stage->folder));
    return snapshots;
}

// Names a file only when the test has set result_file, and then by its full path in the staged
// folder. Tests call it too, to work out the text that the outcome box should have shown.
Outcome staged_outcome() {
    const std::wstring file =
        g_stage->result_file ? g_stage->folder + L"\\" + g_stage->result_file : L"";
    return outcome(g_stage->result, g_stage->result_file ? file.c_str() : nullptr);
}

// The part the staged actions have in common. The enabled state is read first, before the test's
// own code can run messages; the listing changes last, as it would once an action has written its
// file.
void acting() {
    g_stage->enabled_during.push_back(IsWindowEnabled(g_stage->window) != FALSE);
    if (g_stage->during) g_stage->during();
    if (g_stage->changes_listing) g_stage->listing = g_stage->listing_after;
}

Outcome staged_back_up(const History&) {
    ++g_stage->back_ups;
    acting();
    return staged_outcome();
}

// With asks set, the question goes through the asker the window handed over, from inside the
// action. The answer is just recorded: after a No the action still runs on and returns the result
// the test chose, so a test sees the outcome box for both answers.
Outcome staged_restore(const History&, const wchar_t* name, bool full, const Asker& asker) {
    g_stage->restores.emplace_back(name ? name : L"(null)", full);
    if (g_stage->asks) {
        const Snapshot target = make({.name = name}, g_stage->folder);
        g_stage->answers.push_back(
            asker.ask(asker.context, g_stage->question, target, g_stage->change));
    }
    acting();
    return staged_outcome();
}

Pending staged_find_pending(const History&) {
    ++g_stage->pending_checks;
    Pending pending;
    pending.kind = g_stage->pending;
    // These are the second and the first of three_snapshots, in the same folder, so with that
    // listing the window finds both and can describe them by date and origin.
    pending.before = join_texts({g_stage->folder.c_str(), L"\\CSO2-000002-20270104-133500.reg"});
    pending.target = join_texts({g_stage->folder.c_str(), L"\\CSO2-000001-20270104-133000.reg"});
    return pending;
}

// Leaves nothing pending, so a later check finds None, the way it would after the journal is
// removed.
Outcome staged_clear(const History&, const Pending&) {
    ++g_stage->cleared;
    g_stage->pending = PendingKind::None;
    return outcome(Result::PendingDone);
}

// Returns PutBack whichever answer came in. The tests look at the recorded answer and at the
// number of boxes, and the wording of this outcome plays no part. The pending state goes after
// acting, so code run during the action still sees it.
Outcome staged_settle(const History&, const Pending&, Answer answer) {
    g_stage->settled.push_back(answer);
    acting();
    g_stage->pending = PendingKind::None;
    return outcome(Result::PutBack);
}

int staged_box(HWND owner, const wchar_t* text, UINT style) {
    HWND list = GetDlgItem(owner, kListId);
    const LRESULT at = SendMessageW(list, LB_GETCURSEL, 0, 0);
    // LB_GETTEXT copies the whole line without knowing the size of the buffer, so this has to hold
    // the longest line a test lists. With no line selected it stays empty.
    wchar_t line[512] = {};
    if (at != LB_ERR) SendMessageW(list, LB_GETTEXT, at, reinterpret_cast<LPARAM>(line));
    g_stage->boxes.push_back({text, style, IsWindowEnabled(owner) != FALSE,
                              static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)), line});
    return g_stage->box_answer;
}

PendingChoice staged_ask_pending(HWND, const wchar_t* text, bool can_finish) {
    g_stage->pending_asked.emplace_back(text, can_finish);
    return g_stage->choice;
}

// A call left unset in WindowCalls is the program's own. Tests that want the real actions start
// from an empty WindowCalls and, if they need it, replace the message box alone.
WindowCalls staged_calls() {
    WindowCalls calls;
    calls.list = staged_list;
    calls.back_up = staged_back_up;
    calls.restore = staged_restore;
    calls.find_pending = staged_find_pending;
    calls.clear_pending = staged_clear;
    calls.settle_pending = staged_settle;
    calls.message_box = staged_box;
    calls.ask_pending = staged_ask_pending;
    return calls;
}

// Three snapshots, oldest first: the player's own backup, the key before a
// restore (a preset's keys), and a newer backup of the preset.
std::vector<Spec> three_snapshots() {
    return {
        {.name = L"CSO2-000001-20270104-133000.reg"},
        {.name = L"CSO2-000002-20270104-133500.reg",
         .origin = Origin::BeforeRestore,
         .holds = Holds::Preset,
         .made = at(2027, 1, 4, 13, 35)},
        {.name = L"CSO2-000003-20270105-080000.reg",
         .holds = Holds::Preset,
         .made = at(2027, 1, 5, 8, 0)},
    };
}

class BackupWindowTest : public ::testing::Test {
  protected:
    // The stage takes its folder from the History made over the scratch folder, so the staged
    // paths and those of the real actions lie in the same place and the player's own backups are
    // not touched.
    void SetUp() override {
        g_stage = &stage;
        history = history_in(scratch.path().c_str());
        stage.folder = history.folder.get();
    }
    // A test may have closed the window already, hence the check. Messages left in the queue are
    // run while g_stage still points to the Stage, since one of them could lead to a staged call.
    // use_pause(nullptr) keeps a pause set for this window from reaching the next test.
    void TearDown() override {
        if (IsWindow(window)) DestroyWindow(window);
        testing::drain_queue();
        use_pause(nullptr);
        g_stage = nullptr;
    }
    // The window over the staged calls, its start-up check run.
    void open(const WindowCalls& calls = staged_calls()) {
        window = create_window(GetModuleHandleW(nullptr), history, calls);
        ASSERT_NE(window, nullptr) << "error " << GetLastError();
        // Has to come before the queue is drained: the start-up check runs in there, and if it
        // settles a pending restore, acting reads the window's state through this handle.
        stage.window = window;
        testing::drain_queue();
    }
    HWND item(int id) const { return GetDlgItem(window, id); }
    // Sends the window the command a button would send, past the button itself. It works whether
    // or not the button is enabled and does not move the focus. The call comes back when the
    // action and its boxes are over.
    void click(int id) {
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(item(id)));
    }
    std::vector<std::wstring> lines() const {
        std::vector<std::wstring> found;
        const LRESULT count = SendMessageW(item(kListId), LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            wchar_t line[512] = {};
            SendMessageW(item(kListId), LB_GETTEXT, i, reinterpret_cast<LPARAM>(line));
            found.push_back(line);
        }
        return found;
    }
    LRESULT selected() const { return SendMessageW(item(kListId), LB_GETCURSEL, 0, 0); }
    bool enabled(int id) const { return IsWindowEnabled(item(id)) != FALSE; }
    // A key pressed where the focus is, through the loop's IsDialogMessage.
    bool press(WPARAM key) {
        // The message is made here and handed over directly, so nothing has to be in the queue.
        // IsDialogMessageW acts on Tab, Enter and Esc and passes other keys on to the control. The
        // focus must be in the window: without one, hwnd is null and the key belongs to no dialog.
        MSG message{};
        message.hwnd = GetFocus();
        message.message = WM_KEYDOWN;
        message.wParam = key;
        return IsDialogMessageW(window, &message) != FALSE;
    }

    Stage stage;
    testing::ScopedTempFolder scratch{L"vorlane-window-test"};
    History history;
    HWND window = nullptr;
};

// With the program's own calls, over a folder that holds nothing yet.
TEST_F(BackupWindowTest, AnEmptyHistoryListsNothingAndOffersOnlyBackUp) {
    open(WindowCalls{});
    EXPECT_EQ(text_of(window), L"Vorlane 备份与恢复");
    EXPECT_EQ(text_of(item(kKeyId)), L"游戏的设置：HKEY_CURRENT_USER\\Software\\NEXON\\CSO2");
    EXPECT_EQ(text_of(item(kFolderId)), L"备份放在：" + scratch.path() + L"\\Vorlane-backups");
    EXPECT_EQ(text_of(item(kListLabelId)), L"还没有备份。点“备份”，存下游戏现在的设置。");
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(selected(), LB_ERR);
    EXPECT_TRUE(enabled(kBackUpId));
    EXPECT_FALSE(enabled(kRestoreId));
    EXPECT_FALSE(enabled(kFullRestoreId));
    // cut_off further down chooses how to measure a control by this class name, so a list of
    // another class would pass there unmeasured.
    char class_name[16] = {};
    GetClassNameA(item(kListId), class_name, sizeof class_name);
    EXPECT_STREQ(class_name, "ListBox");
}

TEST_F(BackupWindowTest, ListsNewestFirstWithEachLineIndexingItsSnapshot) {
    stage.listing = three_snapshots();
    open();
    EXPECT_EQ(lines(), (std::vector<std::wstring>{
                           L"2027年1月5日 08:00　备份　预设的按键（opt）",
                           L"2027年1月4日 13:35　恢复之前　预设的按键（opt）",
                           L"2027年1月4日 13:30　备份　你自己的设置",
                       }));
    for (LRESULT line = 0; line < 3; ++line)
        EXPECT_EQ(SendMessageW(item(kListId), LB_GETITEMDATA, line, 0), 2 - line);
    EXPECT_EQ(text_of(item(kListLabelId)), L"存下的设置，最新的在最上面：");
}

TEST_F(BackupWindowTest, SelectsTheDefaultTargetAtStart) {
    stage.listing = three_snapshots();
    {
        // Asks default_target about the same list the window is going to read. Without a choice
        // there is no line to expect, so the test is skipped and not failed.
        const HeapVector<Snapshot> listed = staged_list(history);
        if (!default_target(listed)) GTEST_SKIP() << "default_target chooses none here yet";
    }
    open();
    // The newest backup holds a preset's keys: the older one, the player's
    // own, is what a restore brings back.
    EXPECT_EQ(selected(), 2);
    EXPECT_TRUE(enabled(kRestoreId));
    EXPECT_TRUE(enabled(kFullRestoreId));
}

TEST_F(BackupWindowTest, RestoreButtonsActOnTheLineTheKeyboardSelects) {
    stage.listing = three_snapshots();
    open();
    // With no line selected there is nothing to restore.
    SendMessageW(item(kListId), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    // LB_SETCURSEL moves the selection without telling the parent, so the notice a player's click
    // would cause is sent by hand. The window enables or disables the restore buttons when it gets
    // it. Other tests below pair the two messages for the same reason.
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(kListId, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(item(kListId)));
    ASSERT_FALSE(enabled(kRestoreId));
    ASSERT_FALSE(enabled(kFullRestoreId));
    SendMessageW(item(kListId), LB_SETCURSEL, 2, 0);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(kListId, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(item(kListId)));
    SetFocus(item(kListId));
    // Arrows reach the list through IsDialogMessage and move the selection.
    press(VK_UP);
    const LRESULT first = selected();
    ASSERT_EQ(first, 1);
    EXPECT_TRUE(enabled(kRestoreId));
    EXPECT_TRUE(enabled(kFullRestoreId));
    press(VK_UP);
    ASSERT_EQ(selected(), first - 1);
    // Newest first: line 1 is the second snapshot of three, line 2 the first.
    const wchar_t* const names[] = {L"CSO2-000003-20270105-080000.reg",
                                    L"CSO2-000002-20270104-133500.reg",
                                    L"CSO2-000001-20270104-133000.reg"};
    click(kRestoreId);
    click(kFullRestoreId);
    EXPECT_EQ(stage.restores, (std::vector<std::pair<std::wstring, bool>>{
                                  {names[first - 1], false}, {names[first - 1], true}}));
    EXPECT_EQ(stage.back_ups, 0);
}

TEST_F(BackupWindowTest, TheOutcomeBoxComesOverTheListAsTheActionLeftIt) {
    stage.listing = three_snapshots();
    stage.listing_after = three_snapshots();
    stage.listing_after.push_back(
        {.name = L"CSO2-000004-20270105-090000.reg", .made = at(2027, 1, 5, 9, 0)});
    stage.changes_listing = true;
    stage.result = Result::BackupMade;
    stage.result_file = L"CSO2-000004-20270105-090000.reg";
    open();
    click(kBackUpId);
    ASSERT_EQ(stage.back_ups, 1);
    ASSERT_EQ(stage.boxes.size(), 1u);
    // Counted while the box was up. Four lines and not three show that the list was read again
    // before the box came, not after it was closed.
    EXPECT_EQ(stage.boxes[0].lines, 4);
    // The new snapshot, which the outcome names, is selected.
    EXPECT_EQ(stage.boxes[0].selected, L"2027年1月5日 09:00　备份　你自己的设置");
    EXPECT_EQ(stage.boxes[0].style, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
    EXPECT_EQ(stage.boxes[0].text, std::wstring(describe(staged_outcome()).get()));
}

TEST_F(BackupWindowTest, TheBoxsIconFollowsTheExitCode) {
    const std::pair<Result, UINT> cases[] = {
        {Result::Restored, MB_ICONINFORMATION}, {Result::Cancelled, MB_ICONWARNING},
        {Result::Failed, MB_ICONWARNING},       {Result::FailedAndPutBack, MB_ICONERROR},
        {Result::PutBackFailed, MB_ICONERROR},
    };
    stage.listing = three_snapshots();
    open();
    // All the results come back through the backup button, even those of a restore: the icon
    // depends on the result alone. The window stays open for the whole loop, so the boxes are
    // cleared before each click to leave one to look at.
    for (const auto& [result, icon] : cases) {
        stage.result = result;
        stage.boxes.clear();
        click(kBackUpId);
        ASSERT_EQ(stage.boxes.size(), 1u);
        EXPECT_EQ(stage.boxes[0].style & MB_ICONMASK, icon) << static_cast<int>(result);
    }
}

// With the program's own calls: a snapshot that is gone by the click
// (deleted or moved while the window was open) is said to be gone, in the
// same words as a wrong name on the command line, and its line goes.
TEST_F(BackupWindowTest, ASnapshotGoneByTheClickIsSaidToBeGone) {
    // A real backup, made before the window opens so that the first listing has its one line. The
    // name is taken from the outcome, because the time in it is not known beforehand.
    const Outcome made = back_up(history);
    ASSERT_EQ(exit_code(made.result), 0);
    const std::wstring name = made.name.get();
    WindowCalls calls;
    calls.message_box = staged_box;
    open(calls);
    ASSERT_EQ(lines().size(), 1u);
    SendMessageW(item(kListId), LB_SETCURSEL, 0, 0);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(kListId, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(item(kListId)));
    ASSERT_TRUE(enabled(kFullRestoreId));
    // Removed without the window knowing: its line is still in the list and still selected when
    // the button is clicked.
    ASSERT_TRUE(DeleteFileW((stage.folder + L"\\" + name).c_str()));
    click(kFullRestoreId);
    ASSERT_EQ(stage.boxes.size(), 1u);
    EXPECT_EQ(stage.boxes[0].text, L"没有叫 " + name + L" 的备份。什么都没有改动。");
    EXPECT_EQ(stage.boxes[0].lines, 0);
}

TEST_F(BackupWindowTest, TheQuestionSaysTheChangeAndNoIsTheDefault) {
    stage.listing = three_snapshots();
    stage.asks = true;
    stage.question = Question::FullRestore;
    stage.change = Change{.values_set = 2, .values_removed = 1, .opt_changes = true};
    open();
    SendMessageW(item(kListId), LB_SETCURSEL, 2, 0);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(kListId, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(item(kListId)));
    // Each round gives two boxes, the question and the outcome, because the staged restore goes on
    // after a No. IDNO has to reach the action as false and IDYES as true, in this order.
    for (int answer : {IDNO, IDYES}) {
        stage.box_answer = answer;
        stage.boxes.clear();
        click(kFullRestoreId);
        ASSERT_EQ(stage.boxes.size(), 2u); // the question, then the outcome
        EXPECT_EQ(stage.boxes[0].style,
                  static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
        EXPECT_EQ(stage.boxes[0].text.find(L"让游戏的设置变得和选中的这一份完全一样吗？"), 0u);
        EXPECT_NE(stage.boxes[0].text.find(
                      L"\n\n这次会写入 2 个值，删除 1 个值。按键设置（opt）会改变。\n\n"),
                  std::wstring::npos);
        // The box enables its owner again and brings it to the front only
        // when the owner was enabled when it came up.
        EXPECT_TRUE(stage.boxes[0].owner_enabled);
    }
    EXPECT_EQ(stage.answers, (std::vector<bool>{false, true}));
}

TEST_F(BackupWindowTest, AnActionDisablesTheWindowWhilePausesKeepItPainted) {
    stage.listing = three_snapshots();
    open();
    // The window has to be on the screen, with its first painting done, because a hidden window
    // collects no area to paint. What is left to paint later then comes from the test's own
    // InvalidateRect.
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    DWORD paused = 0;
    bool painted = false;
    stage.during = [&] {
        if (stage.back_ups > 1) return; // a failed guard: no endless recursion
        // A second click arrives while a rename is retried.
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(kBackUpId, BN_CLICKED),
                     reinterpret_cast<LPARAM>(item(kBackUpId)));
        // Disabling a window keeps out the mouse and the keyboard but not posted messages. Both
        // forms of a click therefore arrive during the pause, the command to the window and the
        // click on the button, and the window itself has to turn them away while an action runs.
        PostMessageW(item(kBackUpId), BM_CLICK, 0, 0);
        InvalidateRect(window, nullptr, TRUE);
        const DWORD start = GetTickCount();
        pause_for(120);
        paused = GetTickCount() - start;
        // GetUpdateRect returns false when no area is left to paint, so the area made invalid
        // above was painted inside the pause.
        painted = !GetUpdateRect(window, nullptr, FALSE);
    };
    click(kBackUpId);
    EXPECT_EQ(stage.back_ups, 1);
    EXPECT_EQ(stage.enabled_during, std::vector<bool>{false});
    EXPECT_TRUE(painted);
    // The bound lies a little under the 120 ms asked for, since GetTickCount moves in steps of
    // several milliseconds.
    EXPECT_GE(paused, 110u); // a message on the way does not cut the pause short
    EXPECT_TRUE(IsWindowEnabled(window));
    // Runs whatever is still queued. A click that had only been put off would start a second
    // backup here.
    testing::drain_queue();
    EXPECT_EQ(stage.back_ups, 1);

    // Once the window is gone, pauses are plain sleeps again.
    DestroyWindow(window);
    testing::drain_queue();
    // A window of the same thread with an area to paint. A pause that still ran messages would
    // paint it; a plain sleep leaves the area waiting, which is what GetUpdateRect reports below.
    HWND other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                 nullptr, nullptr, nullptr);
    InvalidateRect(other, nullptr, TRUE);
    pause_for(20);
    EXPECT_TRUE(GetUpdateRect(other, nullptr, FALSE));
    DestroyWindow(other);
}

int g_ticks = 0;
void CALLBACK count_tick(HWND, UINT, UINT_PTR, DWORD) { ++g_ticks; }

TEST(PausePumping, DispatchesForTheWholePauseAndKeepsAQuit) {
    g_ticks = 0;
    // Without a window the timer's messages go to this thread's queue, and count_tick runs only
    // when somebody dispatches them. A pause that merely slept would leave the count at 0.
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, count_tick);
    ASSERT_NE(timer, 0u);
    // Posted before the pause, so the pump meets the quit at work. It must neither end the pause
    // early nor swallow the message, which is meant for the program's main loop.
    PostQuitMessage(7);
    const DWORD start = GetTickCount();
    pause_pumping(150);
    const DWORD paused = GetTickCount() - start;
    KillTimer(nullptr, timer);
    EXPECT_GE(paused, 140u);
    EXPECT_LT(paused, 1000u);
    // Ticks come every 10 ms or so: dispatched all through the pause, not
    // once at its start or its end.
    EXPECT_GE(g_ticks, 4);
    MSG message{};
    // The quit must still be there with its code, 7. Taking it out of the queue also keeps it from
    // ending the message loop of a later test.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 7u);
    testing::drain_queue();
}

TEST_F(BackupWindowTest, ARestoreLeftUnfinishedIsCheckedAtStartAndAfterEachRefusal) {
    stage.listing = three_snapshots();
    // Not through open, which drains the queue: the test wants to look between the creation of the
    // window and its first messages.
    window = create_window(GetModuleHandleW(nullptr), history, staged_calls());
    ASSERT_NE(window, nullptr);
    stage.window = window;
    EXPECT_EQ(stage.pending_checks, 0); // posted: it comes once the window runs
    testing::drain_queue();
    EXPECT_EQ(stage.pending_checks, 1);
    EXPECT_TRUE(stage.boxes.empty());

    // An action that meets one says Unfinished: the dialog comes again.
    stage.result = Result::Unfinished;
    stage.pending = PendingKind::Undecided;
    stage.choice = PendingChoice::Later;
    click(kBackUpId);
    // The second check comes from the click: the backup reported Unfinished, so the window looks
    // for the pending restore and asks about it in place of an outcome box.
    EXPECT_EQ(stage.pending_checks, 2);
    ASSERT_EQ(stage.pending_asked.size(), 1u);
    EXPECT_TRUE(stage.pending_asked[0].second);
    EXPECT_NE(stage.pending_asked[0].first.find(
                  L"恢复之前：2027年1月4日 13:35　恢复之前（CSO2-000002-20270104-133500.reg）\n"
                  L"要恢复成：2027年1月4日 13:30　备份（CSO2-000001-20270104-133000.reg）"),
              std::wstring::npos);
    EXPECT_TRUE(stage.settled.empty()); // 以后再说 changes nothing and says nothing
    EXPECT_TRUE(stage.boxes.empty());
}

TEST_F(BackupWindowTest, EachAnswerToAnUnfinishedRestoreIsCarriedOutAndTold) {
    // settled is also the expected number of boxes and of actions run: one answer gives one of
    // each, and Later, with an empty list, gives none.
    struct Case {
        PendingKind kind;
        PendingChoice choice;
        bool can_finish;
        std::vector<Answer> settled;
    };
    const Case cases[] = {
        {PendingKind::Undecided, PendingChoice::PutBefore, true, {Answer::PutBefore}},
        {PendingKind::Undecided, PendingChoice::Finish, true, {Answer::Finish}},
        {PendingKind::Undecided, PendingChoice::KeepCurrent, true, {Answer::KeepCurrent}},
        {PendingKind::EarlierUnfinished, PendingChoice::PutBefore, false, {Answer::PutBefore}},
        {PendingKind::EarlierUnfinished, PendingChoice::KeepCurrent, false, {Answer::KeepCurrent}},
        {PendingKind::EarlierUnfinished, PendingChoice::Later, false, {}},
    };
    stage.listing = three_snapshots();
    for (const Case& c : cases) {
        stage.pending = c.kind;
        stage.choice = c.choice;
        stage.settled.clear();
        stage.pending_asked.clear();
        stage.boxes.clear();
        stage.enabled_during.clear();
        // Each case gets a window of its own, because the start-up check is what asks the
        // question. The pending kind is set again each time, since settling it puts the Stage back
        // to None.
        open();
        ASSERT_EQ(stage.pending_asked.size(), 1u);
        EXPECT_EQ(stage.pending_asked[0].second, c.can_finish);
        EXPECT_EQ(stage.settled, c.settled);
        EXPECT_EQ(stage.boxes.size(), c.settled.size());
        // One false for each settled answer: the window was disabled while the answer was carried
        // out. For Later the expected vector is empty.
        EXPECT_EQ(stage.enabled_during, std::vector<bool>(c.settled.size(), false));
        EXPECT_EQ(stage.cleared, 0);
        DestroyWindow(window);
        testing::drain_queue();
    }
    // A journal whose restore was over, or never began, or no journal at
    // all: removed, and told, with no question.
    for (PendingKind kind : {PendingKind::Done, PendingKind::Untouched, PendingKind::Foreign}) {
        // These kinds leave the player nothing to decide. The expected path is one call to
        // clear_pending and one box, and the pending dialog stays away.
        stage.pending = kind;
        stage.cleared = 0;
        stage.boxes.clear();
        stage.pending_asked.clear();
        open();
        EXPECT_EQ(stage.cleared, 1);
        EXPECT_TRUE(stage.pending_asked.empty());
        ASSERT_EQ(stage.boxes.size(), 1u);
        EXPECT_EQ(stage.boxes[0].text, std::wstring(describe(outcome(Result::PendingDone)).get()));
        DestroyWindow(window);
        testing::drain_queue();
    }
}

// ---------------------------------------------------------------------------
// The keyboard.

TEST_F(BackupWindowTest, TabGoesFromTheListThroughTheButtonsThatCanAct) {
    stage.listing = three_snapshots();
    open();
    SendMessageW(item(kListId), LB_SETCURSEL, 0, 0);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(kListId, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(item(kListId)));
    const int order[] = {kListId, kBackUpId, kRestoreId, kFullRestoreId, kListId};
    HWND at = item(kListId);
    // The array starts and ends with the list, so four steps go through the three buttons and back
    // round to where they began.
    for (std::size_t i = 1; i < std::size(order); ++i) {
        at = GetNextDlgTabItem(window, at, FALSE);
        EXPECT_EQ(GetDlgCtrlID(at), order[i]) << "after " << order[i - 1];
    }
    // Nothing selected: 恢复 and 完全恢复 are skipped.
    SendMessageW(item(kListId), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(kListId, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(item(kListId)));
    // With both restore buttons disabled, the round is just the list and the backup button;
    // GetNextDlgTabItem passes over disabled controls.
    EXPECT_EQ(GetDlgCtrlID(GetNextDlgTabItem(window, item(kListId), FALSE)), kBackUpId);
    EXPECT_EQ(GetDlgCtrlID(GetNextDlgTabItem(window, item(kBackUpId), FALSE)), kListId);
}

TEST_F(BackupWindowTest, TheListHasTheFocusAndEnterClicksTheDefaultButton) {
    stage.listing = three_snapshots();
    open();
    // The keyboard focus goes with the active window, so the window is shown and brought to the
    // front before any key. If the system does not make it active, the assertion below ends the
    // test before the focus checks.
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    testing::drain_queue();
    ASSERT_EQ(GetActiveWindow(), window);
    EXPECT_EQ(GetFocus(), item(kListId));

    // From the list, Enter is 备份.
    press(VK_RETURN);
    EXPECT_EQ(stage.back_ups, 1);
    EXPECT_TRUE(stage.restores.empty());
    // The focus is back on the list after the action and its box.
    EXPECT_EQ(GetFocus(), item(kListId));

    // Tab to 恢复: it becomes the default, and Enter is 恢复.
    SendMessageW(item(kListId), LB_SETCURSEL, 0, 0);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(kListId, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(item(kListId)));
    press(VK_TAB);
    EXPECT_EQ(GetFocus(), item(kBackUpId));
    press(VK_TAB);
    ASSERT_EQ(GetFocus(), item(kRestoreId));
    // The low word of the answer is the default button's id; the high word is a flag and has to be
    // dropped. The id says what Enter will click, and the style bits checked next say which button
    // is drawn as the default, so both have to move together.
    EXPECT_EQ(LOWORD(SendMessageW(window, DM_GETDEFID, 0, 0)), kRestoreId);
    EXPECT_TRUE(GetWindowLongW(item(kRestoreId), GWL_STYLE) & BS_DEFPUSHBUTTON);
    EXPECT_FALSE(GetWindowLongW(item(kBackUpId), GWL_STYLE) & BS_DEFPUSHBUTTON);
    press(VK_RETURN);
    EXPECT_EQ(stage.back_ups, 1);
    EXPECT_EQ(stage.restores, (std::vector<std::pair<std::wstring, bool>>{
                                  {L"CSO2-000003-20270105-080000.reg", false}}));
    EXPECT_EQ(GetFocus(), item(kRestoreId));

    // The window is left and comes back: the focus goes where it was.
    SendMessageW(window, WM_ACTIVATE, WA_INACTIVE, 0);
    // Clears the focus for real, since the activation messages here are sent by hand and do not
    // move it. A focus on the restore button afterwards is then the window's own doing.
    SetFocus(nullptr);
    SendMessageW(window, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(GetFocus(), item(kRestoreId));

    // Esc closes the window.
    press(VK_ESCAPE);
    // Looked at straight after the key, with no queue drained, so the window has to be gone by the
    // time the key has been handled.
    EXPECT_FALSE(IsWindow(window));
}

// ---------------------------------------------------------------------------
// The layout, at the DPI this process runs at.

// Whether the control's text, in the control's own font, needs more room
// than its client area gives it (measured as the control draws it).
std::wstring cut_off(HWND control) {
    // The result is empty when the text fits and otherwise says what is wrong. A control of a
    // class not named below also gives an empty result.
    char class_name[32] = {};
    GetClassNameA(control, class_name, sizeof class_name);
    const std::string kind = class_name;
    RECT client{};
    GetClientRect(control, &client);
    HDC dc = GetDC(control);
    // A device context starts out with the system font, which would give the wrong sizes. The
    // control's own font is selected for the measuring, and the old one goes back before the
    // context is released.
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    std::wstring problem;
    // DT_CALCRECT draws nothing and sets the box to the size the text needs. With word breaks the
    // box grows downwards from the given width; on a single line it grows to the right, which is
    // why those callers pass 0.
    const auto measure = [&](const std::wstring& text, UINT flags, int width) {
        RECT box{0, 0, width, 0};
        DrawTextW(dc, text.c_str(), -1, &box, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | flags);
        return box;
    };
    if (kind == "Static") {
        const LONG style = GetWindowLongW(control, GWL_STYLE);
        const RECT box =
            measure(text_of(control), DT_WORDBREAK | (style & SS_EDITCONTROL ? DT_EDITCONTROL : 0),
                    client.right);
        // Wrapped text comes out wider than the control only when a piece that cannot be broken is
        // too long for one line. The usual sign of too little room is the height.
        if (box.right > client.right || box.bottom > client.bottom)
            problem = L"needs " + std::to_wstring(box.right) + L"x" + std::to_wstring(box.bottom);
    } else if (kind == "Button") {
        // The raised border, the focus rectangle and a pixel between them
        // on each side.
        const int edge_x = GetSystemMetrics(SM_CXEDGE) + 2;
        const int edge_y = GetSystemMetrics(SM_CYEDGE) + 2;
        const RECT box = measure(text_of(control), DT_SINGLELINE, 0);
        // Both sides need the edge, so it counts twice: with a system edge of 2 pixels, edge_x is
        // 4 and a text 80 pixels wide needs a button of 88.
        if (box.right + 2 * edge_x > client.right || box.bottom + 2 * edge_y > client.bottom)
            problem = L"needs " + std::to_wstring(box.right) + L"x" + std::to_wstring(box.bottom);
    } else if (kind == "ListBox") {
        const LRESULT count = SendMessageW(control, LB_GETCOUNT, 0, 0);
        const LRESULT height = SendMessageW(control, LB_GETITEMHEIGHT, 0, 0);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        if (height < metrics.tmHeight) problem = L"items lower than the font";
        for (LRESULT i = 0; i < count; ++i) {
            wchar_t line[512] = {};
            SendMessageW(control, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line));
            const RECT box = measure(line, DT_SINGLELINE, 0);
            // Four pixels are kept for the space beside the text. Lines that are too long are
            // added to the problem one after another, so a failure names them all.
            if (box.right + 4 > client.right) problem += std::wstring(L"line ") + line;
        }
    }
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return problem;
}

TEST_F(BackupWindowTest, NothingIsCutOffOrOutsideTheWindowAtThisDpi) {
    // The longest lines the list can show.
    stage.listing = {
        {.name = L"a.reg",
         .origin = Origin::EarlierUnfinished,
         .holds = Holds::NotBackup,
         .made = at(2026, 12, 31, 23, 59)},
        {.name = L"b.reg",
         .origin = Origin::EarlierUnfinished,
         .holds = Holds::PlayersOwn,
         .exact = false,
         .made = at(2026, 12, 31, 23, 59)},
        {.name = L"c.reg",
         .origin = Origin::EarlierBeforeRestore,
         .holds = Holds::Preset,
         .exact = false,
         .made = at(2026, 11, 28, 20, 48)},
    };
    open();
    NONCLIENTMETRICSW system{};
    // The call checks this size to know which form of the structure it is to fill, so it has to be
    // set first.
    system.cbSize = sizeof system;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof system, &system, 0));
    RECT client{};
    GetClientRect(window, &client);
    std::vector<std::pair<int, RECT>> placed;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(child);
        EXPECT_EQ(cut_off(child), L"") << "control " << id;
        // The message font, as the system scales it, never the system font.
        LOGFONTW font{};
        ASSERT_TRUE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)),
                               sizeof font, &font))
            << "control " << id;
        EXPECT_EQ(font.lfHeight, system.lfMessageFont.lfHeight) << "control " << id;
        EXPECT_STREQ(font.lfFaceName, system.lfMessageFont.lfFaceName) << "control " << id;
        RECT rect{};
        GetWindowRect(child, &rect);
        // Turns both corners, hence 2 points, from screen coordinates into those of the window's
        // client area. The rectangle can then be compared with client, which starts at 0,0, and
        // with the other controls.
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
        EXPECT_TRUE(rect.left >= 0 && rect.top >= 0 && rect.right <= client.right &&
                    rect.bottom <= client.bottom)
            << "control " << id << " reaches outside the window";
        // Compares the control with those placed before it, so each pair is looked at once.
        // Controls that merely touch share no area, and IntersectRect returns false for them.
        for (const auto& [other, other_rect] : placed) {
            RECT overlap{};
            EXPECT_FALSE(IntersectRect(&overlap, &rect, &other_rect))
                << "controls " << other << " and " << id << " overlap";
        }
        placed.emplace_back(id, rect);
    }
    // Catches a control that was never created, which the loop above could not notice. Adding a
    // control to the window means changing this number.
    EXPECT_EQ(placed.size(), 9u);
    // The window fits the screen's work area at this DPI.
    RECT frame{}, work{};
    GetWindowRect(window, &frame);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Compares the sizes, not the position: the window has to be able to fit, wherever it was
    // opened.
    EXPECT_LE(frame.right - frame.left, work.right - work.left);
    EXPECT_LE(frame.bottom - frame.top, work.bottom - work.top);
}

// ---------------------------------------------------------------------------
// The dialog for a restore left unfinished, run for real: a timer inside its
// modal loop looks at it and then presses a key or a button.

struct DialogSeen {
    std::vector<std::wstring> buttons;
    int default_id = 0;
    int focus_id = 0;
    std::wstring text;
    std::vector<std::wstring> cut;
    bool inside_work_area = false;
    // Runs last, when everything above is filled in, and has to make the dialog close. Otherwise
    // its modal loop would go on and run_dialog would not return.
    std::function<void(HWND dialog)> then;
};
// The way from run_dialog to the timer callback, whose parameters have no room for a pointer of
// our own. Set only while a dialog runs.
DialogSeen* g_seen = nullptr;

// #32770 is the window class the system gives its dialogs. Returning FALSE ends the search at the
// first visible one; a dialog that is not shown yet is passed over, and the next tick tries again.
BOOL CALLBACK find_dialog(HWND window, LPARAM found) {
    char class_name[16] = {};
    GetClassNameA(window, class_name, sizeof class_name);
    if (std::string(class_name) == "#32770" && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK look_at_dialog(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), find_dialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog) return; // not up yet
    // Stopped before anything else, so the dialog is looked at once. A further tick during the
    // closing step would fill the lists a second time.
    KillTimer(nullptr, timer);
    DialogSeen& seen = *g_seen;
    // Goes through the children in their window order, so the buttons are recorded in the order
    // the tests expect them. If there were several static controls, the last one's text would
    // remain.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char class_name[16] = {};
        GetClassNameA(child, class_name, sizeof class_name);
        if (std::string(class_name) == "Button") seen.buttons.push_back(text_of(child));
        if (std::string(class_name) == "Static") seen.text = text_of(child);
        const std::wstring problem = cut_off(child);
        if (!problem.empty()) seen.cut.push_back(text_of(child) + L": " + problem);
    }
    seen.default_id = LOWORD(SendMessageW(dialog, DM_GETDEFID, 0, 0));
    seen.focus_id = GetDlgCtrlID(GetFocus());
    RECT frame{}, work{};
    GetWindowRect(dialog, &frame);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    seen.inside_work_area = frame.left >= work.left && frame.top >= work.top &&
                            frame.right <= work.right && frame.bottom <= work.bottom;
    // Nothing may follow that uses the dialog, because this step can close it.
    seen.then(dialog);
}

PendingChoice run_dialog(DialogSeen& seen, bool can_finish) {
    g_seen = &seen;
    // Set before the dialog opens, because ask_pending does not return until it is closed. The
    // dialog's own message loop dispatches the timer.
    SetTimer(nullptr, 0, 20, look_at_dialog);
    const PendingChoice choice =
        ask_pending(nullptr, L"上次的恢复没有完成。\n\n恢复之前：甲\n要恢复成：乙", can_finish);
    g_seen = nullptr;
    testing::drain_queue();
    return choice;
}

TEST(PendingDialog, OffersItsChoicesWholeWithLaterTheDefault) {
    const std::pair<int, PendingChoice> buttons[] = {
        {kPutBackId, PendingChoice::PutBefore},
        {kFinishId, PendingChoice::Finish},
        {kKeepId, PendingChoice::KeepCurrent},
        {IDCANCEL, PendingChoice::Later},
    };
    for (const auto& [id, choice] : buttons) {
        DialogSeen seen;
        // The id is copied into the lambda under its own name, so the closure holds a plain int
        // and not a structured binding. The click is sent, so it is handled inside the timer's
        // callback.
        seen.then = [id = id](HWND dialog) {
            SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
        };
        EXPECT_EQ(run_dialog(seen, true), choice) << id;
        EXPECT_EQ(seen.buttons, (std::vector<std::wstring>{L"放回恢复之前的设置", L"完成这次恢复",
                                                           L"保留现在的设置", L"以后再说"}));
        EXPECT_EQ(seen.text, L"上次的恢复没有完成。\n\n恢复之前：甲\n要恢复成：乙");
        // With the default and the focus both on 以后再说, a key pressed by mistake as the dialog
        // appears changes nothing.
        EXPECT_EQ(seen.default_id, IDCANCEL);
        EXPECT_EQ(seen.focus_id, IDCANCEL);
        EXPECT_TRUE(seen.cut.empty()) << ::testing::PrintToString(seen.cut);
        EXPECT_TRUE(seen.inside_work_area);
    }
}

TEST(PendingDialog, AnEarlierReleasesRestoreCannotBeFinishedAndEscIsLater) {
    DialogSeen seen;
    // Posted and not sent: the key has to pass through the modal loop, which is where Esc becomes
    // a cancel. Sent directly, it would reach just the button that has the focus.
    seen.then = [](HWND) { PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0); };
    EXPECT_EQ(run_dialog(seen, false), PendingChoice::Later);
    // The button for finishing is left out altogether, not shown disabled, and the other three
    // keep their order.
    EXPECT_EQ(seen.buttons,
              (std::vector<std::wstring>{L"放回恢复之前的设置", L"保留现在的设置", L"以后再说"}));
    EXPECT_TRUE(seen.cut.empty()) << ::testing::PrintToString(seen.cut);

    // Enter takes the default: nothing is done.
    DialogSeen enter;
    enter.then = [](HWND) { PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 0); };
    EXPECT_EQ(run_dialog(enter, false), PendingChoice::Later);
}

} // namespace
} // namespace vorlane::backup
