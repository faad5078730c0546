/*
 * Builds, copies, searches and compares in-memory registry trees. Names are matched in two stages:
 * a case-folded hash picks candidates in a NameTable, then same_name confirms them, so folding for
 * the hash has to agree with that comparison. The indexes keep positions and a reference to the
 * caller's tree or key, and lookups return pointers into it, which the comparisons turn back into
 * positions. same_tree and tree_contains index one side and walk the other, stopping at the first
 * difference.
 */
#include "backup/format/registry_tree.h"

#include <iterator>

namespace vorlane::backup {
namespace {

HeapText copy_text(const wchar_t* text) { return join_texts({text}); }

// The unit in upper case as CompareStringOrdinal compares it: without
// LCMAP_LINGUISTIC_CASING, LCMapString takes the system's upper-case table
// (the registry's and the file system's), not the locale's rules.
wchar_t upper_unit(wchar_t c) {
    // ASCII is folded without a system call: 'a' (0x61) less 0x20 gives 'A' (0x41).
    if (c < 0x80) return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - (L'a' - L'A')) : c;
    wchar_t upper = c;
    if (LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, &c, 1, &upper, 1) != 1) return c;
    return upper;
}

// ValueIndex looks through the values of a key this small instead.
constexpr std::size_t kLookedThrough = 8;

// `a` has the values of `b`, and only those: each of b's matched once.
bool same_values(const RegistryKey& a, const RegistryKey& b) {
    const std::size_t count = b.values.size();
    if (a.values.size() != count) return false;
    // The counts are equal here, so if no value of b is matched twice, none is left over. With x
    // twice in a against x and y in b, both counts are 2, but the second x lands on a slot already
    // seen.
    const ValueIndex index(b);
    bool few[64] = {};
    HeapArray<bool> many;
    if (count > std::size(few)) many = HeapArray<bool>(count);
    bool* matched = count > std::size(few) ? many.data() : few;
    for (const RegistryValue& value : a.values) {
        const RegistryValue* other = index.find(value.name.get());
        if (!other || !same_value(value, *other)) return false;
        // The subtraction gives a position only because find returns a pointer into b.values
        // itself.
        bool& seen = matched[static_cast<std::size_t>(other - b.values.data())];
        if (seen) return false;
        seen = true;
    }
    return true;
}

} // namespace

RegistryValue make_value(const wchar_t* name, DWORD type, std::span<const std::uint8_t> data) {
    RegistryValue value;
    value.name = copy_text(name);
    value.type = type;
    // Type and bytes are not checked against each other: a REG_DWORD of three bytes is kept as it
    // is.
    value.data.append(data.data(), data.size());
    return value;
}

RegistryValue copy_value(const RegistryValue& value) {
    return make_value(value.name.get(), value.type, {value.data.data(), value.data.size()});
}

