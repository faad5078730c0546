// The history of snapshots: what a file holds, the order of the history, the
// choices made from it, and a snapshot written so that no fault leaves a
// file with a snapshot's name that does not hold what was meant.

#include "backup/history/retry.h"
#include "backup/history/snapshot.h"
#include "presets/preset_scripts.h"
#include "tests/backup/lying_files.h"
#include "tests/backup/registry_values.h"
#include "tests/backup/system_time.h"
#include "tests/support/scoped_temp_folder.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace vorlane::backup {
namespace {

namespace files = vorlane::testing;
namespace values = vorlane::backup::testing;
using files::LyingFiles;
using vorlane::testing::at;

// Pieces of a script with the CRLF line ends the writer gives; the header's second CRLF is the
// blank line below it. The order of these definitions matters: kSettingsPath and kOwnSettings are
// built at start-up from strings defined above them.
const std::wstring kHeader = L"Windows Registry Editor Version 5.00\r\n\r\n";
const std::wstring kGameLine = L"[HKEY_CURRENT_USER\\Software\\NEXON\\CSO2]\r\n";
const std::wstring kSettingsLine = L"[HKEY_CURRENT_USER\\Software\\NEXON\\CSO2\\Settings]\r\n";
const std::wstring kGamePath = L"HKEY_CURRENT_USER\\Software\\NEXON\\CSO2";
const std::wstring kSettingsPath = kGamePath + L"\\Settings";

// The mark ff fe, then each unit with its low byte first: "a" becomes ff fe 61 00. Where only the
// units are wanted, to search inside a file, the caller drops the mark with substr(2).
std::string utf16(const std::wstring& text) {
    std::string bytes = "\xff\xfe";
    for (wchar_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xff));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

std::vector<std::uint8_t> as_bytes(const std::string& text) { return {text.begin(), text.end()}; }

// One line however long the data is, without the folding of long lines: the bytes 01 ab under the
// name opt give "opt"=hex:01,ab.
std::wstring hex_line(const wchar_t* name, std::span<const std::uint8_t> data) {
    std::wstring line = std::wstring(L"\"") + name + L"\"=hex:";
    // Room for two digits and the NUL; a byte never takes more.
    wchar_t digits[4];
    for (std::size_t i = 0; i < data.size(); ++i) {
        wsprintfW(digits, L"%02x", data[i]);
        line += (i ? L"," : L"") + std::wstring(digits);
    }
    return line + L"\r\n";
}

// A player's own settings, and one of them as a script's lines.
const std::wstring kOwnSettings = kSettingsLine + L"\"ScreenWidth\"=dword:00000500\r\n\r\n";

// The text of a file of the program's: its note, its history line where
// `sequence` is given, then the keys.
std::wstring noted(const wchar_t* made, bool absent, const wchar_t* sequence = nullptr,
                   const wchar_t* utc = L"2027-01-04 05:30:12", const wchar_t* reason = L"backup") {
    // The first comment line holds the local time and whether the key was there, as in ";
    // vorlane-backup 2026-12-31 10:20:30 key-absent". The blank line added at the return closes
    // the notes before the first key.
    std::wstring text =
        kHeader + L"; vorlane-backup " + made + (absent ? L" key-absent\r\n" : L" key-present\r\n");
    // `utc` and `reason` are read only here, so own_snapshot may pass a null reason as long as its
    // sequence is null too.
    if (sequence)
        text +=
            std::wstring(L"; vorlane-history ") + sequence + L" " + utc + L"Z " + reason + L"\r\n";
    return text + L"\r\n";
}

// The UTC time stays 2027-01-04 05:30:12 whatever `made` says. The listing test relies on such
// files still being taken as the player's own, so the two times need not agree.
std::string own_snapshot(const wchar_t* made, const wchar_t* sequence, const wchar_t* reason) {
    return utf16(noted(made, false, sequence, L"2027-01-04 05:30:12", reason) + kGameLine +
                 L"\r\n" + kOwnSettings);
}

// The day of the week and the milliseconds are left out: a note is written to the second and holds
// neither.
bool same_second(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

// Gives an existing file a last write time and leaves its creation and access times alone.
// ASSERT_* returns from this function only, so the calling test goes on after a failure here, with
// the time not set.
void set_write_time(const std::wstring& path, const SYSTEMTIME& utc) {
    FILETIME time;
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &time));
    // FILE_WRITE_ATTRIBUTES is all that SetFileTime needs; the contents are not opened for
    // writing.
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
    CloseHandle(file);
}

SYSTEMTIME g_local, g_utc;
// Gives both times in one call, from the globals that SetUp fills. They lie eight hours apart, so
// a local time written where UTC belongs, or the other way round, shows up in the bytes compared.
void fixed_clock(SYSTEMTIME& local, SYSTEMTIME& utc) {
    local = g_local;
    utc = g_utc;
}

// Pauses are recorded and not waited for, which lets the tests use up the whole retry time at no
// cost.
std::vector<DWORD> g_pauses;
void count_pause(DWORD milliseconds) { g_pauses.push_back(milliseconds); }

// A read that succeeded: the error keeps its default. The tree is moved in, so a test that needs
// its tree again passes copy_tree of it.
TreeRead key_holding(RegistryTree tree) {
    TreeRead read;
    read.present = true;
    read.tree = std::move(tree);
    return read;
}

// A TreeRead with nothing set stands for a key that is not there; write_snapshot turns it into a
// key-absent note.
TreeRead key_absent() { return {}; }

// The game's key as the write tests have it, and the file they expect.
RegistryTree written_tree() {
    // Must match written_file line for line: the keys in this order, 1 as dword:00000001 and 0x500
    // as dword:00000500. A change to one needs the same change in the other.
    return values::make_tree(
        {{kGamePath, {{L"a", REG_DWORD, values::dword(1)}}},
         {kSettingsPath, {{L"ScreenWidth", REG_DWORD, values::dword(0x500)}}}});
}
// The number padded to six digits, then the local time of the fixed clock: 2027-01-04 13:30:12
// becomes 20270104-133012. The tests that expect this name pass 7 to write_snapshot.
const std::wstring kWrittenName = L"CSO2-000007-20270104-133012.reg";
// The whole file, mark included, since the tests compare it byte for byte. Local time stands in
// the first note and UTC, with its Z, in the second. The sequence here has to be the one in the
// file's name.
std::string written_file(const wchar_t* sequence = L"000007", const wchar_t* reason = L"backup") {
    return utf16(kHeader + L"; vorlane-backup 2027-01-04 13:30:12 key-present\r\n" +
                 L"; vorlane-history " + sequence + L" 2027-01-04 05:30:12Z " + reason + L"\r\n" +
                 L"\r\n" + kGameLine + L"\"a\"=dword:00000001\r\n\r\n" + kSettingsLine +
                 L"\"ScreenWidth\"=dword:00000500\r\n\r\n");
}

