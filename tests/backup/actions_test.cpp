// The actions against the registry of the test prefix and a scratch profile
// folder: what they leave, also when the registry or the files lie, when a
// scanner holds a file, and when the power goes at any call. After each, the
// key is the state the outcome says, and every state the key was in is held
// by a snapshot.

#include "backup/actions/actions.h"
#include "backup/format/registry_file.h"
#include "backup/history/retry.h"
#include "backup/key/game_key.h"
#include "tests/backup/faults.h"
#include "tests/backup/key_state.h"
#include "tests/backup/lying_files.h"
#include "tests/backup/lying_registry.h"
#include "tests/backup/power_cut.h"
#include "tests/support/scoped_temp_folder.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vorlane::backup {
namespace {

using Bytes = std::vector<std::uint8_t>;
// The registry as the test reads it with its own calls: path (lower case,
// below HKEY_CURRENT_USER) -> value name (lower case) -> type and bytes. An
// empty state: no game key at all.
using Values = std::map<std::wstring, std::pair<DWORD, Bytes>>;
using KeyState = std::map<std::wstring, Values>;

constexpr wchar_t kGame[] = L"Software\\NEXON\\CSO2";
constexpr wchar_t kSettings[] = L"Software\\NEXON\\CSO2\\Settings";
constexpr wchar_t kTemp[] = L"Software\\NEXON\\CSO2\\CSO2Launcher\\Temp";
constexpr wchar_t kOtherGame[] = L"Software\\NEXON\\Other";

std::wstring lower(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(towlower(c));
    return text;
}

// The key as the test's own calls find it, names in lower case: the
// registry compares them so, and a restore keeps a name's spelling.
KeyState key_now(const wchar_t* path = kGame) {
    KeyState state;
    for (const auto& [key, values] : testing::registry_state(path)) {
        Values& lowered = state[lower(key)];
        for (const auto& [name, value] : values)
            lowered[lower(name)] = value;
    }
    return state;
}

Bytes dword(DWORD v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}
Bytes sz(const std::wstring& text) {
    Bytes bytes;
    for (wchar_t c : text + L'\0') {
        bytes.push_back(static_cast<std::uint8_t>(c));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
}

void set(const std::wstring& path, const wchar_t* name, DWORD type, const Bytes& data) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    if (name) RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
    RegCloseKey(key);
}

// The player's settings: every kind of value, a default value, a string
// without its NUL, an empty subkey, and the key bindings `opt`.
void set_player(const Bytes& opt) {
    const std::wstring game = kGame;
    set(game, L"", REG_SZ, sz(L"根"));
    set(kSettings, L"opt", REG_BINARY, opt);
    set(kSettings, L"ScreenWidth", REG_DWORD, dword(1280));
    set(kSettings, L"Name", REG_SZ, sz(L"玩家 \"1\""));
    set(kSettings, L"Odd", REG_SZ, {0x41, 0x00, 0x42});
    set(kSettings, L"List", REG_MULTI_SZ, sz(std::wstring(L"a\0b\0", 4)));
    set(game + L"\\Empty", nullptr, 0, {});
}

// A preset as the registry editor leaves it: its values imported over the
// key (the high-spec opt under Settings, the default one under Temp).
void import_high_spec() {
    set(kSettings, L"opt", REG_BINARY,
        Bytes(presets::kHighSpecOpt.begin(), presets::kHighSpecOpt.end()));
    set(kSettings, L"ScreenWidth", REG_DWORD, dword(1920));
    set(kSettings, L"PresetOnly", REG_DWORD, dword(1));
}
void import_default() {
    set(kTemp, L"opt", REG_BINARY, Bytes(presets::kDefaultOpt.begin(), presets::kDefaultOpt.end()));
}

KeyState parse_state(const std::wstring& path) {
    const Bytes bytes = vorlane::testing::read_file(path);
    const ParsedFile parsed = parse_registry_file(bytes);
    if (parsed.form == FileForm::BareRegedit4) return {};
    if (parsed.form != FileForm::Script) return {{L"(not a script)", {}}};
    KeyState state;
    for (const RegistryKey& key : parsed.tree.keys) {
        Values& values = state[lower(key.path.get() + kCurrentUserRoot.size())];
        for (const RegistryValue& value : key.values)
            values[lower(value.name.get())] = {value.type,
                                               Bytes(value.data.begin(), value.data.end())};
    }
    return state;
}

Bytes opt(std::uint8_t first, std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

class ActionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, kGame);
        set(kOtherGame, L"keep", REG_DWORD, dword(7));
        use_pause(count_pause);
        pauses_ = 0;
    }
    void TearDown() override {
        use_pause(nullptr);
        RegDeleteTreeW(HKEY_CURRENT_USER, kGame);
        RegDeleteTreeW(HKEY_CURRENT_USER, kOtherGame);
    }
    // Every pause a retry takes, counted instead of slept.
    static void count_pause(DWORD milliseconds) {
        pauses_ += milliseconds;
        Sleep(0);
    }

    void fresh() {
        RegDeleteTreeW(HKEY_CURRENT_USER, kGame);
        vorlane::testing::remove_tree(profile_.path());
        CreateDirectoryW(profile_.path().c_str(), nullptr);
    }
    History history() const { return history_in(profile_.path().c_str()); }
    std::wstring folder() const { return profile_.path() + L"\\" + kHistoryFolder; }

    // Every .reg file of the history and the profile folder, with the state it holds.
    std::map<std::wstring, KeyState> files() const {
        std::map<std::wstring, KeyState> found;
        for (const std::wstring& where : {profile_.path(), folder()})
            for (const std::wstring& name : vorlane::testing::listing(where))
                if (name.size() > 4 && lower(name.substr(name.size() - 4)) == L".reg")
                    found[name] = parse_state(where + L"\\" + name);
        return found;
    }
    bool kept(const KeyState& state) const {
        for (const auto& [name, held] : files())
            if (held == state) return true;
        return false;
    }
    bool journal_there() const {
        return GetFileAttributesW((folder() + L"\\restore-journal.txt").c_str()) !=
               INVALID_FILE_ATTRIBUTES;
    }
    void expect_other_game_untouched() {
        KeyState other = key_now(kOtherGame);
        EXPECT_EQ(other[lower(kOtherGame)][L"keep"].second, dword(7));
    }

    static inline DWORD pauses_ = 0;
    vorlane::testing::ScopedTempFolder profile_{L"vorlane-actions-test"};
};