RegistryTree copy_tree(const RegistryTree& tree) {
    RegistryTree copy;
    for (const RegistryKey& key : tree.keys) {
        // The reference points into copy.keys, so it is used only until the next key is pushed;
        // the loop below grows only the key's own values.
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

bool same_name(std::wstring_view a, std::wstring_view b) {
    // Explicit lengths let a view end inside a longer text, as the start of a key path does, with
    // no NUL after it.
    return a.size() == b.size() &&
           CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// FNV-1a over the upper-case units, then mixed so that the low bits, which
// pick a table's slot, depend on every unit.
void NameHash::add(wchar_t unit) {
    // Folding comes before hashing, so "Abc" and "aBC" feed in the same units. Each unit goes in
    // as two bytes, low one first: 0x0416 as 0x16, then 0x04.
    const wchar_t upper = upper_unit(unit);
    state_ = (state_ ^ (upper & 0xffu)) * 16777619u;
    state_ = (state_ ^ (static_cast<std::uint32_t>(upper) >> 8)) * 16777619u;
}

std::uint32_t NameHash::value() const {
    // The mixing works on a copy, so state_ stays unmixed and more units can be added after a
    // value is taken.
    std::uint32_t hash = state_;
    hash ^= hash >> 16;
    hash *= 0x85ebca6bu;
    hash ^= hash >> 13;
    hash *= 0xc2b2ae35u;
    hash ^= hash >> 16;
    return hash;
}

std::uint32_t name_hash(std::wstring_view name) {
    NameHash hash;
    for (wchar_t c : name)
        hash.add(c);
    return hash.value();
}

KeyIndex::KeyIndex(const RegistryTree& tree) : tree_(tree), table_(tree.keys.size()) {
    for (std::size_t i = 0; i < tree.keys.size(); ++i) {
        const wchar_t* path = tree.keys[i].path.get();
        const std::uint32_t hash = name_hash(path);
        const auto is = [&](std::size_t n) { return same_name(tree.keys[n].path.get(), path); };
        // A later key of the same name is not added, which keeps the first one as the answer, as
        // in find_key.
        if (table_.find(hash, is) == NameTable::kNone) table_.add(hash, i);
    }
}

const RegistryKey* KeyIndex::find(const wchar_t* path) const {
    const auto is = [&](std::size_t n) { return same_name(tree_.keys[n].path.get(), path); };
    const std::size_t found = table_.find(name_hash(path), is);
    return found == NameTable::kNone ? nullptr : &tree_.keys[found];
}

ValueIndex::ValueIndex(const RegistryKey& key) : key_(key) {
    // Eight values leave the table unfilled, nine fill it. find must test the same bound, or it
    // would search a table that was never filled.
    if (key.values.size() <= kLookedThrough) return;
    table_ = NameTable(key.values.size());
    for (std::size_t i = 0; i < key.values.size(); ++i) {
        const wchar_t* name = key.values[i].name.get();
        const std::uint32_t hash = name_hash(name);
        const auto is = [&](std::size_t n) { return same_name(key.values[n].name.get(), name); };
        if (table_.find(hash, is) == NameTable::kNone) table_.add(hash, i);
    }
}

const RegistryValue* ValueIndex::find(const wchar_t* name) const {
    if (key_.values.size() <= kLookedThrough) return find_value(key_, name);
    const auto is = [&](std::size_t n) { return same_name(key_.values[n].name.get(), name); };
    const std::size_t found = table_.find(name_hash(name), is);
    return found == NameTable::kNone ? nullptr : &key_.values[found];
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
    // Names are not compared here; callers have already paired the values by name. Equal sizes let
    // the loop index both arrays.
    if (a.type != b.type || a.data.size() != b.data.size()) return false;
    for (std::size_t i = 0; i < a.data.size(); ++i)
        if (a.data[i] != b.data[i]) return false;
    return true;
}

bool tree_contains(const RegistryTree& whole, const RegistryTree& part) {
    const KeyIndex keys(whole);
    for (const RegistryKey& key : part.keys) {
        // Only this direction is checked: extra keys and values in whole do not matter, and an
        // empty part is contained in any tree.
        const RegistryKey* found = keys.find(key.path.get());
        if (!found) return false;
        const ValueIndex values(*found);
        for (const RegistryValue& value : key.values) {
            const RegistryValue* other = values.find(value.name.get());
            if (!other || !same_value(*other, value)) return false;
        }
    }
    return true;
}

bool same_tree(const RegistryTree& a, const RegistryTree& b) {
    if (a.keys.size() != b.keys.size()) return false;
    // Each of b's keys matched once, with the same values: the same keys,
    // even where a tree names a key twice.
    const KeyIndex keys(b);
    HeapArray<bool> matched(b.keys.size());
    for (const RegistryKey& key : a.keys) {
        const RegistryKey* other = keys.find(key.path.get());
        if (!other || !same_values(key, *other)) return false;
        bool& seen = matched[static_cast<std::size_t>(other - b.keys.data())];
        if (seen) return false;
        seen = true;
    }
    return true;
}

} // namespace vorlane::backup