// Each test gets a temp folder of its own as the profile folder, a clock that stands still and
// pauses that are only counted. Names and contents of written files can therefore be given as
// constants.
class SnapshotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_local = at(2027, 1, 4, 13, 30, 12);
        g_utc = at(2027, 1, 4, 5, 30, 12);
        use_clock(fixed_clock);
        g_pauses.clear();
        use_pause(count_pause);
    }
    // The clock and the pause are set for the whole program, not for one object, so both are taken
    // out before another test runs.
    void TearDown() override {
        use_clock(nullptr);
        use_pause(nullptr);
    }

    std::wstring in_profile(const std::wstring& name) const { return temp_.path() + L"\\" + name; }
    std::wstring folder() const { return temp_.path() + L"\\Vorlane-backups"; }
    std::wstring in_history(const std::wstring& name) const { return folder() + L"\\" + name; }
    // The result is not looked at. Tests that put files into the history themselves need this
    // call; those that only write a snapshot do not, as write_snapshot makes the folder.
    void make_folder() const { CreateDirectoryW(folder().c_str(), nullptr); }
    // Sorted, so that a comparison does not depend on the order in which the folder is listed.
    std::vector<std::wstring> folder_names() const {
        std::vector<std::wstring> names = files::listing(folder());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string bytes_of(const std::wstring& path) const {
        const std::vector<std::uint8_t> bytes = files::read_file(path);
        return {bytes.begin(), bytes.end()};
    }

    // Has to stay above history_: members are initialized in the order they are declared, and
    // history_ is built from this folder's path.
    files::ScopedTempFolder temp_{L"vorlane-snapshot-test"};
    History history_ = history_in(temp_.path().c_str());
};

// Each case puts one thing at the same path and judges it. A header without keys is NoSettings or
// Ambiguous depending on whether the game's key is there now, unless a key-absent note settles it.
// A file with keys has to name the game's key itself, not just the subkey, and counts as a preset
// only when the opt in Settings matches the preset's in every byte.
TEST_F(SnapshotTest, JudgesAFileByWhatItHolds) {
    const std::wstring path = in_profile(L"CSO2-backup.reg");
    const std::wstring high_spec = hex_line(L"opt", presets::kHighSpecOpt);
    std::vector<std::uint8_t> near_high_spec(presets::kHighSpecOpt.begin(),
                                             presets::kHighSpecOpt.end());
    // Flips the lowest bit of one byte, so the length and all other bytes still match the preset.
    // A comparison of the length or of the beginning alone would take it for the preset.
    near_high_spec[100] ^= 1;
    // `bytes` is not used when `folder` is set. `key_now` says whether the game's key is there at
    // the time of judging; it changes the outcome only for files that are a bare header. The case
    // above the size limit is two bytes over it: the mark and then kLargestScript blanks.
    const struct {
        const char* what;
        std::string bytes;
        bool folder;
        bool locked; // held open without sharing, as another program may
        bool key_now;
        Holds holds;
        DWORD error;
    } cases[] = {
        {"a folder", "", true, false, true, Holds::NotBackup, ERROR_DIRECTORY},
        {"an empty file", "", false, false, true, Holds::NotBackup, ERROR_SUCCESS},
        {"a text file", "hello\r\n", false, false, true, Holds::NotBackup, ERROR_SUCCESS},
        {"held open by another program", utf16(kHeader + kGameLine), false, true, true,
         Holds::NotBackup, ERROR_SHARING_VIOLATION},
        {"larger than any script", "\xff\xfe" + std::string(kLargestScript, ' '), false, false,
         true, Holds::NotBackup, ERROR_FILE_TOO_LARGE},
        {"an export by reg", utf16(kHeader + kGameLine + L"\r\n" + kOwnSettings), false, false,
         true, Holds::PlayersOwn, ERROR_SUCCESS},
        {"the subkey alone", utf16(kHeader + kOwnSettings), false, false, true, Holds::NotBackup,
         ERROR_SUCCESS},
        {"another key's export",
         utf16(kHeader +
               L"[HKEY_CURRENT_USER\\Software\\NEXON\\Other]\r\n\"a\"=dword:00000001\r\n"),
         false, false, true, Holds::NotBackup, ERROR_SUCCESS},
        {"bare REGEDIT4, game has settings", "REGEDIT4\r\n", false, false, true, Holds::Ambiguous,
         ERROR_SUCCESS},
        {"bare REGEDIT4 with a blank, no settings", "REGEDIT4 \r\n", false, false, false,
         Holds::NoSettings, ERROR_SUCCESS},
        {"a header alone, game has settings", utf16(kHeader), false, false, true, Holds::Ambiguous,
         ERROR_SUCCESS},
        {"a header alone, no settings", utf16(kHeader), false, false, false, Holds::NoSettings,
         ERROR_SUCCESS},
        {"our empty backup, game has settings now", utf16(noted(L"2026-12-31 10:20:30", true)),
         false, false, true, Holds::NoSettings, ERROR_SUCCESS},
        {"a note of an absent key over keys",
         utf16(noted(L"2026-12-31 10:20:30", true) + kGameLine + L"\r\n"), false, false, true,
         Holds::NotBackup, ERROR_SUCCESS},
        {"REGEDIT4 with keys", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\NEXON\\CSO2]\r\n",
         false, false, true, Holds::NotBackup, ERROR_SUCCESS},
        {"the high-spec opt in Settings",
         utf16(kHeader + kGameLine + L"\r\n" + kSettingsLine + high_spec + L"\r\n"), false, false,
         true, Holds::Preset, ERROR_SUCCESS},
        {"one byte off the high-spec opt",
         utf16(kHeader + kGameLine + L"\r\n" + kSettingsLine +
               hex_line(L"opt", {near_high_spec.data(), near_high_spec.size()}) + L"\r\n"),
         false, false, true, Holds::PlayersOwn, ERROR_SUCCESS},
        // A restore by import leaves the default preset's opt below Temp.
        {"the default preset's opt below Temp",
         utf16(kHeader + kGameLine + L"\r\n" + kOwnSettings +
               L"[HKEY_CURRENT_USER\\Software\\NEXON\\CSO2\\CSO2Launcher\\Temp]\r\n" +
               hex_line(L"opt", presets::kDefaultOpt) + L"\r\n"),
         false, false, true, Holds::PlayersOwn, ERROR_SUCCESS},
        {"the high-spec opt in another key",
         utf16(kHeader + kGameLine + L"\r\n" +
               L"[HKEY_CURRENT_USER\\Software\\NEXON\\CSO2\\Old]\r\n" + high_spec + L"\r\n"),
         false, false, true, Holds::PlayersOwn, ERROR_SUCCESS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before left at the path. DeleteFileW does not remove folders and is
        // there for the plain files; where there is nothing to delete it just fails.
        files::remove_tree(path);
        DeleteFileW(path.c_str());
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.folder) {
            CreateDirectoryW(path.c_str(), nullptr);
        } else {
            files::write_file(path, c.bytes);
        }
        // Opened only after the file is written, as a share mode of 0 makes every later open fail
        // with ERROR_SHARING_VIOLATION, the test's own included.
        if (c.locked)
            held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        // Only `present` is set and the tree stays empty: that the key exists is enough to make a
        // bare header ambiguous.
        TreeRead now;
        now.present = c.key_now;
        const Snapshot s =
            judge_snapshot(path.c_str(), L"CSO2-backup.reg", Origin::EarlierBackup, now);
        // Closed before the next case, whose DeleteFileW would fail on a file still held open like
        // this.
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        EXPECT_EQ(s.holds, c.holds);
        EXPECT_EQ(s.error, c.error);
        EXPECT_EQ(s.origin, Origin::EarlierBackup);
        EXPECT_STREQ(s.name.get(), L"CSO2-backup.reg");
        // In these cases key_absent goes with NoSettings alone; a bare header judged Ambiguous
        // does not set it.
        EXPECT_EQ(s.key_absent, c.holds == Holds::NoSettings);
        // The tree is handed out only for PlayersOwn and Preset. The export of another key has
        // keys in it as well, but its snapshot comes back with an empty tree.
        EXPECT_EQ(s.tree.keys.empty(), c.holds != Holds::PlayersOwn && c.holds != Holds::Preset);
    }
}

