#pragma once

// What the registry can hold, and what a script of the registry editor can
// carry back exactly: a tree that breaks a limit is refused with its reason,
// never changed to fit.

#include "backup/format/registry_tree.h"
#include "platform/heap_text.h"

#include <cstddef>

namespace vorlane::backup {

enum class Refusal {
    None,
    TooLarge,             // its script would pass kLargestScript
    TooManyKeys,          // more than kMostKeys keys
    TooManyValues,        // more than kMostValues values in all
    NameWithNul,          // a value or key name holds a NUL (set through the native API)
    NamesCollide,         // two keys, or two values of one key, with one name
    KeyNameTooLong,       // a key name over 255 characters
    ValueNameTooLong,     // a value name over 16,383 characters
    TooDeep,              // more than 512 levels below HKEY_CURRENT_USER
    KeyNameWithLineBreak, // a key name with CR or LF: no line of a script can hold it
    EmptyKeyName,         // a path with an empty name in it ("A\\B", "A\")
};

// Windows' own limits (the registry's "element size limits").
inline constexpr std::size_t kLongestKeyName = 255;
inline constexpr std::size_t kLongestValueName = 16383;
inline constexpr std::size_t kDeepestLevel = 512;
// The program's: far above any game's settings, low enough that every list
// and comparison stays quick.
inline constexpr std::size_t kMostKeys = 100000;
inline constexpr std::size_t kMostValues = 1000000;

struct TreeCheck {
    static constexpr std::size_t kKeyItself = static_cast<std::size_t>(-1);
    Refusal refusal = Refusal::None;
    HeapText where; // the key (or "key\value") the refusal is about
    // Where in the tree: the key's place, and the value's in it (kKeyItself
    // where the refusal is about the key).
    std::size_t key = 0;
    std::size_t value = kKeyItself;
};

// The first limit `tree` breaks, in the tree's order (names are compared as
// the registry compares them, case-insensitively). Linear in the tree.
TreeCheck check_tree(const RegistryTree& tree);

// Whether the registry editor, given the script of `tree`, imports exactly
// the values it holds: false where a string value lacks its NUL or has an
// odd length (regedit adds a NUL to hex(1), hex(2) and hex(7)) or a value
// name holds a line break (written as \r or \n, which not every regedit
// reads back). The program's own restore brings back such values exactly.
bool regedit_exact(const RegistryTree& tree);

} // namespace vorlane::backup
