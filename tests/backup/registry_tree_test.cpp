#include "backup/format/registry_tree.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace vorlane::backup {
namespace {

RegistryKey key(const wchar_t* path, std::initializer_list<const wchar_t*> names) {
    RegistryKey k;
    k.path = join_texts({path});
    const std::uint8_t data[] = {1, 0, 0, 0};
    for (const wchar_t* name : names)
        k.values.push_back(make_value(name, REG_DWORD, data));
    return k;
}

RegistryTree tree_of(std::vector<RegistryKey> keys) {
    RegistryTree tree;
    for (RegistryKey& k : keys)
        tree.keys.push_back(std::move(k));
    return tree;
}

// A key of `count` values named "v0", "v1"... (in capitals where `upper`),
// each a REG_DWORD of its number.
RegistryKey numbered(const std::wstring& path, int count, bool upper = false) {
    RegistryKey k;
    k.path = join_texts({path.c_str()});
    for (int i = 0; i < count; ++i) {
        const std::wstring name = (upper ? L"V" : L"v") + std::to_wstring(i);
        const std::uint8_t data[] = {static_cast<std::uint8_t>(i), 0, 0, 0};
        k.values.push_back(make_value(name.c_str(), REG_DWORD, data));
    }
    return k;
}

TEST(RegistryTreeTest, ComparesKeysAndValueNamesWithoutRegardToCaseAndOrder) {
    RegistryTree a, b;
    a.keys.push_back(key(L"HKEY_CURRENT_USER\\Software\\G", {L"x", L"Y"}));
    a.keys.push_back(key(L"HKEY_CURRENT_USER\\Software\\G\\Empty", {}));
    b.keys.push_back(key(L"HKEY_CURRENT_USER\\software\\g\\EMPTY", {}));
    b.keys.push_back(key(L"HKEY_CURRENT_USER\\SOFTWARE\\G", {L"y", L"X"}));
    EXPECT_TRUE(same_tree(a, b));
    EXPECT_TRUE(tree_contains(a, b));

    // An empty subkey is part of the tree.
    RegistryTree c;
    c.keys.push_back(key(L"HKEY_CURRENT_USER\\Software\\G", {L"x", L"Y"}));
    EXPECT_FALSE(same_tree(a, c));
    EXPECT_TRUE(tree_contains(a, c));
    EXPECT_FALSE(tree_contains(c, a));
}

TEST(RegistryTreeTest, ValuesDifferByTypeOrByAnyByte) {
    const std::uint8_t one[] = {1, 0, 0, 0}, other[] = {1, 0, 0, 1}, shorter[] = {1, 0, 0};
    const RegistryValue v = make_value(L"n", REG_DWORD, one);
    EXPECT_TRUE(same_value(v, make_value(L"N", REG_DWORD, one)));
    EXPECT_FALSE(same_value(v, make_value(L"n", REG_DWORD, other)));
    EXPECT_FALSE(same_value(v, make_value(L"n", REG_BINARY, one)));
    EXPECT_FALSE(same_value(v, make_value(L"n", REG_DWORD, shorter)));
}

// Names the registry takes for one must meet in one slot of a hash table.
// CompareStringOrdinal compares unit by unit, so agreeing on every single
// unit is agreeing on every name: each class of units it takes for one
// (sorted by its own order) must have one hash.
TEST(RegistryTreeTest, NamesTheRegistryTakesForOneHaveOneHash) {
    std::vector<wchar_t> units;
    for (unsigned u = 1; u <= 0xffff; ++u)
        units.push_back(static_cast<wchar_t>(u));
    const auto order = [](wchar_t a, wchar_t b) {
        return CompareStringOrdinal(&a, 1, &b, 1, TRUE) == CSTR_LESS_THAN;
    };
    std::stable_sort(units.begin(), units.end(), order);
    std::size_t classes = 0, disagreeing = 0;
    for (std::size_t i = 0; i < units.size(); ++classes) {
        std::size_t end = i + 1;
        while (end < units.size() && !order(units[i], units[end]))
            ++end;
        const std::uint32_t hash = name_hash({&units[i], 1});
        for (std::size_t j = i + 1; j < end; ++j) {
            if (name_hash({&units[j], 1}) != hash && disagreeing++ < 10)
                ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(units[i]) << " and U+"
                              << static_cast<unsigned>(units[j]) << " compare equal";
        }
        i = end;
    }
    EXPECT_EQ(disagreeing, 0u);
    // Case exists beyond ASCII: letters of the Latin supplement, Cyrillic,
    // Greek and the full-width forms have two cases each.
    EXPECT_LT(classes, units.size() - 26 - 500);

    const std::pair<const wchar_t*, const wchar_t*> alike[] = {
        {L"Settings", L"SETTINGS"},
        {L"caf\x00e9", L"CAF\x00c9"},                   // é, É
        {L"\x0436\x0443\x043a", L"\x0416\x0423\x041a"}, // жук, ЖУК
        {L"\x03c9", L"\x03a9"},                         // ω, Ω
        {L"\xff41\xff42", L"\xff21\xff22"},             // full-width ａｂ, ＡＢ
    };
    for (const auto& [a, b] : alike) {
        EXPECT_TRUE(same_name(a, b));
        EXPECT_EQ(name_hash(a), name_hash(b));
    }
    EXPECT_NE(name_hash(L"Settings"), name_hash(L"Setting"));
    EXPECT_NE(name_hash(L"ab"), name_hash(L"ba"));
}

TEST(RegistryTreeTest, IndexesFindKeysAndValuesByNameWhateverTheirCase) {
    const std::wstring root = L"HKEY_CURRENT_USER\\Software\\G";
    std::vector<RegistryKey> keys;
    for (int i = 0; i < 300; ++i)
        keys.push_back(numbered(root + L"\\Key" + std::to_wstring(i), i % 20));
    keys.push_back(numbered(root + L"\\KEY7", 1)); // a second key 7: not the one found
    const RegistryTree tree = tree_of(std::move(keys));

    const KeyIndex index(tree);
    for (int i = 0; i < 300; ++i) {
        const std::wstring path = root + L"\\kEY" + std::to_wstring(i);
        ASSERT_EQ(index.find(path.c_str()), &tree.keys[i]) << i;
    }
    const wchar_t* absent[] = {L"HKEY_CURRENT_USER\\Software\\G",
                               L"HKEY_CURRENT_USER\\Software\\G\\Key300",
                               L"HKEY_CURRENT_USER\\Software\\G\\Key1\\", L"", L"Key1"};
    for (const wchar_t* path : absent)
        EXPECT_EQ(index.find(path), nullptr) << path;
    EXPECT_EQ(KeyIndex(RegistryTree{}).find(L"x"), nullptr);

    // A key of a few values and one of many, looked up the other ways.
    for (int count : {0, 1, 8, 9, 19}) {
        const RegistryKey& k = tree.keys[count];
        const ValueIndex values(k);
        for (int i = 0; i < count; ++i) {
            const std::wstring name = L"V" + std::to_wstring(i);
            ASSERT_EQ(values.find(name.c_str()), &k.values[i]) << count << " " << i;
        }
        EXPECT_EQ(values.find((L"v" + std::to_wstring(count)).c_str()), nullptr) << count;
        EXPECT_EQ(values.find(L""), nullptr) << count;
    }
}

TEST(RegistryTreeTest, TreesAreTheSameOnlyWhenEachKeyAndValueHasItsMatch) {
    const std::wstring g = L"HKEY_CURRENT_USER\\Software\\G";
    // 50 keys of `values` values each (key 37 of `values_37`), key 37's
    // value `changed` with another third byte.
    const auto big = [&](int changed, bool upper, int values, int values_37 = -1) {
        std::vector<RegistryKey> keys;
        for (int i = 0; i < 50; ++i)
            keys.push_back(numbered(g + L"\\K" + std::to_wstring(i),
                                    i == 37 && values_37 >= 0 ? values_37 : values, upper));
        if (changed >= 0) keys[37].values[changed].data[2] = 7;
        return tree_of(std::move(keys));
    };
    struct Case {
        const char* what;
        RegistryTree a, b;
        bool same, a_holds_b;
    };
    Case cases[] = {
        {"many keys of many values, names in other capitals", big(-1, false, 30), big(-1, true, 30),
         true, true},
        {"one byte of one value of many", big(-1, false, 30), big(29, false, 30), false, false},
        {"one value fewer in one key", big(-1, false, 30), big(-1, false, 30, 29), false, true},
        {"a key named twice against two keys", tree_of([&] {
             std::vector<RegistryKey> k;
             k.push_back(key((g + L"\\X").c_str(), {}));
             k.push_back(key((g + L"\\x").c_str(), {}));
             return k;
         }()),
         tree_of([&] {
             std::vector<RegistryKey> k;
             k.push_back(key((g + L"\\X").c_str(), {}));
             k.push_back(key((g + L"\\Y").c_str(), {}));
             return k;
         }()),
         false, false},
        {"a value named twice against two values", tree_of([&] {
             std::vector<RegistryKey> k;
             k.push_back(key(g.c_str(), {L"n", L"N"}));
             return k;
         }()),
         tree_of([&] {
             std::vector<RegistryKey> k;
             k.push_back(key(g.c_str(), {L"n", L"m"}));
             return k;
         }()),
         false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(same_tree(c.a, c.b), c.same) << c.what;
        EXPECT_EQ(same_tree(c.b, c.a), c.same) << c.what;
        EXPECT_EQ(tree_contains(c.a, c.b), c.a_holds_b) << c.what;
    }
    // What a tree holds it holds in any order and from any part of it.
    const RegistryTree whole = big(-1, false, 30);
    RegistryTree part;
    for (std::size_t i = whole.keys.size(); i-- > 0;)
        if (i % 3 == 0) part.keys.push_back(numbered(g + L"\\k" + std::to_wstring(i), 12, true));
    EXPECT_TRUE(tree_contains(whole, part));
    EXPECT_FALSE(tree_contains(part, whole));
}

// A quadratic comparison takes minutes on trees of this size; a linear one,
// a fraction of a second.
TEST(RegistryTreeTest, LargeTreesCompareInLinearTime) {
    const std::wstring g = L"HKEY_CURRENT_USER\\Software\\NEXON\\CSO2\\";
    std::vector<RegistryKey> forward, backward;
    for (int i = 0; i < 40000; ++i)
        forward.push_back(numbered(g + L"Key" + std::to_wstring(i), 3));
    for (int i = 40000; i-- > 0;)
        backward.push_back(numbered(g + L"KEY" + std::to_wstring(i), 3, true));
    const RegistryTree a = tree_of(std::move(forward)), b = tree_of(std::move(backward));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(same_tree(a, b));
    EXPECT_TRUE(tree_contains(a, b));
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 5.0);
}

} // namespace
} // namespace vorlane::backup