TEST_F(SnapshotTest, TakesTheTimeFromTheNoteElseFromTheFile) {
    const std::wstring noted_path = in_profile(L"CSO2-backup.reg");
    files::write_file(noted_path, own_snapshot(L"2026-12-31 10:20:30", L"000003", L"backup"));
    // Years away from the time in the note, so the result shows which of the two was used.
    set_write_time(noted_path, at(2020, 1, 1, 0, 0, 0));
    const Snapshot from_note =
        judge_snapshot(noted_path.c_str(), L"CSO2-backup.reg", Origin::Backup, key_absent());
    EXPECT_TRUE(from_note.made_known);
    EXPECT_TRUE(same_second(from_note.made, at(2026, 12, 31, 10, 20, 30)));
    // The name CSO2-backup.reg has no number in it, so the 3 can only come from the history line.
    EXPECT_EQ(from_note.sequence, 3u);

    const std::wstring exported = in_profile(L"CSO2-backup-new-20260304-050607.reg");
    files::write_file(exported, utf16(kHeader + kGameLine + L"\r\n" + kOwnSettings));
    // A file's write time is UTC, but `made` is local. The expected value is converted with the
    // machine's own time zone, so the test holds in whatever zone it runs.
    const SYSTEMTIME utc = at(2026, 3, 4, 5, 6, 7);
    set_write_time(exported, utc);
    SYSTEMTIME local{};
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local));
    const Snapshot from_file =
        judge_snapshot(exported.c_str(), L"x.reg", Origin::EarlierBackup, key_absent());
    EXPECT_EQ(from_file.holds, Holds::PlayersOwn);
    EXPECT_TRUE(from_file.made_known);
    EXPECT_TRUE(same_second(from_file.made, local));
    ASSERT_EQ(from_file.tree.keys.size(), 2u);
    // Compared as text, so a failure shows the key or value that differs. The game's key has no
    // values of its own and must still be in the tree.
    EXPECT_EQ(values::describe(from_file.tree),
              values::describe(values::make_tree(
                  {{kGamePath, {}},
                   {kSettingsPath, {{L"ScreenWidth", REG_DWORD, values::dword(0x500)}}}})));
}