// A player backs up, plays for months and changes the bindings, backs up
// again before a preset (as the guide says), imports the preset, and
// restores: the months-later bindings come back, and every state the key was
// in is a snapshot of the history.
TEST_F(ActionsTest, TheMonthsLaterSettingsAreKeptAndRestored) {
    fresh();
    set_player(opt(1, 5));
    const KeyState first = key_now();
    Outcome made = back_up(history());
    ASSERT_EQ(made.result, Result::BackupMade) << made.error;
    EXPECT_EQ(back_up(history()).result, Result::AlreadyBackedUp);

    set(kSettings, L"opt", REG_BINARY, opt(0xaa, 6));
    const KeyState later = key_now();
    made = back_up(history());
    ASSERT_EQ(made.result, Result::BackupMade);
    EXPECT_EQ(parse_state(made.file.get()), later);

    import_high_spec();
    import_default();
    const KeyState with_preset = key_now();
    // After the preset, a third 备份 keeps the preset's state too, but a
    // restore still takes the newest snapshot of the player's own opt.
    ASSERT_EQ(back_up(history()).result, Result::BackupMade);

    const Outcome restored = restore(history(), nullptr, true, {});
    ASSERT_EQ(restored.result, Result::FullyRestored) << restored.error;
    EXPECT_EQ(key_now(), later);
    for (const KeyState& state : {first, later, with_preset})
        EXPECT_TRUE(kept(state));
    EXPECT_FALSE(journal_there());
    expect_other_game_untouched();

    // 恢复 of the first snapshot, named: its values set, the rest left.
    std::wstring first_name;
    for (const auto& [name, held] : files())
        if (held == first) first_name = name;
    ASSERT_FALSE(first_name.empty());
    ASSERT_EQ(restore(history(), first_name.c_str(), false, {}).result, Result::Restored);
    KeyState merged = later;
    for (const auto& [path, values] : first)
        for (const auto& [name, value] : values)
            merged[path][name] = value;
    EXPECT_EQ(key_now(), merged);
    EXPECT_EQ(restore(history(), L"CSO2-999999-20000101-000000.reg", true, {}).result,
              Result::UnknownSnapshot);
}

