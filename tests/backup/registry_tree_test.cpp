#include "backup/format/registry_tree.h"

#include <gtest/gtest.h>

#include <cstdint>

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
    EXPECT_FALSE(same_value(v, make_value(L"n", REG_BINARY, one)));
    EXPECT_FALSE(same_value(v, make_value(L"n", REG_DWORD, other)));
    EXPECT_FALSE(same_value(v, make_value(L"n", REG_DWORD, shorter)));
}

} // namespace
} // namespace vorlane::backup