// Files sit in two places, the profile folder and the history folder, and are written in an order
// that is not the expected one. The list must give the profile's files first, by time, then the
// history's by number, leave out what is no snapshot, and touch nothing on the way.
TEST_F(SnapshotTest, ListsEarlierFilesByTimeThenTheHistoryByNumber) {
    // The profile folder, as earlier releases left it.
    const struct {
        const wchar_t* name;
        std::string bytes;
    } earlier[] = {
        {L"CSO2-backup.reg", own_snapshot(L"2026-12-31 10:20:30", nullptr, nullptr)},
        {L"CSO2-backup-set-aside-20261101-080000.reg",
         own_snapshot(L"2026-11-01 08:00:00", nullptr, nullptr)},
        // The same second as CSO2-backup.reg: the name decides.
        {L"CSO2-backup-new-20261231-102030.reg",
         own_snapshot(L"2026-12-31 10:20:30", nullptr, nullptr)},
        {L"CSO2-before-restore-20261215-000000.reg",
         own_snapshot(L"2026-12-15 00:00:00", nullptr, nullptr)},
        // An export without a note: the file's time, set below.
        {L"CSO2-before-restore-20261201-000000-in-progress.reg",
         utf16(kHeader + kGameLine + L"\r\n" + kOwnSettings)},
        {L"CSO2-other.reg", own_snapshot(L"2026-10-01 00:00:00", nullptr, nullptr)},
        {L"notes.txt", "hello"},
    };
    for (const auto& file : earlier)
        files::write_file(in_profile(file.name), file.bytes);
    // Comes after the writing, which would set the time anew. Noon on 1 December stays between the
    // files of 1 November and 15 December in every time zone.
    set_write_time(in_profile(L"CSO2-before-restore-20261201-000000-in-progress.reg"),
                   at(2026, 12, 1, 12, 0, 0));

    make_folder();
    const struct {
        const wchar_t* name;
        std::string bytes;
    } own[] = {
        // The clock was set back between 1 and 2: the number decides.
        {L"CSO2-000001-20270104-133012.reg",
         own_snapshot(L"2027-01-04 13:30:12", L"000001", L"backup")},
        {L"CSO2-000002-20260101-000000.reg",
         own_snapshot(L"2026-01-01 00:00:00", L"000002", L"before-restore")},
        {L"CSO2-000010-20270105-000000.reg",
         own_snapshot(L"2027-01-05 00:00:00", L"000010", L"before-put-back")},
        // One number twice: a plain comparison would put "-2" first.
        {L"CSO2-000012-20270106-000000-2.reg",
         own_snapshot(L"2027-01-06 00:00:01", L"000012", L"backup")},
        {L"CSO2-000012-20270106-000000.reg",
         own_snapshot(L"2027-01-06 00:00:00", L"000012", L"backup")},
        // Its name and its note disagree; and one without a history line.
        {L"CSO2-000011-20270105-120000.reg",
         own_snapshot(L"2027-01-05 12:00:00", L"000007", L"backup")},
        {L"copied.reg", own_snapshot(L"2026-06-01 00:00:00", nullptr, nullptr)},
        // No snapshots.
        {L"CSO2-000013-20270107-000000.reg.partial",
         own_snapshot(L"2027-01-07 00:00:00", L"000013", L"backup")},
        {L"restore-journal.txt", "vorlane-backup restore journal 1\r\n"},
        {L"answered-CSO2-before-restore-20261201-000000-in-progress.reg.txt", ""},
        {L"lock", ""},
    };
    for (const auto& file : own)
        files::write_file(in_history(file.name), file.bytes);

    // Taken after all files are made and before the listing, for the comparison at the end.
    const std::vector<std::wstring> profile_before = files::listing(temp_.path());
    // Starts as a failure, so the check for ERROR_SUCCESS passes only if list_history sets the
    // value.
    DWORD error = ERROR_GEN_FAILURE;
    const HeapVector<Snapshot> list =
        list_history(history_, key_holding(values::make_tree({{kGamePath, {}}})), &error);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));

    // CSO2-other.reg, notes.txt, the .partial, the journal, the answer and the lock are missing on
    // purpose. The two files of 31 December tie on time, and the shorter name comes first although
    // '-' sorts before '.'; number 12 ties the same way. copied.reg has no number, counts as 0 and
    // so leads the history's part.
    const struct {
        const wchar_t* name;
        Origin origin;
        Holds holds;
        std::uint32_t sequence;
    } expected[] = {
        {L"CSO2-backup-set-aside-20261101-080000.reg", Origin::EarlierBackup, Holds::PlayersOwn, 0},
        {L"CSO2-before-restore-20261201-000000-in-progress.reg", Origin::EarlierUnfinished,
         Holds::PlayersOwn, 0},
        {L"CSO2-before-restore-20261215-000000.reg", Origin::EarlierBeforeRestore,
         Holds::PlayersOwn, 0},
        {L"CSO2-backup.reg", Origin::EarlierBackup, Holds::PlayersOwn, 0},
        {L"CSO2-backup-new-20261231-102030.reg", Origin::EarlierBackup, Holds::PlayersOwn, 0},
        {L"copied.reg", Origin::Backup, Holds::NotBackup, 0},
        {L"CSO2-000001-20270104-133012.reg", Origin::Backup, Holds::PlayersOwn, 1},
        {L"CSO2-000002-20260101-000000.reg", Origin::BeforeRestore, Holds::PlayersOwn, 2},
        {L"CSO2-000010-20270105-000000.reg", Origin::BeforePutBack, Holds::PlayersOwn, 10},
        {L"CSO2-000011-20270105-120000.reg", Origin::Backup, Holds::NotBackup, 11},
        {L"CSO2-000012-20270106-000000.reg", Origin::Backup, Holds::PlayersOwn, 12},
        {L"CSO2-000012-20270106-000000-2.reg", Origin::Backup, Holds::PlayersOwn, 12},
    };
    // Has to stop the test on a mismatch, as the loop reads expected[i] for each entry of the
    // list.
    ASSERT_EQ(list.size(), std::size(expected));
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(list[i].name.get(), expected[i].name);
        EXPECT_EQ(list[i].origin, expected[i].origin);
        EXPECT_EQ(list[i].holds, expected[i].holds);
        // For CSO2-000011 the number is the 11 of the name, not the 7 in its note; the
        // disagreement makes the file NotBackup but leaves it in the list.
        EXPECT_EQ(list[i].sequence, expected[i].sequence);
    }
    // Entries 0 to 4 have paths in the profile folder; from 5 on, where copied.reg stands, they
    // are in the history folder. One path of each kind is checked.
    EXPECT_STREQ(list[0].path.get(),
                 in_profile(L"CSO2-backup-set-aside-20261101-080000.reg").c_str());
    EXPECT_STREQ(list[6].path.get(), in_history(L"CSO2-000001-20270104-133012.reg").c_str());
    // One more than the highest number listed, 12. The .partial with number 13 is not in the list
    // and so does not use that number up.
    EXPECT_EQ(next_sequence(list), 13u);

    // Listing renames, moves and changes nothing.
    EXPECT_EQ(files::listing(temp_.path()), profile_before);
    // The listing of names would miss a file rewritten in place, so the contents are compared too.
    for (const auto& file : earlier)
        EXPECT_EQ(bytes_of(in_profile(file.name)), file.bytes);
    for (const auto& file : own)
        EXPECT_EQ(bytes_of(in_history(file.name)), file.bytes);
}

// The history folder does not exist here, which is an empty history and no error. The first number
// is 1, which keeps 0 for files without a number.
TEST_F(SnapshotTest, ListsNothingWhereThereIsNoHistoryYet) {
    DWORD error = ERROR_GEN_FAILURE;
    EXPECT_EQ(list_history(history_, key_absent(), &error).size(), 0u);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(next_sequence({}), 1u);
}

// A snapshot without a file behind it, with just the fields that the choices below look at. The
// path, time and number keep their defaults, so the order in the vector alone says which one is
// newer.
Snapshot stand_in(const wchar_t* name, Origin origin, Holds holds, RegistryTree tree = {}) {
    Snapshot s;
    s.name = join_texts({name});
    s.origin = origin;
    s.holds = holds;
    s.tree = std::move(tree);
    return s;
}