// The default target: the newest 备份 whose Settings\opt is the player's own.
// The default preset's opt under Temp does not count: a restore by import
// never removes it, so it would disqualify every later snapshot.
TEST_F(ActionsTest, TheDefaultIsTheNewestBackupOfThePlayersOwnOpt) {
    fresh();
    EXPECT_EQ(restore(history(), nullptr, true, {}).result, Result::NoDefault);
    set_player(opt(1, 5));
    import_default();
    const KeyState own_with_temp = key_now();
    ASSERT_EQ(back_up(history()).result, Result::BackupMade);
    import_high_spec();
    ASSERT_EQ(back_up(history()).result, Result::BackupMade);
    ASSERT_EQ(restore(history(), nullptr, true, {}).result, Result::FullyRestored);
    EXPECT_EQ(key_now(), own_with_temp);

    fresh();
    set_player(opt(1, 5));
    import_high_spec();
    ASSERT_EQ(back_up(history()).result, Result::BackupMade);
    const KeyState preset = key_now();
    const Outcome none = restore(history(), nullptr, true, {});
    EXPECT_EQ(none.result, Result::NoDefault);
    EXPECT_EQ(exit_code(none.result), 3);
    EXPECT_EQ(key_now(), preset);
}

// The game holds its Settings key open while it runs: a restore by
// difference leaves that key in place, so the game's next write through its
// handle still lands (a deleted key answers ERROR_KEY_DELETED).
TEST_F(ActionsTest, TheGamesOpenKeyStaysValidThroughAFullRestore) {
    fresh();
    set_player(opt(1, 5));
    ASSERT_EQ(back_up(history()).result, Result::BackupMade);
    import_high_spec();
    HKEY game;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kSettings, 0, KEY_READ | KEY_WRITE, &game),
              ERROR_SUCCESS);
    ASSERT_EQ(restore(history(), nullptr, true, {}).result, Result::FullyRestored);
    const Bytes one = dword(1);
    EXPECT_EQ(RegSetValueExW(game, L"Written", 0, REG_DWORD, one.data(), 4), ERROR_SUCCESS);
    RegCloseKey(game);
    EXPECT_EQ(key_now()[lower(kSettings)][L"written"].second, one);
}

// Whatever call the power goes at, the key is the snapshot or the state
// before it, the state before is kept where the key changed, and the program
// started again judges the journal truly and is never blocked.
TEST_F(ActionsTest, AFullRestoreLosesNothingWhereverThePowerGoes) {
    for (int at = 1;; ++at) {
        SCOPED_TRACE(::testing::Message() << "the power goes at call " << at);
        fresh();
        set_player(opt(1, 5));
        set(std::wstring(kGame) + L"\\Deep\\Deeper", L"v", REG_DWORD, dword(3));
        const KeyState target = key_now();
        ASSERT_EQ(back_up(history()).result, Result::BackupMade);
        import_high_spec();
        set(std::wstring(kGame) + L"\\Added\\Below", L"x", REG_SZ, sz(L"y"));
        const KeyState before = key_now();

        vorlane::testing::PowerCut cut(at);
        const Outcome result = restore(history(), nullptr, true, {});
        cut.restore();
        // The registry takes one value at a time: a cut in the middle of the
        // change leaves the key between the two, which the journal tells.
        const KeyState after = key_now();
        if (after != before) {
            EXPECT_TRUE(kept(before));
        }
        if (result.result == Result::FullyRestored) {
            EXPECT_EQ(after, target);
        }

        // Started again.
        const Pending pending = find_pending(history());
        switch (pending.kind) {
        case PendingKind::None:
            EXPECT_TRUE(after == before || after == target);
            break;
        case PendingKind::Done:
            EXPECT_EQ(after, target);
            EXPECT_EQ(clear_pending(history(), pending).result, Result::PendingDone);
            break;
        case PendingKind::Untouched:
            EXPECT_EQ(after, before);
            EXPECT_EQ(clear_pending(history(), pending).result, Result::PendingUntouched);
            break;
        case PendingKind::Foreign:
            EXPECT_EQ(after, before); // a journal cut short: the key was not touched
            clear_pending(history(), pending);
            break;
        case PendingKind::Undecided:
            EXPECT_NE(after, before);
            EXPECT_NE(after, target);
            EXPECT_EQ(back_up(history()).result, Result::Unfinished);
            EXPECT_EQ(settle_pending(history(), pending, Answer::PutBefore).result,
                      Result::PutBack);
            EXPECT_EQ(key_now(), before);
            break;
        case PendingKind::EarlierUnfinished:
            ADD_FAILURE() << "no earlier release's file here";
            break;
        }
        EXPECT_FALSE(journal_there());
        const Outcome again = back_up(history());
        EXPECT_TRUE(again.result == Result::BackupMade || again.result == Result::AlreadyBackedUp)
            << static_cast<int>(again.result);
        expect_other_game_untouched();
        if (!cut.struck()) {
            EXPECT_EQ(result.result, Result::FullyRestored);
            break;
        }
    }
}

