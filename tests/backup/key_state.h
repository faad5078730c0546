#pragma once

// A key and everything below it as plain maps, names spelled as the registry
// keeps them: what a test writes by hand, puts into the registry with Win32
// calls of its own, and compares with what the registry or the program holds.

#include "backup/format/registry_tree.h"
#include "tests/backup/registry_values.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <utility>

namespace vorlane::backup::testing {

// Value name -> type and bytes.
using KeyValues = std::map<std::wstring, std::pair<DWORD, Bytes>>;
// Path below HKEY_CURRENT_USER -> the key's values.
using State = std::map<std::wstring, KeyValues>;

inline constexpr wchar_t kUserRoot[] = L"HKEY_CURRENT_USER\\";
// The game's key and its Settings, below HKEY_CURRENT_USER.
inline const std::wstring kGame = L"Software\\NEXON\\CSO2";
inline const std::wstring kSettings = kGame + L"\\Settings";

inline State state_of(const RegistryTree& tree) {
    State state;
    const std::size_t root = std::wstring(kUserRoot).size();
    for (const RegistryKey& key : tree.keys) {
        KeyValues& values = state[std::wstring(key.path.get()).substr(root)];
        for (const RegistryValue& value : key.values)
            values[value.name.get()] = {value.type, Bytes(value.data.begin(), value.data.end())};
    }
    return state;
}

// The tree of `state`, its keys in the map's order (a parent sorts before
// its subkeys).
inline RegistryTree tree_of(const State& state) {
    RegistryTree tree;
    for (const auto& [path, values] : state) {
        RegistryKey& key = tree.keys.push_back({});
        key.path = join_texts({kUserRoot, path.c_str()});
        for (const auto& [name, value] : values)
            key.values.push_back(make_value(name.c_str(), value.first, value.second));
    }
    return tree;
}

inline void read_into(const std::wstring& path, State& state) {
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    KeyValues& values = state[path];
    for (DWORD i = 0;; ++i) {
        wchar_t name[512];
        BYTE data[4096];
        DWORD length = 512, type = 0, size = sizeof data;
        if (RegEnumValueW(key, i, name, &length, nullptr, &type, data, &size) != ERROR_SUCCESS)
            break;
        values[std::wstring(name, length)] = {type, Bytes(data, data + size)};
    }
    std::vector<std::wstring> children;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD length = 256;
        if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        children.push_back(std::wstring(name, length));
    }
    RegCloseKey(key);
    for (const std::wstring& child : children)
        read_into(path + L"\\" + child, state);
}

// The key at `path` (below HKEY_CURRENT_USER) as the test's own calls find
// it; empty where it is not there.
inline State registry_state(const std::wstring& path) {
    State state;
    read_into(path, state);
    return state;
}

// Creates every key of `state` and sets its values, with the test's own calls.
inline bool put(const State& state) {
    for (const auto& [path, values] : state) {
        HKEY key;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr) != ERROR_SUCCESS)
            return false;
        for (const auto& [name, value] : values)
            if (RegSetValueExW(key, name.c_str(), 0, value.first, value.second.data(),
                               static_cast<DWORD>(value.second.size())) != ERROR_SUCCESS)
                return false;
        RegCloseKey(key);
    }
    return true;
}

// A test against the registry of the test prefix: the game's key is gone
// before each test and after it.
class GameKeyTest : public ::testing::Test {
  protected:
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kGame.c_str()); }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kGame.c_str()); }
};

} // namespace vorlane::backup::testing
