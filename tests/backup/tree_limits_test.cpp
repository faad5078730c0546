#include "backup/format/tree_limits.h"
#include "tests/backup/registry_values.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace vorlane::backup {
namespace {

using namespace testing;

const std::wstring kGame = L"HKEY_CURRENT_USER\\Software\\NEXON\\CSO2";

// `levels` names below HKEY_CURRENT_USER, the last `length` units long.
std::wstring path_of(std::size_t levels, std::size_t length = 1) {
    std::wstring path = L"HKEY_CURRENT_USER";
    for (std::size_t i = 1; i < levels; ++i)
        path += L"\\k";
    return path + L"\\" + std::wstring(length, L'n');
}

struct Expected {
    Refusal refusal;
    std::wstring where;
    std::size_t key, value;
};

void expect_check(const RegistryTree& tree, const Expected& expected, const char* what) {
    const TreeCheck check = check_tree(tree);
    EXPECT_EQ(check.refusal, expected.refusal) << what;
    EXPECT_EQ(std::wstring(check.where.get()), expected.where) << what;
    if (expected.refusal == Refusal::None) return;
    EXPECT_EQ(check.key, expected.key) << what;
    EXPECT_EQ(check.value, expected.value) << what;
}

constexpr std::size_t kKey = TreeCheck::kKeyItself;

TEST(TreeLimitsTest, RefusesEachLimitJustPastItAndNothingAtIt) {
    const std::wstring deepest = path_of(512), too_deep = path_of(513);
    const std::wstring longest = path_of(4, 255), too_long = path_of(4, 256);
    const std::wstring value_name(16383, L'v'), long_value_name(16384, L'v');
    const std::vector<Value> nine = {
        {L"a", REG_DWORD, dword(1)}, {L"b", REG_DWORD, dword(2)}, {L"c", REG_DWORD, dword(3)},
        {L"d", REG_DWORD, dword(4)}, {L"e", REG_DWORD, dword(5)}, {L"f", REG_DWORD, dword(6)},
        {L"g", REG_DWORD, dword(7)}, {L"h", REG_DWORD, dword(8)}, {L"i", REG_DWORD, dword(9)}};
    std::vector<Value> ten_with_twin = nine;
    ten_with_twin.push_back({L"E", REG_SZ, sz(L"")});
    struct Case {
        const char* what;
        RegistryTree tree;
        Expected expected;
    };
    Case cases[] = {
        {"nothing", {}, {Refusal::None, L"", 0, 0}},
        {"names at their limits",
         make_tree({{deepest, {}}, {longest, {{value_name, REG_SZ, sz(L"x")}}}}),
         {Refusal::None, L"", 0, 0}},
        {"one level too deep",
         make_tree({{kGame, {}}, {too_deep, {}}}),
         {Refusal::TooDeep, too_deep, 1, kKey}},
        {"a key name one too long",
         make_tree({{kGame, {}}, {too_long, {}}}),
         {Refusal::KeyNameTooLong, too_long, 1, kKey}},
        {"a long name higher up",
         make_tree({{L"HKEY_CURRENT_USER\\" + std::wstring(256, L'x') + L"\\G", {}}}),
         {Refusal::KeyNameTooLong, L"HKEY_CURRENT_USER\\" + std::wstring(256, L'x') + L"\\G", 0,
          kKey}},
        {"a value name one too long",
         make_tree(
             {{kGame, {{L"a", REG_DWORD, dword(1)}, {long_value_name, REG_DWORD, dword(2)}}}}),
         {Refusal::ValueNameTooLong, kGame + L"\\" + long_value_name, 0, 1}},
        {"a CR in a key name",
         make_tree({{kGame, {}}, {kGame + L"\\a\rb", {}}}),
         {Refusal::KeyNameWithLineBreak, kGame + L"\\a\rb", 1, kKey}},
        {"an LF in a key name",
         make_tree({{kGame + L"\\\n", {}}}),
         {Refusal::KeyNameWithLineBreak, kGame + L"\\\n", 0, kKey}},
        {"two names in a row",
         make_tree({{kGame + L"\\\\G", {}}}),
         {Refusal::EmptyKeyName, kGame + L"\\\\G", 0, kKey}},
        {"a backslash at the end",
         make_tree({{kGame + L"\\", {}}}),
         {Refusal::EmptyKeyName, kGame + L"\\", 0, kKey}},
        {"a backslash right after the root",
         make_tree({{L"HKEY_CURRENT_USER\\\\G", {}}}),
         {Refusal::EmptyKeyName, L"HKEY_CURRENT_USER\\\\G", 0, kKey}},
        {"two keys of one name",
         make_tree({{kGame, {}}, {kGame + L"\\Settings", {}}, {kGame + L"\\SETTINGS", {}}}),
         {Refusal::NamesCollide, kGame + L"\\SETTINGS", 2, kKey}},
        {"two values of one name in a key of a few",
         make_tree(
             {{kGame,
               {{L"opt", REG_BINARY, {}}, {L"x", REG_SZ, sz(L"")}, {L"OPT", REG_BINARY, {}}}}}),
         {Refusal::NamesCollide, kGame + L"\\OPT", 0, 2}},
        {"two values of one name in a key of many",
         make_tree({{kGame, nine}, {kGame + L"\\S", ten_with_twin}}),
         {Refusal::NamesCollide, kGame + L"\\S\\E", 1, 9}},
        {"two default values",
         make_tree({{kGame, {{L"", REG_SZ, sz(L"a")}, {L"", REG_SZ, sz(L"b")}}}}),
         {Refusal::NamesCollide, kGame + L"\\", 0, 1}},
        {"one name in two keys",
         make_tree({{kGame, nine}, {kGame + L"\\S", nine}}),
         {Refusal::None, L"", 0, 0}},
        // The first in the tree's order: a key's own fault before its
        // values', an earlier key's before a later one's.
        {"faults in two keys",
         make_tree({{kGame, {}},
                    {kGame + L"\\A", {{long_value_name, REG_DWORD, dword(1)}}},
                    {too_long, {}}}),
         {Refusal::ValueNameTooLong, kGame + L"\\A\\" + long_value_name, 1, 0}},
        {"a key's fault and its value's",
         make_tree({{kGame, {}}, {too_deep, {{long_value_name, REG_DWORD, dword(1)}}}}),
         {Refusal::TooDeep, too_deep, 1, kKey}},
    };
    for (const Case& c : cases)
        expect_check(c.tree, c.expected, c.what);
}

TEST(TreeLimitsTest, CountsKeysAndValuesUpToTheirLimits) {
    // As many keys as may be, then one more.
    RegistryTree keys = make_tree({{kGame, {}}});
    for (std::size_t i = 1; i < kMostKeys; ++i)
        keys.keys.push_back({}).path =
            join_texts({kGame.c_str(), L"\\", std::to_wstring(i).c_str()});
    expect_check(keys, {Refusal::None, L"", 0, 0}, "the most keys");
    keys.keys.push_back({}).path = join_texts({kGame.c_str(), L"\\last"});
    expect_check(keys, {Refusal::TooManyKeys, kGame + L"\\last", kMostKeys, kKey},
                 "one key too many");

    // As many values in all as may be, in keys of 1000, then one more.
    RegistryTree values;
    std::vector<std::wstring> names;
    for (int i = 0; i < 1000; ++i)
        names.push_back(L"v" + std::to_wstring(i));
    for (std::size_t k = 0; k < kMostValues / 1000; ++k) {
        RegistryKey& key = values.keys.push_back({});
        key.path = join_texts({kGame.c_str(), L"\\", std::to_wstring(k).c_str()});
        for (const std::wstring& name : names)
            key.values.push_back(make_value(name.c_str(), REG_NONE, {}));
    }
    expect_check(values, {Refusal::None, L"", 0, 0}, "the most values");
    values.keys.back().values.push_back(make_value(L"last", REG_NONE, {}));
    const std::wstring last_key = kGame + L"\\" + std::to_wstring(kMostValues / 1000 - 1);
    expect_check(values,
                 {Refusal::TooManyValues, last_key + L"\\last", kMostValues / 1000 - 1, 1000},
                 "one value too many");
}

TEST(TreeLimitsTest, TellsWhatADoubleClickWouldNotImportExactly) {
    struct Case {
        const char* what;
        std::wstring name;
        DWORD type;
        Bytes data;
        bool exact;
    };
    const std::vector<Case> cases = {
        {"a string", L"s", REG_SZ, sz(L"abc"), true},
        {"an empty string", L"s", REG_SZ, sz(L""), true},
        {"a string with a NUL inside", L"s", REG_SZ, {0x41, 0, 0, 0, 0x42, 0, 0, 0}, true},
        {"a string without its NUL", L"s", REG_SZ, {0x41, 0, 0x42, 0}, false},
        {"a string of no bytes", L"s", REG_SZ, {}, false},
        {"a string of one byte", L"s", REG_SZ, {0}, false},
        {"a string of an odd length", L"s", REG_SZ, {0x41, 0, 0, 0, 0}, false},
        {"a string ending in half a NUL", L"s", REG_SZ, {0x41, 0, 0x42, 0, 0}, false},
        {"an expandable string", L"e", REG_EXPAND_SZ, sz(L"%PATH%"), true},
        {"an expandable string without its NUL", L"e", REG_EXPAND_SZ, {0x25, 0}, false},
        {"an odd expandable string", L"e", REG_EXPAND_SZ, {0x25, 0, 0}, false},
        {"a list of strings", L"m", REG_MULTI_SZ, {0x61, 0, 0, 0, 0x62, 0, 0, 0, 0, 0}, true},
        {"a list without its last NUL", L"m", REG_MULTI_SZ, {0x61, 0, 0, 0, 0x62, 0}, false},
        {"an empty list", L"m", REG_MULTI_SZ, {}, false},
        {"bytes of any length", L"b", REG_BINARY, {1, 2, 3}, true},
        {"a short number", L"n", REG_DWORD, {1, 2}, true},
        {"an odd value of no known type", L"x", 0x80000001, {1}, true},
        {"a name with a CR", L"a\rb", REG_DWORD, dword(1), false},
        {"a name with an LF", L"a\nb", REG_DWORD, dword(1), false},
        {"a name with quotes and backslashes", L"a\"\\b", REG_DWORD, dword(1), true},
        {"the default value", L"", REG_SZ, sz(L"x"), true},
    };
    for (const Case& c : cases) {
        const RegistryTree tree = make_tree({{kGame, {{L"first", REG_SZ, sz(L"ok")}}},
                                             {kGame + L"\\Settings", {{c.name, c.type, c.data}}}});
        EXPECT_EQ(regedit_exact(tree), c.exact) << c.what;
    }
    EXPECT_TRUE(regedit_exact({}));
    EXPECT_TRUE(regedit_exact(make_tree({{kGame, {}}})));
}

} // namespace
} // namespace vorlane::backup