// The search goes for the newest entry that passes two tests: its origin is Backup or
// EarlierBackup, and it holds the player's own settings or none. In the third case seven newer
// entries each fail one of them, which leaves index 0. No entry that passes means a null pointer.
TEST(SnapshotChoiceTest, TheDefaultTargetIsTheNewestBackupOfThePlayersOwn) {
    const struct {
        const char* what;
        std::vector<std::pair<Origin, Holds>> history; // oldest first
        int expected;                                  // index, or -1
    } cases[] = {
        {"nothing", {}, -1},
        {"the newest backup",
         {{Origin::EarlierBackup, Holds::PlayersOwn}, {Origin::Backup, Holds::PlayersOwn}},
         1},
        {"newer ones that are not the player's own backups",
         {{Origin::EarlierBackup, Holds::PlayersOwn},
          {Origin::Backup, Holds::Preset},
          {Origin::EarlierUnfinished, Holds::PlayersOwn},
          {Origin::EarlierBeforeRestore, Holds::PlayersOwn},
          {Origin::BeforeRestore, Holds::PlayersOwn},
          {Origin::BeforePutBack, Holds::NoSettings},
          {Origin::EarlierBackup, Holds::Ambiguous},
          {Origin::Backup, Holds::NotBackup}},
         0},
        {"a backup made while the game had no settings",
         {{Origin::Backup, Holds::PlayersOwn}, {Origin::Backup, Holds::NoSettings}},
         1},
        {"only presets and unfinished ones",
         {{Origin::Backup, Holds::Preset}, {Origin::EarlierUnfinished, Holds::PlayersOwn}},
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeapVector<Snapshot> history;
        for (const auto& [origin, holds] : c.history)
            history.push_back(stand_in(L"x.reg", origin, holds));
        const Snapshot* target = default_target(history);
        if (c.expected < 0) {
            EXPECT_EQ(target, nullptr);
        } else {
            // The address is compared, not the contents: the target points into the history, so it
            // is good only while that vector is left unchanged.
            EXPECT_EQ(target, &history[static_cast<std::size_t>(c.expected)]);
        }
    }
}

// `own` is in the history twice, at 0 as a backup and at 3 as a before-restore file, so the index
// found tells which entries were considered.
TEST(SnapshotChoiceTest, FindsByNameAndByContent) {
    const RegistryTree own = values::make_tree(
        {{kGamePath, {}}, {kSettingsPath, {{L"ScreenWidth", REG_DWORD, values::dword(0x500)}}}});
    // The same values, the keys in another order and the names in another case.
    const RegistryTree own_reordered =
        values::make_tree({{L"hkey_current_user\\software\\nexon\\cso2\\SETTINGS",
                            {{L"screenwidth", REG_DWORD, values::dword(0x500)}}},
                           {kGamePath, {}}});
    // Differs from `own` in one value only, 0x501 for 0x500.
    const RegistryTree other = values::make_tree(
        {{kGamePath, {}}, {kSettingsPath, {{L"ScreenWidth", REG_DWORD, values::dword(0x501)}}}});
    HeapVector<Snapshot> history;
    history.push_back(
        stand_in(L"CSO2-backup.reg", Origin::EarlierBackup, Holds::PlayersOwn, copy_tree(own)));
    history.push_back(stand_in(L"CSO2-000001-a.reg", Origin::Backup, Holds::NoSettings));
    history.push_back(
        stand_in(L"CSO2-000002-a.reg", Origin::Backup, Holds::PlayersOwn, copy_tree(other)));
    history.push_back(
        stand_in(L"CSO2-000003-a.reg", Origin::BeforeRestore, Holds::PlayersOwn, copy_tree(own)));
    history.push_back(stand_in(L"CSO2-000004-a.reg", Origin::Backup, Holds::NotBackup));

    // File names on Windows ignore case, and so does this search.
    EXPECT_EQ(named(history, L"cso2-000002-A.REG"), &history[2]);
    EXPECT_EQ(named(history, L"CSO2-000005-a.reg"), nullptr);

    // With false the newest equal entry wins, index 3, whatever its origin. With true the
    // before-restore file is passed over and the backup at 0 is found. Both calls use the
    // reordered tree, so neither the order of keys nor the case of names may count.
    EXPECT_EQ(equal_to_key(history, key_holding(copy_tree(own_reordered)), false), &history[3]);
    EXPECT_EQ(equal_to_key(history, key_holding(copy_tree(own_reordered)), true), &history[0]);
    EXPECT_EQ(equal_to_key(history, key_holding(copy_tree(other)), true), &history[2]);
    // An absent key equals a snapshot that says there were no settings.
    EXPECT_EQ(equal_to_key(history, key_absent(), true), &history[1]);
    // The game's key without its Settings is still a key that exists. It must match neither the
    // NoSettings entry nor the NotBackup one, whose tree is empty.
    const RegistryTree neither = values::make_tree({{kGamePath, {}}});
    EXPECT_EQ(equal_to_key(history, key_holding(copy_tree(neither)), false), nullptr);
    // `present` is false here as it is for an absent key; only the error tells them apart. Without
    // a look at the error, a key that could not be read would match the NoSettings entry at 1.
    TreeRead unreadable;
    unreadable.error = ERROR_ACCESS_DENIED;
    EXPECT_EQ(equal_to_key(history, unreadable, false), nullptr);
}

// The plain case from end to end: the result, the only file left in the folder, its bytes, and
// then the same file read back through list_history.
TEST_F(SnapshotTest, WritesAProvenSnapshotUnderItsNumberAndTime) {
    const SnapshotWritten written =
        write_snapshot(history_, key_holding(written_tree()), Reason::Backup, 7);
    EXPECT_EQ(written.step, Step::None);
    EXPECT_EQ(written.error, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_STREQ(written.name.get(), kWrittenName.c_str());
    EXPECT_STREQ(written.path.get(), in_history(kWrittenName).c_str());
    EXPECT_TRUE(written.leftover.absent());
    // A single name, so the .partial used while writing is gone as well.
    EXPECT_EQ(folder_names(), std::vector<std::wstring>{kWrittenName});
    EXPECT_EQ(bytes_of(in_history(kWrittenName)), written_file());

    const HeapVector<Snapshot> list = list_history(history_, key_absent());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].origin, Origin::Backup);
    EXPECT_EQ(list[0].holds, Holds::PlayersOwn);
    EXPECT_EQ(list[0].sequence, 7u);
    // The number passed in was 7, and the listing has to lead to 8 for the next snapshot.
    EXPECT_EQ(next_sequence(list), 8u);
}

