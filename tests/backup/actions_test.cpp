// The actions against the registry of the test prefix and a scratch folder:
// what they leave, also when any one of their calls fails.

#include "backup/actions/actions.h"
#include "backup/format/registry_file.h"
#include "backup/key/game_key.h"
#include "tests/backup/faults.h"
#include "tests/support/scoped_temp_folder.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vorlane::backup {
namespace {

using testing::Faults;

// The registry as the test reads it with its own calls: path (lower case,
// below HKEY_CURRENT_USER) -> value name (lower case) -> type and bytes.
using Values = std::map<std::wstring, std::pair<DWORD, std::vector<std::uint8_t>>>;
using Snapshot = std::map<std::wstring, Values>;

constexpr wchar_t kGame[] = L"Software\\NEXON\\CSO2";
constexpr wchar_t kOtherGame[] = L"Software\\NEXON\\Other";

std::wstring lower(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(towlower(c));
    return text;
}

void snap(HKEY parent, const std::wstring& path, Snapshot& into) {
    HKEY key;
    if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    Values& values = into[lower(path)];
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD name_length = 256, type = 0, size = 0;
        if (RegEnumValueW(key, i, name, &name_length, nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS)
            break;
        std::vector<std::uint8_t> data(size);
        name_length = 256;
        RegEnumValueW(key, i, name, &name_length, nullptr, &type, data.data(), &size);
        values[lower(name)] = {type, data};
    }
    std::vector<std::wstring> children;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD length = 256;
        if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        children.push_back(name);
    }
    RegCloseKey(key);
    for (const std::wstring& child : children)
        snap(parent, path + L"\\" + child, into);
}

Snapshot snapshot(const wchar_t* path = kGame) {
    Snapshot result;
    snap(HKEY_CURRENT_USER, path, result);
    return result;
}

std::vector<std::uint8_t> dword(DWORD v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}
std::vector<std::uint8_t> sz(const std::wstring& text) {
    std::vector<std::uint8_t> bytes;
    for (wchar_t c : text + L'\0') {
        bytes.push_back(static_cast<std::uint8_t>(c));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
}

void set(const std::wstring& path, const wchar_t* name, DWORD type,
         const std::vector<std::uint8_t>& data) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    if (name) RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
    RegCloseKey(key);
}

std::vector<std::uint8_t> opt_bytes() {
    std::vector<std::uint8_t> bytes(300);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    return bytes;
}

// What the player had: every kind of value, an empty subkey, a default value.
void set_old_key() {
    const std::wstring game = kGame;
    set(game, L"", REG_SZ, sz(L"根"));
    set(game + L"\\Settings", L"ScreenWidth", REG_DWORD, dword(1280));
    set(game + L"\\Settings", L"opt", REG_BINARY, opt_bytes());
    set(game + L"\\Settings", L"Name", REG_SZ, sz(L"玩家 \"1\""));
    set(game + L"\\Settings", L"Odd", REG_SZ, {0x41, 0x00, 0x42}); // no terminator
    set(game + L"\\Settings", L"Path", REG_EXPAND_SZ, sz(L"%TEMP%\\x"));
    set(game + L"\\Settings", L"List", REG_MULTI_SZ, sz(std::wstring(L"a\0b\0", 4)));
    set(game + L"\\Settings", L"Big", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8});
    set(game + L"\\Empty", nullptr, 0, {});
    set(game + L"\\Only-old", L"x", REG_DWORD, dword(1));
}

Snapshot old_key() {
    const std::wstring g = lower(kGame);
    Snapshot s;
    s[g][L""] = {REG_SZ, sz(L"根")};
    s[g + L"\\settings"] = {{L"screenwidth", {REG_DWORD, dword(1280)}},
                            {L"opt", {REG_BINARY, opt_bytes()}},
                            {L"name", {REG_SZ, sz(L"玩家 \"1\"")}},
                            {L"odd", {REG_SZ, {0x41, 0x00, 0x42}}},
                            {L"path", {REG_EXPAND_SZ, sz(L"%TEMP%\\x")}},
                            {L"list", {REG_MULTI_SZ, sz(std::wstring(L"a\0b\0", 4))}},
                            {L"big", {REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}}}};
    s[g + L"\\empty"] = {};
    s[g + L"\\only-old"] = {{L"x", {REG_DWORD, dword(1)}}};
    return s;
}

