// Reading the game's key from the registry of the test prefix while it
// changes, with names no script can carry, and with the power going.

#include "backup/key/game_key.h"
#include "backup/key/key_access.h"
#include "tests/backup/key_state.h"
#include "tests/backup/lying_registry.h"

#include <gtest/gtest.h>

#include <winternl.h>

#include <string>

namespace vorlane::backup {
namespace {

using namespace testing;
using vorlane::testing::LyingRegistry;

const std::wstring kControls = kSettings + L"\\Controls";

class KeyAccessTest : public GameKeyTest {};

// The key the changing reads start from: three values in the game's key and
// in Settings, and one subkey below.
State three_values() {
    return {{kGame, {{L"a", {REG_DWORD, dword(1)}}, {L"b", {REG_DWORD, dword(2)}}}},
            {kSettings,
             {{L"a", {REG_DWORD, dword(1)}},
              {L"b", {REG_DWORD, dword(2)}},
              {L"c", {REG_DWORD, dword(3)}}}},
            {kControls, {{L"x", {REG_BINARY, {1, 2, 3}}}}}};
}

// A value deleted and another added while the key is read: the counts stay
// the same, and an enumeration by index skips a value it has not reached yet
// and keeps one that is gone. The read must be the key's final state.
TEST_F(KeyAccessTest, AKeyThatChangesWhileItIsReadIsReadAgain) {
    const struct {
        const char* what;
        std::wstring path; // of the key that changes
        int after;         // enum_value calls: 1-3 the game key, 4-7 Settings, 8-9 Controls
    } cases[] = {
        {"Settings, while it is enumerated", kSettings, 4},
        {"the game key, while it is enumerated", kGame, 1},
        {"the game key, after it was read", kGame, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RegDeleteTreeW(HKEY_CURRENT_USER, kGame.c_str());
        ASSERT_TRUE(put(three_values()));
        TreeRead read;
        int changes;
        {
            LyingRegistry lying;
            lying.change_while_read(c.path, L"a", L"d", c.after);
            read = read_tree(kGameKey);
            changes = lying.changes_made();
        }
        ASSERT_EQ(changes, 1);
        State expected = three_values();
        expected[c.path].erase(L"a");
        expected[c.path][L"d"] = {REG_DWORD, dword(1)};
        EXPECT_EQ(read.error, static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_TRUE(read.present);
        EXPECT_EQ(state_of(read.tree), expected);
    }
}

// Where a clock's tick spans the whole read (Windows' last-write times move
// in steps of 15.6 ms), a key written in the tick the read began can change
// again without its time moving: the read may not count until the time is
// behind it.
TEST_F(KeyAccessTest, AKeyWrittenInTheTickTheReadBeganIsReadAgain) {
    ASSERT_TRUE(put(three_values()));
    TreeRead read;
    {
        LyingRegistry lying;
        lying.freeze_write_times(6); // the first read's looks at its 3 keys and checks of them
        lying.change_while_read(kSettings, L"a", L"d", 4);
        read = read_tree(kGameKey);
        ASSERT_EQ(lying.changes_made(), 1);
    }
    State expected = three_values();
    expected[kSettings].erase(L"a");
    expected[kSettings][L"d"] = {REG_DWORD, dword(1)};
    EXPECT_EQ(read.error, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(state_of(read.tree), expected);
}

TEST_F(KeyAccessTest, AKeyThatKeepsChangingCannotBeRead) {
    ASSERT_TRUE(put(three_values()));
    TreeRead read;
    int changes;
    {
        LyingRegistry lying;
        lying.change_while_read(kSettings, L"a", L"d", 1, 1000);
        read = read_tree(kGameKey);
        changes = lying.changes_made();
    }
    EXPECT_EQ(read.error, static_cast<DWORD>(ERROR_CANTREAD));
    EXPECT_FALSE(read.present);
    EXPECT_TRUE(read.tree.keys.empty());
    // A bounded number of tries, each with a handful of enumerations.
    EXPECT_GT(changes, 2);
    EXPECT_LT(changes, 100);
}

// The native API names values and keys by counted strings; a NUL inside a
// name ends it for every Win32 call, so no script could bring it back.
using NtSetValueKeyFn = LONG(WINAPI*)(HANDLE, UNICODE_STRING*, ULONG, ULONG, void*, ULONG);
using NtCreateKeyFn = LONG(WINAPI*)(HANDLE*, ACCESS_MASK, OBJECT_ATTRIBUTES*, ULONG,
                                    UNICODE_STRING*, ULONG, ULONG*);
using NtDeleteKeyFn = LONG(WINAPI*)(HANDLE);

template <typename Fn> Fn native(const char* name) {
    return reinterpret_cast<Fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

UNICODE_STRING counted(std::wstring& text) {
    UNICODE_STRING s;
    s.Buffer = text.data();
    s.Length = static_cast<USHORT>(text.size() * sizeof(wchar_t));
    s.MaximumLength = s.Length;
    return s;
}

// RegDeleteTree cannot name a key with a NUL in its name: it goes by its
// handle, also when the test stops early.
struct NativeKey {
    HANDLE handle = nullptr;
    ~NativeKey() {
        if (!handle) return;
        native<NtDeleteKeyFn>("NtDeleteKey")(handle);
        CloseHandle(handle);
    }
};

TEST_F(KeyAccessTest, ANameWithANulInItIsRefused) {
    const auto set_value = native<NtSetValueKeyFn>("NtSetValueKey");
    const auto create_key = native<NtCreateKeyFn>("NtCreateKey");
    ASSERT_TRUE(set_value && create_key);
    for (bool key_name : {false, true}) {
        SCOPED_TRACE(key_name ? "a key's name" : "a value's name");
        RegDeleteTreeW(HKEY_CURRENT_USER, kGame.c_str());
        ASSERT_TRUE(put({{kGame, {{L"keep", {REG_DWORD, dword(1)}}}}, {kSettings, {}}}));
        HKEY settings;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kSettings.c_str(), 0, KEY_ALL_ACCESS, &settings),
                  ERROR_SUCCESS);
        std::wstring name(L"ab\0cd", 5);
        UNICODE_STRING counted_name = counted(name);
        NativeKey made;
        LONG made_status;
        if (key_name) {
            OBJECT_ATTRIBUTES attributes;
            InitializeObjectAttributes(&attributes, &counted_name, OBJ_CASE_INSENSITIVE, settings,
                                       nullptr);
            made_status =
                create_key(&made.handle, KEY_ALL_ACCESS, &attributes, 0, nullptr, 0, nullptr);
        } else {
            DWORD one = 1;
            made_status = set_value(settings, &counted_name, 0, REG_DWORD, &one, sizeof one);
        }
        RegCloseKey(settings);
        ASSERT_EQ(made_status, 0);

        const TreeRead read = read_tree(kGameKey);
        EXPECT_EQ(read.error, static_cast<DWORD>(ERROR_INVALID_DATA));
        EXPECT_EQ(read.refusal, Refusal::NameWithNul);
        EXPECT_STREQ(read.refused_at.get(),
                     L"HKEY_CURRENT_USER\\Software\\NEXON\\CSO2\\Settings\\ab");
        EXPECT_FALSE(read.present);
        EXPECT_TRUE(read.tree.keys.empty());
    }
}

// From any call on, every call fails (a hive that cannot be read): the read
// is an error, never no settings and never part of the key.
TEST_F(KeyAccessTest, AReadThatLosesTheRegistryIsAnError) {
    const State whole = three_values();
    ASSERT_TRUE(put(whole));
    for (int at = 1;; ++at) {
        SCOPED_TRACE(::testing::Message() << "from call " << at);
        TreeRead read;
        bool struck;
        {
            LyingRegistry lying;
            lying.cut_power(at);
            read = read_tree(kGameKey);
            struck = lying.struck();
        }
        if (!struck) {
            EXPECT_EQ(read.error, static_cast<DWORD>(ERROR_SUCCESS));
            EXPECT_EQ(state_of(read.tree), whole);
            break;
        }
        EXPECT_EQ(read.error, static_cast<DWORD>(ERROR_REGISTRY_IO_FAILED));
        EXPECT_FALSE(read.present);
        EXPECT_TRUE(read.tree.keys.empty());
        ASSERT_LT(at, 200);
    }
}

TEST_F(KeyAccessTest, AbsentOnlyWhereTheKeyOrOneAboveItIsNotThere) {
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\NEXON-test-parent");
    for (const wchar_t* path : {L"HKEY_CURRENT_USER\\Software\\NEXON\\CSO2",
                                L"HKEY_CURRENT_USER\\Software\\NEXON-test-parent\\CSO2"}) {
        const TreeRead read = read_tree(path);
        EXPECT_EQ(read.error, static_cast<DWORD>(ERROR_SUCCESS)) << path;
        EXPECT_FALSE(read.present) << path;
        FILETIME newest{1, 1};
        bool present = true;
        EXPECT_EQ(newest_write(path, newest, present), static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_FALSE(present);
    }
    EXPECT_EQ(read_tree(L"HKEY_LOCAL_MACHINE\\Software").error,
              static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

FILETIME written(const std::wstring& path) {
    HKEY key;
    FILETIME time{};
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return time;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr, &time);
    RegCloseKey(key);
    return time;
}

ULONGLONG ticks(FILETIME time) {
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The newest last-write time is that of the key written last, wherever it
// is in the tree; both the read and the walk of times alone give it.
TEST_F(KeyAccessTest, TheNewestWriteIsThatOfTheKeyWrittenLast) {
    ASSERT_TRUE(put(three_values()));
    for (const std::wstring& last : {kControls, kGame, kSettings}) {
        SCOPED_TRACE(::testing::Message()
                     << "written last: " << std::string(last.begin(), last.end()));
        Sleep(5);
        ASSERT_TRUE(put({{last, {{L"new", {REG_DWORD, dword(9)}}}}}));
        const ULONGLONG expected = ticks(written(last));
        for (const std::wstring& other : {kGame, kSettings, kControls})
            if (other != last) {
                ASSERT_LT(ticks(written(other)), expected);
            }

        const TreeRead read = read_tree(kGameKey);
        ASSERT_EQ(read.error, static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_EQ(ticks(read.newest_write), expected);
        FILETIME newest{};
        bool present = false;
        EXPECT_EQ(newest_write(kGameKey, newest, present), static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_TRUE(present);
        EXPECT_EQ(ticks(newest), expected);
    }
}

} // namespace
} // namespace vorlane::backup