// The reason goes out as the text before-put-back and comes back as Origin::BeforePutBack, so
// writer and reader must agree on the word.
TEST_F(SnapshotTest, WritesTheReasonAndAnAbsentKey) {
    const SnapshotWritten written =
        write_snapshot(history_, key_absent(), Reason::BeforePutBack, 12);
    EXPECT_EQ(written.step, Step::None);
    EXPECT_STREQ(written.name.get(), L"CSO2-000012-20270104-133012.reg");
    EXPECT_EQ(bytes_of(in_history(L"CSO2-000012-20270104-133012.reg")),
              utf16(kHeader + L"; vorlane-backup 2027-01-04 13:30:12 key-absent\r\n" +
                    L"; vorlane-history 000012 2027-01-04 05:30:12Z before-put-back\r\n\r\n"));
    // The game's key is there at this point, which would make a bare header Ambiguous. The
    // key-absent note decides instead, and the file is NoSettings.
    const HeapVector<Snapshot> list =
        list_history(history_, key_holding(values::make_tree({{kGamePath, {}}})));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].origin, Origin::BeforePutBack);
    EXPECT_EQ(list[0].holds, Holds::NoSettings);
}

// Number 7 is taken by a finished file and 8 by a .partial, so the snapshot becomes 9. Either kind
// of file rules a number out, and both must still hold their old bytes afterwards.
TEST_F(SnapshotTest, TakesTheNextNumberWhereTheNameIsTakenAndReplacesNothing) {
    make_folder();
    // A file with the name, and a .partial a power cut left for the next one.
    files::write_file(in_history(kWrittenName), "someone else's");
    files::write_file(in_history(L"CSO2-000008-20270104-133012.reg.partial"), "cut");
    const SnapshotWritten written =
        write_snapshot(history_, key_holding(written_tree()), Reason::Backup, 7);
    EXPECT_EQ(written.step, Step::None);
    EXPECT_STREQ(written.name.get(), L"CSO2-000009-20270104-133012.reg");
    // The history line inside has to move on to 000009 with the name; a file whose two numbers
    // disagree is listed as NotBackup.
    EXPECT_EQ(bytes_of(in_history(L"CSO2-000009-20270104-133012.reg")), written_file(L"000009"));
    EXPECT_EQ(bytes_of(in_history(kWrittenName)), "someone else's");
    EXPECT_EQ(bytes_of(in_history(L"CSO2-000008-20270104-133012.reg.partial")), "cut");
}

// Another program makes a file of the snapshot's name between the look and
// the rename: the rename must fail rather than replace it.
class NameTakenAtTheRename final : public vorlane::testing::PassingFiles {
  public:
    // Makes the other file on the first call only, right before the real rename. A later attempt
    // under another name meets no such file and may succeed.
    DWORD move(const wchar_t* from, const wchar_t* to) override {
        if (!taken_) {
            taken_ = true;
            files::write_file(to, "made meanwhile");
        }
        return files_.move(from, to);
    }

  private:
    bool taken_ = false;
};

TEST_F(SnapshotTest, ANameTakenAtTheRenameIsNeverReplaced) {
    make_folder();
    SnapshotWritten written;
    {
        // Nothing hands this object to write_snapshot: it takes effect by being alive. The block
        // ends its life before the checks read the folder.
        NameTakenAtTheRename race;
        written = write_snapshot(history_, key_holding(written_tree()), Reason::Backup, 7);
    }
    EXPECT_EQ(bytes_of(in_history(kWrittenName)), "made meanwhile");
    // Both outcomes are allowed, a failure or a snapshot under another name. What must hold either
    // way is the check above: the other program's file keeps its contents.
    if (written.step == Step::None) {
        EXPECT_STRNE(written.name.get(), kWrittenName.c_str());
        EXPECT_EQ(bytes_of(in_history(written.name.get())).empty(), false);
    }
}

// Two refusals, one found while reading the key and one while writing the script. Each must say
// why, and the folder must stay empty, without even a .partial.
TEST_F(SnapshotTest, RefusesAKeyNoScriptCanHoldBeforeAnyFileIsMade) {
    // The tree is a good one, so only the error and the refusal set below can stop the write.
    TreeRead refused = key_holding(written_tree());
    refused.error = ERROR_INVALID_DATA;
    refused.refusal = Refusal::NameWithNul;
    refused.refused_at = join_texts({L"HKEY_CURRENT_USER\\Software\\NEXON\\CSO2\\Settings"});
    const SnapshotWritten by_key = write_snapshot(history_, refused, Reason::Backup, 1);
    EXPECT_NE(by_key.step, Step::None);
    EXPECT_EQ(by_key.refusal, Refusal::NameWithNul);
    // The key at fault is passed on from refused_at, so a message can name it.
    EXPECT_STREQ(by_key.where.get(), L"HKEY_CURRENT_USER\\Software\\NEXON\\CSO2\\Settings");

    // 6 MB of binary data takes three characters a byte, two bytes each.
    const SnapshotWritten by_size = write_snapshot(
        history_,
        key_holding(values::make_tree(
            {{kGamePath, {{L"big", REG_BINARY, values::Bytes(6 * 1024 * 1024, 0xab)}}}})),
        Reason::Backup, 1);
    EXPECT_EQ(by_size.step, Step::WriteFile);
    EXPECT_EQ(by_size.refusal, Refusal::TooLarge);
    // Without a snapshot there is no path that a caller could take for one.
    EXPECT_TRUE(by_size.path.absent());
    EXPECT_EQ(folder_names(), std::vector<std::wstring>{});
}