// The backup, as reg export would have written it.
constexpr wchar_t kBackupText[] = L"\xfeff"
                                  L"Windows Registry Editor Version 5.00\r\n\r\n"
                                  L"[HKEY_CURRENT_USER\\Software\\NEXON\\CSO2]\r\n\r\n"
                                  L"[HKEY_CURRENT_USER\\Software\\NEXON\\CSO2\\Settings]\r\n"
                                  L"\"ScreenWidth\"=dword:00000780\r\n"
                                  L"\"opt\"=hex:01,02,03\r\n\r\n"
                                  L"[HKEY_CURRENT_USER\\Software\\NEXON\\CSO2\\Only-backup]\r\n"
                                  L"\"y\"=\"z\"\r\n\r\n";

Snapshot backup_key() {
    const std::wstring g = lower(kGame);
    Snapshot s;
    s[g] = {};
    s[g + L"\\settings"] = {{L"screenwidth", {REG_DWORD, dword(1920)}},
                            {L"opt", {REG_BINARY, {1, 2, 3}}}};
    s[g + L"\\only-backup"] = {{L"y", {REG_SZ, sz(L"z")}}};
    return s;
}

// The old key with the backup imported over it.
Snapshot merged_key() {
    Snapshot s = old_key();
    for (const auto& [path, values] : backup_key())
        for (const auto& [name, value] : values)
            s[path][name] = value;
    s[lower(kGame) + L"\\only-backup"];
    return s;
}

std::string utf16_bytes(const wchar_t* text) {
    std::string bytes;
    for (const wchar_t* at = text; *at; ++at) {
        bytes.push_back(static_cast<char>(*at & 0xff));
        bytes.push_back(static_cast<char>(*at >> 8));
    }
    return bytes;
}

// A file the program wrote, as the registry would hold it after an import.
Snapshot file_key(const std::wstring& path) {
    const std::vector<std::uint8_t> bytes = testing::read_file(path);
    const ParsedFile parsed = parse_registry_file(bytes);
    Snapshot s;
    if (parsed.form != FileForm::Script) return {{L"(not a script)", {}}};
    for (const RegistryKey& key : parsed.tree.keys) {
        Values& values = s[lower(key.path.get() + kCurrentUserRoot.size())];
        for (const RegistryValue& value : key.values)
            values[lower(value.name.get())] = {
                value.type, std::vector<std::uint8_t>(value.data.begin(), value.data.end())};
    }
    return s;
}

std::vector<std::wstring> saved_copies(const std::wstring& folder) {
    std::vector<std::wstring> found;
    for (const std::wstring& name : testing::listing(folder))
        if (name.starts_with(L"CSO2-before-restore-")) found.push_back(folder + L"\\" + name);
    return found;
}

class ActionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, kGame);
        set(kOtherGame, L"keep", REG_DWORD, dword(7));
    }
    void TearDown() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, kGame);
        RegDeleteTreeW(HKEY_CURRENT_USER, kOtherGame);
    }
    // The key as the player had it and the backup file, afresh.
    void reset(bool key_present, bool with_backup) {
        RegDeleteTreeW(HKEY_CURRENT_USER, kGame);
        if (key_present) set_old_key();
        testing::remove_tree(temp_.path());
        CreateDirectoryW(temp_.path().c_str(), nullptr);
        if (with_backup) testing::write_file(backup_path(), utf16_bytes(kBackupText));
    }
    std::wstring backup_path() const { return temp_.path() + L"\\CSO2-backup.reg"; }
    Place place() const { return place_in(temp_.path().c_str()); }

    void expect_other_game_untouched() {
        Snapshot other = snapshot(kOtherGame);
        EXPECT_EQ(other[lower(kOtherGame)][L"keep"].second, dword(7));
    }

    testing::ScopedTempFolder temp_{L"vorlane-actions-test"};
};