// A restore that the power cut after part of its change: the next start
// finds the key neither the target nor the state before, and the answers
// each keep the key as it is first and do what they say.
TEST_F(ActionsTest, AnUndecidedRestoreIsSettledByTheAnswer) {
    for (Answer answer : {Answer::PutBefore, Answer::Finish, Answer::KeepCurrent}) {
        SCOPED_TRACE(static_cast<int>(answer));
        // The first call at which the power leaves the key between the two.
        KeyState target, before, middle;
        for (int at = 1;; ++at) {
            fresh();
            set_player(opt(1, 5));
            target = key_now();
            ASSERT_EQ(back_up(history()).result, Result::BackupMade);
            import_high_spec();
            before = key_now();
            vorlane::testing::PowerCut cut(at);
            restore(history(), nullptr, true, {});
            cut.restore();
            middle = key_now();
            if (middle != before && middle != target) break;
            ASSERT_TRUE(cut.struck()) << "no call leaves the key between the two";
        }
        const Pending pending = find_pending(history());
        ASSERT_EQ(pending.kind, PendingKind::Undecided);
        EXPECT_EQ(restore(history(), nullptr, true, {}).result, Result::Unfinished);
        EXPECT_EQ(back_up(history()).result, Result::Unfinished);
        const Outcome settled = settle_pending(history(), pending, answer);
        const Result expected[] = {Result::PutBack, Result::RestoreFinished, Result::CurrentKept};
        EXPECT_EQ(settled.result, expected[static_cast<int>(answer)]);
        EXPECT_EQ(key_now(), answer == Answer::PutBefore ? before
                             : answer == Answer::Finish  ? target
                                                         : middle);
        EXPECT_TRUE(kept(middle));
        EXPECT_TRUE(kept(before));
        EXPECT_EQ(find_pending(history()).kind, PendingKind::None);
        EXPECT_FALSE(journal_there());
    }
}

// A registry that lies: the set of a value reports success and writes other
// bytes. The comparison after the change finds it, and the way back leaves
// the key as it was.
TEST_F(ActionsTest, ASetThatWritesOtherBytesIsCaughtAndPutBack) {
    fresh();
    set_player(opt(1, 5));
    ASSERT_EQ(back_up(history()).result, Result::BackupMade);
    import_high_spec();
    const KeyState before = key_now();
    Outcome result;
    {
        vorlane::testing::LyingRegistry lying;
        lying.lie_on_set(1, vorlane::testing::LyingRegistry::Write::Other);
        result = restore(history(), nullptr, true, {});
    }
    EXPECT_EQ(result.result, Result::FailedAndPutBack);
    EXPECT_EQ(result.step, Step::CompareKey);
    EXPECT_EQ(key_now(), before);
    EXPECT_TRUE(kept(before));
    EXPECT_FALSE(journal_there());
}

// A key whose rights deny DELETE stops a full restore at its last step, and
// the first write of the way back fails too: the way back still makes every
// other step, and says that it could not make them all.
class DeniedDeleteAndOneWrite final : public vorlane::testing::PassingRegistry {
  public:
    LSTATUS refuse_registry(vorlane::testing::Call call) override {
        if (call == vorlane::testing::Call::DeleteKey) return ERROR_ACCESS_DENIED;
        if (call == vorlane::testing::Call::SetValue && ++sets_ == failing_set_)
            return ERROR_REGISTRY_IO_FAILED;
        return ERROR_SUCCESS;
    }
    int failing_set_ = 0;

  private:
    int sets_ = 0;
};