// What is read back after the write is made to differ from what was written. The snapshot must
// then fail at VerifyFile and never get its name, even where the difference would not matter to an
// import.
TEST_F(SnapshotTest, NamesNoSnapshotWhoseReadBackDiffers) {
    const std::string other_values = written_file();
    std::string changed = other_values;
    // "a"=dword:00000001 read back as 00000002: a whole file, other values.
    const std::string one = utf16(L"dword:00000001").substr(2);
    // The replacement is as long as the original, so a check of the file's size alone would not
    // notice it.
    changed.replace(changed.find(one), one.size(), utf16(L"dword:00000002").substr(2));
    std::string with_lf;
    // Goes through the file one unit of two bytes at a time and drops each CR. The length given
    // for "\r\0" is needed: without it the string would end at its NUL and hold one byte.
    for (std::size_t i = 0; i < other_values.size(); i += 2)
        if (other_values.compare(i, 2, std::string("\r\0", 2)) != 0)
            with_lf.append(other_values, i, 2);
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes; // none: the file cut short
        bool removable;
    } lies[] = {
        {"other values", as_bytes(changed), true},
        {"cut short", {}, true},
        // What an import would take the same way, in other bytes.
        {"LF line ends", as_bytes(with_lf), true},
        {"other values, and the file held for good", as_bytes(changed), false},
    };
    for (const auto& lie : lies) {
        SCOPED_TRACE(lie.what);
        // Done before LyingFiles is in place, and needed because the last case leaves a .partial
        // behind.
        files::remove_tree(folder());
        LyingFiles disk;
        if (lie.bytes.empty()) {
            disk.read_cut(1, written_file().size() / 2);
        } else {
            disk.read_gives(1, lie.bytes);
        }
        // Removal fails every time from here on, so the .partial cannot be cleaned up and has to
        // be reported in `leftover`.
        if (!lie.removable) disk.fail_removes(LyingFiles::kNever);
        const SnapshotWritten written =
            write_snapshot(history_, key_holding(written_tree()), Reason::Backup, 7);
        EXPECT_EQ(written.step, Step::VerifyFile);
        EXPECT_EQ(written.error, static_cast<DWORD>(ERROR_FILE_CORRUPT));
        EXPECT_TRUE(written.name.absent());
        // Never the snapshot's name; the .partial only where it cannot go, and told.
        const std::wstring partial = kWrittenName + L".partial";
        EXPECT_EQ(folder_names(),
                  lie.removable ? std::vector<std::wstring>{} : std::vector<std::wstring>{partial});
        // An absent leftover reads as an empty text through get(), hence the L"" where the file
        // could be removed.
        EXPECT_STREQ(written.leftover.get(), lie.removable ? L"" : in_history(partial).c_str());
        EXPECT_EQ(list_history(history_, key_absent()).size(), 0u);
    }
}

