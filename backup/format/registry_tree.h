#pragma once

#include "platform/heap.h"
#include "platform/heap_text.h"

#include <windows.h>

#include <cstdint>
#include <span>

namespace vorlane::backup {

// One registry value exactly as the registry holds it: its name (empty for
// the key's default value), its type and its data bytes.
struct RegistryValue {
    HeapText name;
    DWORD type = REG_NONE;
    HeapVector<std::uint8_t> data;
};

// One key with its values. The path is the full one, from
// HKEY_CURRENT_USER on ("HKEY_CURRENT_USER\Software\...").
struct RegistryKey {
    HeapText path;
    HeapVector<RegistryValue> values;
};

// A key's whole subtree: the key first, then every key below it, each after
// its parent. Keys without values count: an empty subkey is part of what the
// player had.
struct RegistryTree {
    HeapVector<RegistryKey> keys;
};

RegistryValue make_value(const wchar_t* name, DWORD type, std::span<const std::uint8_t> data);
RegistryValue copy_value(const RegistryValue& value);
RegistryTree copy_tree(const RegistryTree& tree);

// The key of `tree` at `path`, or nullptr. Paths and value names compare as
// the registry compares them: without regard to case.
const RegistryKey* find_key(const RegistryTree& tree, const wchar_t* path);
const RegistryValue* find_value(const RegistryKey& key, const wchar_t* name);
bool same_name(const wchar_t* a, const wchar_t* b);
bool same_value(const RegistryValue& a, const RegistryValue& b);

// The same keys, each with the same values (type and bytes), in any order.
bool same_tree(const RegistryTree& a, const RegistryTree& b);
// Every value of `part` is in `whole` with the same type and bytes, and every
// key of `part` is a key of `whole`: what an import of `part` into `whole`'s
// key leaves unchanged.
bool tree_contains(const RegistryTree& whole, const RegistryTree& part);

} // namespace vorlane::backup
