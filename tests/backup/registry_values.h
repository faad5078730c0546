#pragma once

// Registry values for the backup tests, written as the registry holds them,
// and a tree as plain text for comparisons whose failures can be read.

#include "backup/format/registry_tree.h"

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::backup::testing {

using Bytes = std::vector<std::uint8_t>;

// A text's UTF-16LE units and the NUL after them: a REG_SZ as set by a
// program that passes the whole string.
inline Bytes sz(std::wstring_view text) {
    Bytes bytes;
    for (wchar_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xff));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

inline Bytes dword(std::uint32_t n) {
    return {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
            static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)};
}

// `count` bytes counting up from `first`.
inline Bytes counting(std::size_t count, std::uint8_t first = 0) {
    Bytes bytes;
    for (std::size_t i = 0; i < count; ++i)
        bytes.push_back(static_cast<std::uint8_t>(first + i));
    return bytes;
}

struct Value {
    std::wstring name;
    DWORD type;
    Bytes data;
};

struct Key {
    std::wstring path;
    std::vector<Value> values;
};

inline RegistryTree make_tree(std::initializer_list<Key> keys) {
    RegistryTree tree;
    for (const Key& key : keys) {
        RegistryKey& added = tree.keys.push_back({});
        added.path = join_texts({key.path.c_str()});
        for (const Value& value : key.values)
            added.values.push_back(make_value(value.name.c_str(), value.type, value.data));
    }
    return tree;
}

// One line a key and one a value, in the tree's order: the name in
// brackets, the type and every byte in hex.
inline std::string describe(const RegistryTree& tree) {
    std::string text;
    char buffer[32];
    auto wide = [&text](const wchar_t* s) {
        for (; *s; ++s) {
            if (*s >= 0x20 && *s < 0x7f) {
                text += static_cast<char>(*s);
            } else {
                char escaped[16];
                wsprintfA(escaped, "<%04x>", static_cast<unsigned>(*s));
                text += escaped;
            }
        }
    };
    for (const RegistryKey& key : tree.keys) {
        text += "key ";
        wide(key.path.get());
        text += "\n";
        for (const RegistryValue& value : key.values) {
            text += "  [";
            wide(value.name.get());
            wsprintfA(buffer, "] type %lx:", value.type);
            text += buffer;
            for (std::uint8_t b : value.data) {
                wsprintfA(buffer, " %02x", b);
                text += buffer;
            }
            text += "\n";
        }
    }
    return text;
}

} // namespace vorlane::backup::testing