// Three runs with a fresh folder each: the rename fails three times, then for good, then for good
// together with the removal of the .partial.
TEST_F(SnapshotTest, ARenameHeldByAScannerIsTriedAgainForABoundedTime) {
    {
        LyingFiles disk;
        disk.fail_moves(3);
        const SnapshotWritten written =
            write_snapshot(history_, key_holding(written_tree()), Reason::Backup, 7);
        EXPECT_EQ(written.step, Step::None);
        EXPECT_STREQ(written.name.get(), kWrittenName.c_str());
        // Three failures and the call that works, with a pause after each failure: 10, 20 and 40
        // ms.
        EXPECT_EQ(disk.moves(), 4);
        EXPECT_EQ(g_pauses, (std::vector<DWORD>{10, 20, 40}));
        EXPECT_EQ(folder_names(), std::vector<std::wstring>{kWrittenName});
        EXPECT_EQ(bytes_of(in_history(kWrittenName)), written_file());
    }
    files::remove_tree(folder());
    // Without this the 70 ms of the first run would count towards the total checked below.
    g_pauses.clear();
    {
        LyingFiles disk;
        disk.fail_moves(LyingFiles::kNever);
        const SnapshotWritten written =
            write_snapshot(history_, key_holding(written_tree()), Reason::Backup, 7);
        EXPECT_EQ(written.step, Step::NameFile);
        EXPECT_EQ(written.error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_TRUE(written.name.absent());
        // When the rename is given up, the .partial is removed, so nothing is left to report.
        EXPECT_TRUE(written.leftover.absent());
        DWORD waited = 0;
        for (DWORD pause : g_pauses)
            waited += pause;
        // Equal, not just below: the last pause is cut so that the sum comes to the limit exactly.
        EXPECT_EQ(waited, kLongestRetry);
        EXPECT_EQ(folder_names(), std::vector<std::wstring>{});
    }
    files::remove_tree(folder());
    {
        LyingFiles disk;
        disk.fail_moves(LyingFiles::kNever);
        disk.fail_removes(LyingFiles::kNever);
        const SnapshotWritten written =
            write_snapshot(history_, key_holding(written_tree()), Reason::Backup, 7);
        // The step is still the rename, the failure that came first. The error of the removal goes
        // to leftover_error and does not take its place.
        EXPECT_EQ(written.step, Step::NameFile);
        const std::wstring partial = in_history(kWrittenName + L".partial");
        EXPECT_STREQ(written.leftover.get(), partial.c_str());
        EXPECT_EQ(written.leftover_error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_EQ(folder_names(), std::vector<std::wstring>{kWrittenName + L".partial"});
        // A leftover .partial is no snapshot.
        EXPECT_EQ(list_history(history_, key_absent()).size(), 0u);
    }
}

// Cuts the power at the first file call, then in a new run at the second, and so on, until a run
// ends before its cut comes. That covers each call write_snapshot makes without this test knowing
// how many there are. All of it is done twice, the second time with `torn` set.
TEST_F(SnapshotTest, APowerCutAtAnyCallLeavesNoSnapshotOrAProvenOne) {
    for (bool torn : {false, true}) {
        bool finished = false;
        // The limit of 100 only keeps the loop from running on for ever; `finished` is checked
        // after it, so reaching the limit fails the test.
        for (int at = 1; !finished && at < 100; ++at) {
            SCOPED_TRACE((torn ? "torn, power cut at call " : "power cut at call ") +
                         std::to_string(at));
            files::remove_tree(folder());
            SnapshotWritten written;
            {
                LyingFiles disk;
                disk.power_cut_at(at, torn);
                written = write_snapshot(history_, key_holding(written_tree()), Reason::Backup, 7);
                // No cut means that this run made fewer than `at` calls and was a complete,
                // undisturbed write.
                finished = !disk.power_was_cut();
            }
            if (finished) {
                EXPECT_EQ(written.step, Step::None);
            }
            // Also checked for runs with a cut: whenever success is reported, the file must be
            // there and whole.
            if (written.step == Step::None) {
                EXPECT_EQ(bytes_of(in_history(kWrittenName)), written_file());
            }
            // Power back: what has a snapshot's name is the proven file.
            for (const std::wstring& name : folder_names()) {
                // A .partial may be left over with any contents, since its name keeps it out of
                // the history.
                if (name.ends_with(L".partial")) continue;
                EXPECT_EQ(name, kWrittenName);
                EXPECT_EQ(bytes_of(in_history(name)), written_file());
            }
            const HeapVector<Snapshot> list = list_history(history_, key_absent());
            // Stops here if there are more, since the run writes one snapshot at most. An empty
            // list is fine: the cut came before the rename.
            ASSERT_LE(list.size(), 1u);
            if (list.size() == 1) {
                EXPECT_EQ(list[0].holds, Holds::PlayersOwn);
                EXPECT_EQ(list[0].sequence, 7u);
            }
        }
        EXPECT_TRUE(finished);
    }
}

// The answer is kept as a file whose name holds the name of the unfinished restore, so each such
// file has its own answer. The history folder is not there at the start, and recording has to work
// all the same.
TEST_F(SnapshotTest, RecordsAnAnsweredUnfinishedRestoreOnce) {
    const wchar_t kName[] = L"CSO2-before-restore-20261201-000000-in-progress.reg";
    EXPECT_FALSE(earlier_unfinished_answered(history_, kName));
    EXPECT_EQ(record_earlier_unfinished_answered(history_, kName),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(earlier_unfinished_answered(history_, kName));
    EXPECT_FALSE(earlier_unfinished_answered(
        history_, L"CSO2-before-restore-20261202-000000-in-progress.reg"));
    // A second answer keeps the first record as it is.
    EXPECT_EQ(record_earlier_unfinished_answered(history_, kName),
              static_cast<DWORD>(ERROR_SUCCESS));
    // Still one file after two answers, so the second made no further record.
    EXPECT_EQ(folder_names(),
              std::vector<std::wstring>{
                  L"answered-CSO2-before-restore-20261201-000000-in-progress.reg.txt"});
    // The name given becomes part of a path, so one that leads out of the folder is refused
    // instead of written.
    EXPECT_EQ(record_earlier_unfinished_answered(history_, L"..\\CSO2-backup.reg"),
              static_cast<DWORD>(ERROR_INVALID_NAME));
    // The record lies in the history folder and has .reg in its name, but ends in .txt and is no
    // snapshot.
    EXPECT_EQ(list_history(history_, key_absent()).size(), 0u);
}

// The ending may be in either case but needs something before it, and it must be the last one.
// Separators, a drive's colon, two dots in a row, control characters and letters outside ASCII are
// all refused, also where Windows itself would accept the name.
TEST(SnapshotNameTest, APlainNameIsAFileNameAloneEndingInReg) {
    const struct {
        const wchar_t* name;
        bool plain;
    } cases[] = {
        {L"CSO2-000012-20270104-133012.reg", true},
        {L"CSO2-before-restore-20261201-000000-in-progress.reg", true},
        {L"CSO2-backup.REG", true},
        {L".reg", false},
        {L"x.txt", false},
        {L"x.reg.partial", false},
        {L"..\\x.reg", false},
        {L"a\\x.reg", false},
        {L"a/x.reg", false},
        {L"C:x.reg", false},
        {L"x..reg", false},
        {L"x\r.reg", false},
        {L"\x5907\x4efd.reg", false},
        {L"", false},
    };
    for (const auto& c : cases) {
        // Cuts each unit down to a char, which is good enough for a label; the check itself gets
        // the wide name.
        SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
        EXPECT_EQ(plain_reg_name(c.name), c.plain);
    }
}

// Not run by default: how long listing a long history takes (run with
// --gtest_also_run_disabled_tests).
TEST_F(SnapshotTest, DISABLED_ListsAThousandSnapshotsOfAHundredValues) {
    RegistryTree tree;
    RegistryKey& root = tree.keys.push_back({});
    root.path = join_texts({kGamePath.c_str()});
    // `root` is not used after this push_back, which may move the keys and leave the reference
    // dangling. `settings` stays good because no key is added after it.
    RegistryKey& settings = tree.keys.push_back({});
    settings.path = join_texts({kSettingsPath.c_str()});
    for (int i = 0; i < 100; ++i) {
        wchar_t name[32];
        wsprintfW(name, L"Value%03d", i);
        // Multiples of 10 become binary data of 64 bytes, the other multiples of 3 text, the rest
        // numbers: 10, 30 and 60 values of each kind.
        if (i % 10 == 0) {
            settings.values.push_back(make_value(name, REG_BINARY, values::counting(64)));
        } else if (i % 3 == 0) {
            const values::Bytes text = values::sz(L"a text of some length");
            settings.values.push_back(make_value(name, REG_SZ, text));
        } else {
            settings.values.push_back(make_value(name, REG_DWORD, values::dword(i)));
        }
    }
    make_folder();
    // The times are the same in all the files, so the number alone tells them apart.
    for (std::uint32_t n = 1; n <= 1000; ++n) {
        BackupNote note;
        note.present = true;
        note.made = at(2027, 1, 4, 13, 30, 12);
        note.history = true;
        note.sequence = n;
        note.made_utc = at(2027, 1, 4, 5, 30, 12);
        note.reason = Reason::Backup;
        const HeapVector<std::uint8_t> bytes = write_registry_file(tree, note);
        wchar_t name[64];
        // Uses the same n as the note, since a file whose name and note disagree would be
        // NotBackup and fail the check below. %06u gives 000001 up to 001000.
        wsprintfW(name, L"CSO2-%06u-20270104-133012.reg", n);
        files::write_file(in_history(name), std::string(bytes.begin(), bytes.end()));
    }
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    // Only list_history runs between the two readings; making the files is not part of the time.
    QueryPerformanceCounter(&start);
    const HeapVector<Snapshot> list = list_history(history_, key_absent());
    QueryPerformanceCounter(&end);
    ASSERT_EQ(list.size(), 1000u);
    // Makes sure the time measured is that of reading and judging each file in full, not of giving
    // up on it early.
    for (const Snapshot& s : list)
        EXPECT_EQ(s.holds, Holds::PlayersOwn);
    // Ticks divided by ticks a second give seconds, and the factor of 1000 makes them
    // milliseconds. The time is only printed: no limit is checked, as it depends on the machine.
    printf("listing 1000 snapshots of %u bytes: %.0f ms\n",
           static_cast<unsigned>(
               files::read_file(in_history(L"CSO2-000001-20270104-133012.reg")).size()),
           1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
               static_cast<double>(frequency.QuadPart));
}

} // namespace
} // namespace vorlane::backup
