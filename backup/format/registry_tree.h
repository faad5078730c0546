#pragma once

#include "backup/format/name_table.h"
#include "platform/heap.h"
#include "platform/heap_text.h"

#include <windows.h>

#include <cstdint>
#include <span>
#include <string_view>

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
bool same_name(std::wstring_view a, std::wstring_view b);
bool same_value(const RegistryValue& a, const RegistryValue& b);

// A hash of the name as same_name compares: names it takes for one have one
// hash.
std::uint32_t name_hash(std::wstring_view name);
// The same a unit at a time, with the hash of each start of the name on the
// way (value() after the units so far).
class NameHash {
  public:
    void add(wchar_t unit);
    std::uint32_t value() const;

  private:
    std::uint32_t state_ = 2166136261u;
};

// Keys of one tree found by path in constant time, for callers with many
// lookups (find_key looks through the whole tree). The first of keys named
// alike. The tree must stay as it is while the index is in use.
class KeyIndex {
  public:
    explicit KeyIndex(const RegistryTree& tree);
    const RegistryKey* find(const wchar_t* path) const;

  private:
    const RegistryTree& tree_;
    NameTable table_;
};

// The same for the values of one key.
class ValueIndex {
  public:
    explicit ValueIndex(const RegistryKey& key);
    const RegistryValue* find(const wchar_t* name) const;

  private:
    const RegistryKey& key_;
    NameTable table_; // none for a key of a few values, which are looked through
};

// The same keys, each with the same values (type and bytes), in any order.
// Linear in the trees, as is tree_contains.
bool same_tree(const RegistryTree& a, const RegistryTree& b);
// Every value of `part` is in `whole` with the same type and bytes, and every
// key of `part` is a key of `whole`: what an import of `part` into `whole`'s
// key leaves unchanged.
bool tree_contains(const RegistryTree& whole, const RegistryTree& part);

} // namespace vorlane::backup