TEST_F(ActionsTest, TheWayBackGoesOnPastAStepThatFails) {
    fresh();
    set_player(opt(1, 5));
    ASSERT_EQ(back_up(history()).result, Result::BackupMade);
    import_high_spec();
    set(std::wstring(kGame) + L"\\Added", L"x", REG_DWORD, dword(5));
    const KeyState before = key_now();
    // The change sets opt and ScreenWidth, removes PresetOnly and fails to
    // remove Added; the way back sets the three again, the first one failing.
    Outcome result;
    {
        DeniedDeleteAndOneWrite denied;
        denied.failing_set_ = 3;
        result = restore(history(), nullptr, true, {});
    }
    EXPECT_EQ(result.result, Result::PutBackFailed);
    EXPECT_EQ(result.step, Step::ChangeKey);
    EXPECT_TRUE(kept(before));
    EXPECT_TRUE(journal_there());
    int differing = 0;
    KeyState now = key_now();
    for (const auto& [path, values] : before)
        for (const auto& [name, value] : values)
            differing += now[path][name] != value;
    EXPECT_EQ(differing, 1);
    const Pending pending = find_pending(history());
    ASSERT_EQ(pending.kind, PendingKind::Undecided);
    EXPECT_EQ(settle_pending(history(), pending, Answer::PutBefore).result, Result::PutBack);
    EXPECT_EQ(key_now(), before);
}

// The game writes its key while the player reads the question: the restore
// stops before it changes anything, and says the game may be running.
TEST_F(ActionsTest, AKeyWrittenAfterTheQuestionStopsTheRestore) {
    fresh();
    set_player(opt(1, 5));
    ASSERT_EQ(back_up(history()).result, Result::BackupMade);
    import_high_spec();
    const Asker game_writes{[](void*, Question, const Snapshot&, const Change& change) {
                                EXPECT_TRUE(change.opt_changes);
                                EXPECT_GT(change.values_set, 0u);
                                // Last-write times are kept in 100 ns; let one pass.
                                Sleep(20);
                                set(kSettings, L"ScreenWidth", REG_DWORD, dword(800));
                                return true;
                            },
                            nullptr};
    const Outcome result = restore(history(), nullptr, true, game_writes);
    EXPECT_EQ(result.result, Result::KeyChanged);
    EXPECT_EQ(key_now()[lower(kSettings)][L"screenwidth"].second, dword(800));
    EXPECT_EQ(key_now()[lower(kSettings)][L"presetonly"].second, dword(1));
    EXPECT_FALSE(journal_there());
}

// A scanner holds the journal: its removal fails past every retry. The
// restore is done and says which file stays; the next start sees the key
// reached the target and clears it.
TEST_F(ActionsTest, AJournalAScannerHoldsStillMeansDone) {
    fresh();
    set_player(opt(1, 5));
    const KeyState target = key_now();
    ASSERT_EQ(back_up(history()).result, Result::BackupMade);
    import_high_spec();
    Outcome result;
    {
        vorlane::testing::LyingFiles held;
        held.fail_removes(vorlane::testing::LyingFiles::kNever);
        result = restore(history(), nullptr, true, {});
    }
    EXPECT_EQ(result.result, Result::FullyRestored);
    EXPECT_FALSE(result.journal.absent());
    EXPECT_GT(pauses_, 0u);
    EXPECT_LE(pauses_, kLongestRetry);
    EXPECT_EQ(key_now(), target);
    const Pending pending = find_pending(history());
    EXPECT_EQ(pending.kind, PendingKind::Done);
    EXPECT_EQ(clear_pending(history(), pending).result, Result::PendingDone);
    EXPECT_FALSE(journal_there());
}