TEST_F(ActionsTest, RestoreAndFullRestoreLeaveWhatTheyPromiseAndASavedCopy) {
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "full restore" : "restore");
        reset(true, true);
        const Outcome result = restore(place(), full, {});
        EXPECT_EQ(result.result, full ? Result::FullyRestored : Result::Restored);
        EXPECT_EQ(snapshot(), full ? backup_key() : merged_key());
        const std::vector<std::wstring> saved = saved_copies(temp_.path());
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0], result.file.get());
        EXPECT_EQ(saved[0].find(L"-in-progress"), std::wstring::npos);
        EXPECT_EQ(file_key(saved[0]), old_key());
        const std::string written = utf16_bytes(kBackupText);
        EXPECT_EQ(testing::read_file(backup_path()),
                  std::vector<std::uint8_t>(written.begin(), written.end()));
        expect_other_game_untouched();
    }
}

// Whatever call fails, and wherever a file is cut short, the key afterwards
// is the old key or the backup; and where it is not the old key, a saved
// copy holds the old key.
// Two restores in one second (a script running /restore, then
// /full-restore): the first copy has settled under the second's name without
// the mark. The second copy must take a name whose settled form is free, or
// it keeps its mark and the next start reports a restore that did not finish.
TEST_F(ActionsTest, ASavedCopySettlesWhenAnEarlierOneHasTheSameSecond) {
    reset(true, true);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    FILETIME stamp{};
    SystemTimeToFileTime(&now, &stamp);
    ULARGE_INTEGER start{};
    start.LowPart = stamp.dwLowDateTime;
    start.HighPart = stamp.dwHighDateTime;
    // Settled copies named for every second the restore may run in.
    for (int second = -1; second <= 20; ++second) {
        ULARGE_INTEGER at = start;
        at.QuadPart += static_cast<ULONGLONG>(second) * 10'000'000ull;
        const FILETIME time{at.LowPart, at.HighPart};
        SYSTEMTIME t{};
        FileTimeToSystemTime(&time, &t);
        wchar_t name[64];
        swprintf(name, 64, L"\\CSO2-before-restore-%04u%02u%02u-%02u%02u%02u.reg", t.wYear,
                 t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
        testing::write_file(temp_.path() + name, "an earlier copy");
    }
    const Outcome result = restore(place(), true, {});
    EXPECT_EQ(result.result, Result::FullyRestored);
    EXPECT_EQ(std::wstring(result.file.get()).find(L"-in-progress"), std::wstring::npos)
        << result.file.get();
    EXPECT_TRUE(unfinished_restore(place()).absent());
    EXPECT_EQ(file_key(result.file.get()), old_key());
    EXPECT_EQ(snapshot(), backup_key());
}

TEST_F(ActionsTest, FullRestoreLosesNothingWhateverFails) {
    for (Faults::Kind kind : {Faults::Kind::FailCall, Faults::Kind::CutFile}) {
        for (int at = 1;; ++at) {
            SCOPED_TRACE(::testing::Message()
                         << (kind == Faults::Kind::CutFile ? "file " : "call ") << at << " fails");
            reset(true, true);
            Outcome result;
            bool struck;
            {
                Faults faults(kind, at);
                result = restore(place(), true, {});
                struck = faults.struck();
            }
            const Snapshot now = snapshot();
            EXPECT_TRUE(now == old_key() || now == backup_key());
            bool old_saved = false;
            for (const std::wstring& saved : saved_copies(temp_.path()))
                old_saved = old_saved || file_key(saved) == old_key();
            if (now != old_key()) {
                EXPECT_TRUE(old_saved);
            }
            switch (result.result) {
            case Result::FullyRestored:
                EXPECT_EQ(now, backup_key());
                EXPECT_TRUE(old_saved);
                break;
            case Result::Failed:
            case Result::FailedAndPutBack:
                EXPECT_EQ(now, old_key());
                break;
            case Result::PutBackFailed:
                EXPECT_EQ(file_key(result.file.get()), old_key());
                EXPECT_NE(std::wstring(result.file.get()).find(L"-in-progress"),
                          std::wstring::npos);
                break;
            case Result::NotABackup: // the backup could not be read
                EXPECT_EQ(now, old_key());
                break;
            default:
                ADD_FAILURE() << "result " << static_cast<int>(result.result);
            }
            expect_other_game_untouched();
            if (!struck) {
                EXPECT_EQ(result.result, Result::FullyRestored);
                break;
            }
        }
    }
}

// A backup counts only once it is proven: whatever fails, the backup's name
// holds the player's settings or nothing, and the key is untouched.
TEST_F(ActionsTest, BackupIsProvenOrAbsentWhateverFails) {
    for (bool key_present : {true, false}) {
        for (Faults::Kind kind : {Faults::Kind::FailCall, Faults::Kind::CutFile}) {
            for (int at = 1;; ++at) {
                SCOPED_TRACE(::testing::Message()
                             << (key_present ? "key present, " : "key absent, ")
                             << (kind == Faults::Kind::CutFile ? "file " : "call ") << at
                             << " fails");
                reset(key_present, false);
                Outcome result;
                bool struck;
                {
                    Faults faults(kind, at);
                    result = back_up(place());
                    struck = faults.struck();
                }
                EXPECT_EQ(snapshot(), key_present ? old_key() : Snapshot{});
                const bool made =
                    GetFileAttributesW(backup_path().c_str()) != INVALID_FILE_ATTRIBUTES;
                if (made) {
                    EXPECT_EQ(result.result,
                              key_present ? Result::BackupMade : Result::EmptyBackupMade);
                    EXPECT_EQ(file_key(backup_path()), key_present ? old_key() : Snapshot{});
                } else if (result.result != Result::NotABackup) {
                    // (A backup's name that cannot be looked at is no backup.)
                    EXPECT_EQ(exit_code(result.result), 1);
                }
                if (!struck) {
                    EXPECT_TRUE(made);
                    break;
                }
            }
        }
    }
}

// Where a decision is needed, no action without a question takes a branch:
// the key and whatever has the backup's name stay as they are.
TEST_F(ActionsTest, WhatNeedsADecisionChangesNothing) {
    const struct {
        const char* what;
        const char* bytes; // nullptr: a folder of the backup's name; "-": nothing
        Result backup, restore, full_restore;
    } cases[] = {
        {"nothing there", "-", Result::BackupMade, Result::NoBackup, Result::NoBackup},
        {"a folder", nullptr, Result::NotABackup, Result::NotABackup, Result::NotABackup},
        {"an empty file", "", Result::NotABackup, Result::NotABackup, Result::NotABackup},
        {"a bare REGEDIT4 file", "REGEDIT4\r\n", Result::Ambiguous, Result::Ambiguous,
         Result::Ambiguous},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int action = 0; action < 3; ++action) {
            reset(true, false);
            if (!c.bytes) {
                CreateDirectoryW(backup_path().c_str(), nullptr);
            } else if (std::string(c.bytes) != "-") {
                testing::write_file(backup_path(), c.bytes);
            }
            const Outcome result = action == 0   ? back_up(place())
                                   : action == 1 ? restore(place(), false, {})
                                                 : restore(place(), true, {});
            EXPECT_EQ(result.result, action == 0   ? c.backup
                                     : action == 1 ? c.restore
                                                   : c.full_restore);
            EXPECT_EQ(snapshot(), old_key());
            EXPECT_TRUE(saved_copies(temp_.path()).empty());
            if (c.bytes && std::string(c.bytes) != "-") {
                const std::string kept(c.bytes);
                EXPECT_EQ(testing::read_file(backup_path()),
                          std::vector<std::uint8_t>(kept.begin(), kept.end()));
            }
        }
    }
}

// Wine's registry has no access rights; a key the account may not read must
// never pass for a key that is not there.
TEST_F(ActionsTest, AnAccessErrorIsNeverTakenForNoSettings) {
    reset(false, false);
    Outcome result;
    {
        Faults faults(Faults::Kind::DenyReads, 0);
        result = back_up(place());
    }
    EXPECT_EQ(result.result, Result::Failed);
    EXPECT_EQ(result.step, Step::ReadKey);
    EXPECT_EQ(result.error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(GetFileAttributesW(backup_path().c_str()), INVALID_FILE_ATTRIBUTES);
}

} // namespace
} // namespace vorlane::backup
