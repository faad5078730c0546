#include "backup/format/registry_tree.h"

namespace vorlane::backup {
namespace {

HeapText copy_text(const wchar_t* text) { return join_texts({text}); }

} // namespace

RegistryValue make_value(const wchar_t* name, DWORD type, std::span<const std::uint8_t> data) {
    RegistryValue value;
    value.name = copy_text(name);
    value.type = type;
    value.data.append(data.data(), data.size());
    return value;
}

RegistryValue copy_value(const RegistryValue& value) {
    return make_value(value.name.get(), value.type, {value.data.data(), value.data.size()});
}

RegistryTree copy_tree(const RegistryTree& tree) {
    RegistryTree copy;
    for (const RegistryKey& key : tree.keys) {
        RegistryKey& added = copy.keys.push_back({});
        added.path = copy_text(key.path.get());
        for (const RegistryValue& value : key.values)
            added.values.push_back(copy_value(value));
    }
    return copy;
}

bool same_name(const wchar_t* a, const wchar_t* b) {
    // The registry's own rule is ordinal and case-insensitive.
    return CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}

const RegistryKey* find_key(const RegistryTree& tree, const wchar_t* path) {
    for (const RegistryKey& key : tree.keys)
        if (same_name(key.path.get(), path)) return &key;
    return nullptr;
}

const RegistryValue* find_value(const RegistryKey& key, const wchar_t* name) {
    for (const RegistryValue& value : key.values)
        if (same_name(value.name.get(), name)) return &value;
    return nullptr;
}

bool same_value(const RegistryValue& a, const RegistryValue& b) {
    if (a.type != b.type || a.data.size() != b.data.size()) return false;
    for (std::size_t i = 0; i < a.data.size(); ++i)
        if (a.data[i] != b.data[i]) return false;
    return true;
}

bool tree_contains(const RegistryTree& whole, const RegistryTree& part) {
    for (const RegistryKey& key : part.keys) {
        const RegistryKey* found = find_key(whole, key.path.get());
        if (!found) return false;
        for (const RegistryValue& value : key.values) {
            const RegistryValue* other = find_value(*found, value.name.get());
            if (!other || !same_value(*other, value)) return false;
        }
    }
    return true;
}

bool same_tree(const RegistryTree& a, const RegistryTree& b) {
    if (a.keys.size() != b.keys.size()) return false;
    for (const RegistryKey& key : a.keys) {
        const RegistryKey* other = find_key(b, key.path.get());
        if (!other || other->values.size() != key.values.size()) return false;
    }
    // Same number of keys and of values in each, and every one of a's in b.
    return tree_contains(b, a);
}

} // namespace vorlane::backup