// The files earlier releases left stay where they are, under their names,
// and count: their backup is the default, and their unfinished restore is
// offered once.
TEST_F(ActionsTest, TheEarlierReleasesFilesCountAndStayAsTheyAre) {
    fresh();
    const std::string old_backup = std::string("\xff\xfe") + [] {
        std::string bytes;
        for (wchar_t c : std::wstring(L"Windows Registry Editor Version 5.00\r\n\r\n"
                                      L"[HKEY_CURRENT_USER\\Software\\NEXON\\CSO2]\r\n\r\n"
                                      L"[HKEY_CURRENT_USER\\Software\\NEXON\\CSO2\\Settings]\r\n"
                                      L"\"opt\"=hex:01,02,03\r\n\r\n")) {
            bytes.push_back(static_cast<char>(c & 0xff));
            bytes.push_back(static_cast<char>(c >> 8));
        }
        return bytes;
    }();
    vorlane::testing::write_file(profile_.path() + L"\\CSO2-backup.reg", old_backup);
    vorlane::testing::write_file(
        profile_.path() + L"\\CSO2-before-restore-20261231-065052-in-progress.reg", old_backup);
    set_player(opt(9, 4));
    const KeyState now = key_now();

    const Pending pending = find_pending(history());
    ASSERT_EQ(pending.kind, PendingKind::EarlierUnfinished);
    EXPECT_EQ(restore(history(), nullptr, true, {}).result, Result::Unfinished);
    const Outcome kept_now = settle_pending(history(), pending, Answer::KeepCurrent);
    EXPECT_EQ(kept_now.result, Result::CurrentKept);
    EXPECT_EQ(key_now(), now);
    EXPECT_TRUE(kept(now));
    EXPECT_EQ(find_pending(history()).kind, PendingKind::None);

    ASSERT_EQ(restore(history(), nullptr, true, {}).result, Result::FullyRestored);
    EXPECT_EQ(key_now(), (KeyState{{lower(kGame), {}},
                                   {lower(kSettings), {{L"opt", {REG_BINARY, {1, 2, 3}}}}}}));
    EXPECT_EQ(vorlane::testing::read_file(profile_.path() + L"\\CSO2-backup.reg"),
              Bytes(old_backup.begin(), old_backup.end()));
    EXPECT_EQ(vorlane::testing::read_file(profile_.path() +
                                          L"\\CSO2-before-restore-20261231-065052-in-progress.reg"),
              Bytes(old_backup.begin(), old_backup.end()));
}

// An earlier release's file of REGEDIT4 alone, while the game has settings,
// is either a backup made before the game's first run or what a failed
// export left: only the player knows. A script's restore of it and the
// window's 恢复 stop and say so; the window's 完全恢复 asks whether to take
// it for "no settings", and only a yes removes the key, whose settings a
// snapshot then holds.
TEST_F(ActionsTest, AnEarlierBareFileTakesTheKeyAwayOnlyOnTheWindowsYes) {
    struct Asked {
        std::vector<Question> questions;
        bool key_removed = false;
        bool answer = false;
    };
    const auto ask = [](void* context, Question question, const Snapshot&, const Change& change) {
        Asked& asked = *static_cast<Asked*>(context);
        asked.questions.push_back(question);
        asked.key_removed = change.key_removed;
        return asked.answer;
    };
    struct Case {
        const char* what;
        bool full;
        bool window;
        bool answer;
        Result result;
        bool removed;
    };
    const Case cases[] = {
        {"a script's /restore", false, false, true, Result::Ambiguous, false},
        {"a script's /full-restore", true, false, true, Result::Ambiguous, false},
        {"the window's 恢复", false, true, true, Result::Ambiguous, false},
        {"the window's 完全恢复, no", true, true, false, Result::Cancelled, false},
        {"the window's 完全恢复, yes", true, true, true, Result::FullyRestored, true},
    };
    const std::string bare = "REGEDIT4\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        vorlane::testing::write_file(profile_.path() + L"\\CSO2-backup.reg", bare);
        set_player(opt(9, 4));
        const KeyState before = key_now();
        Asked asked;
        asked.answer = c.answer;
        const Asker asker = c.window ? Asker{ask, &asked} : Asker{};
        EXPECT_EQ(restore(history(), L"CSO2-backup.reg", c.full, asker).result, c.result);
        const bool asks = c.window && c.full;
        EXPECT_EQ(asked.questions,
                  asks ? std::vector<Question>{Question::AmbiguousEmpty} : std::vector<Question>{});
        EXPECT_EQ(asked.key_removed, asks);
        EXPECT_EQ(key_now(), c.removed ? KeyState{} : before);
        if (c.removed) {
            EXPECT_TRUE(kept(before));
        }
        EXPECT_EQ(vorlane::testing::read_file(profile_.path() + L"\\CSO2-backup.reg"),
                  Bytes(bare.begin(), bare.end()));
        EXPECT_FALSE(journal_there());
    }
}

// Wine's registry has no access rights; a key the account may not read must
// never pass for a key that is not there.
TEST_F(ActionsTest, AnAccessErrorIsNeverTakenForNoSettings) {
    fresh();
    Outcome result;
    {
        vorlane::testing::Faults faults(vorlane::testing::Faults::Kind::DenyReads, 0);
        result = back_up(history());
    }
    EXPECT_EQ(result.result, Result::Failed);
    EXPECT_EQ(result.step, Step::ReadKey);
    EXPECT_EQ(result.error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(files().empty());
}

} // namespace
} // namespace vorlane::backup
