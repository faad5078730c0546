#include "backup/key/key_access.h"

#include "backup/key/game_key.h"
#include "platform/registry.h"

#include <cwchar>
#include <utility>

namespace vorlane::backup {
namespace {

// A key may change while it is read (the game, or another program): the
// whole tree is read again this many times before the read counts as failed.
constexpr int kTries = 5;
// Between two tries: longer than one tick of the system clock (15.6 ms), so
// that a key written in the tick a try began shows a later time to the next.
constexpr DWORD kPauseMs = 20;
// A change met under the read (no Win32 error: bit 29 marks the
// application's own codes).
constexpr DWORD kChanged = 0x20000000 | 1;

// What one key looked like when its reading began.
struct KeyFacts {
    DWORD subkeys = 0;
    DWORD values = 0;
    FILETIME written{};
};

bool same_facts(const KeyFacts& a, const KeyFacts& b) {
    return a.subkeys == b.subkeys && a.values == b.values &&
           CompareFileTime(&a.written, &b.written) == 0;
}

ULONGLONG ticks(const FILETIME& time) {
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// One try at the tree: every key, parents first, and what each looked like.
struct Walk {
    bool with_values = true;
    RegistryTree tree;
    HeapVector<KeyFacts> facts;
    bool present = false;
    Refusal refusal = Refusal::None;
    HeapText refused_at;
};

DWORD refuse(Walk& walk, Refusal refusal, const wchar_t* key, const wchar_t* name) {
    walk.refusal = refusal;
    walk.refused_at = name ? join_texts({key, L"\\", name}) : join_texts({key});
    return ERROR_INVALID_DATA;
}

// Levels below HKEY_CURRENT_USER of a path given from it on.
std::size_t level(const wchar_t* path) {
    std::size_t separators = 0;
    for (; *path; ++path)
        if (*path == L'\\') ++separators;
    return separators;
}

// The paths still to read, the next one on top.
struct Pending {
    HeapVector<HeapText> paths; // [0, count) are live
    std::size_t count = 0;

    void push(HeapText path) {
        if (count < paths.size())
            paths[count] = std::move(path);
        else
            paths.push_back(std::move(path));
        ++count;
    }
    HeapText pop() { return std::move(paths[--count]); }
};

// Reads the values and lists the subkeys of the key at `path`. The subkeys
// go onto `pending`, so that the first listed comes off first.
DWORD read_one(Walk& walk, const wchar_t* path, bool root, Pending& pending) {
    FILETIME looked{};
    GetSystemTimeAsFileTime(&looked);
    UniqueKey key;
    LSTATUS status =
        registry().open_key(HKEY_CURRENT_USER, below_current_user(path), KEY_READ, key.out());
    // Absent only where the game's key (or one above it) is; a subkey gone
    // between its listing and its opening is a change under the read.
    if (status == ERROR_FILE_NOT_FOUND) return root ? ERROR_FILE_NOT_FOUND : kChanged;
    if (status != ERROR_SUCCESS) return status;
    KeyFacts facts;
    DWORD longest_subkey = 0, longest_name = 0, longest_data = 0;
    status = registry().query_info(key.get(), &facts.subkeys, &longest_subkey, &facts.values,
                                   &longest_name, &longest_data, &facts.written);
    if (status != ERROR_SUCCESS) return status;
    // A key last written no earlier than this look may change again within
    // the same tick of the clock without its time moving: it proves nothing
    // yet. (A time far ahead is a clock set back, not a write in this tick.)
    const ULONGLONG written = ticks(facts.written), now = ticks(looked);
    if (written >= now && written - now < 10'000'000) return kChanged;

    RegistryKey& added = walk.tree.keys.push_back({});
    added.path = join_texts({path});
    walk.facts.push_back(facts);
    if (walk.with_values) {
        HeapArray<wchar_t> name(longest_name + 1);
        HeapArray<BYTE> data(longest_data ? longest_data : 1);
        for (DWORD index = 0;; ++index) {
            DWORD name_length = static_cast<DWORD>(name.size());
            DWORD type = REG_NONE;
            DWORD size = static_cast<DWORD>(data.size());
            status = registry().enum_value(key.get(), index, name.data(), &name_length, &type,
                                           data.data(), &size);
            if (status == ERROR_NO_MORE_ITEMS) break;
            // A value grown, or one added with a longer name, since the sizes
            // were asked.
            if (status == ERROR_MORE_DATA) return kChanged;
            if (status != ERROR_SUCCESS) return status;
            if (name_length >= name.size()) return kChanged;
            name[name_length] = L'\0';
            // The native API takes counted names: a NUL inside one ends it
            // for every Win32 function and every script.
            if (wcslen(name.data()) != name_length)
                return refuse(walk, Refusal::NameWithNul, path, name.data());
            added.values.push_back(make_value(name.data(), type, {data.data(), size}));
        }
        if (added.values.size() != facts.values) return kChanged;
    }

    // Key names are at most 255 characters.
    HeapArray<wchar_t> name((longest_subkey > 255 ? longest_subkey : 255) + 1);
    const std::size_t first = pending.count;
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(name.size());
        status = registry().enum_key(key.get(), index, name.data(), &length);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status == ERROR_MORE_DATA) return kChanged;
        if (status != ERROR_SUCCESS) return status;
        if (length >= name.size()) return kChanged;
        name[length] = L'\0';
        if (wcslen(name.data()) != length)
            return refuse(walk, Refusal::NameWithNul, path, name.data());
        pending.push(join_texts({path, L"\\", name.data()}));
    }
    if (pending.count - first != facts.subkeys) return kChanged;
    // Reversed on the stack, so that the tree keeps the registry's order.
    for (std::size_t a = first, b = pending.count; a + 1 < b; ++a, --b) {
        HeapText swap = std::move(pending.paths[a]);
        pending.paths[a] = std::move(pending.paths[b - 1]);
        pending.paths[b - 1] = std::move(swap);
    }
    return ERROR_SUCCESS;
}

// Every key read looks now as it did when its reading began: then the tree
// read is the tree as it was at one moment, after the last key's look.
DWORD unchanged_since(const Walk& walk) {
    for (std::size_t i = 0; i < walk.tree.keys.size(); ++i) {
        UniqueKey key;
        LSTATUS status =
            registry().open_key(HKEY_CURRENT_USER, below_current_user(walk.tree.keys[i].path.get()),
                                KEY_READ, key.out());
        if (status == ERROR_FILE_NOT_FOUND) return kChanged;
        if (status != ERROR_SUCCESS) return status;
        KeyFacts now;
        status = registry().query_info(key.get(), &now.subkeys, nullptr, &now.values, nullptr,
                                       nullptr, &now.written);
        if (status != ERROR_SUCCESS) return status;
        if (!same_facts(now, walk.facts[i])) return kChanged;
    }
    return ERROR_SUCCESS;
}

DWORD walk_once(Walk& walk, const wchar_t* path) {
    walk.tree.keys.clear();
    walk.facts.clear();
    walk.present = false;
    Pending pending;
    pending.push(join_texts({path}));
    bool root = true;
    while (pending.count) {
        const HeapText next = pending.pop();
        // The registry holds at most 512 levels; a deeper tree is no
        // registry's (a stand-in's, or a loop).
        if (level(next.get()) > kDeepestLevel)
            return refuse(walk, Refusal::TooDeep, next.get(), nullptr);
        const DWORD status = read_one(walk, next.get(), root, pending);
        if (status == ERROR_FILE_NOT_FOUND && root) return ERROR_SUCCESS; // absent
        if (status != ERROR_SUCCESS) return status;
        root = false;
    }
    walk.present = true;
    return unchanged_since(walk);
}

// Tries until one walk finds the tree standing still.
DWORD walk_tree(Walk& walk, const wchar_t* path) {
    if (!below_current_user(path)) return ERROR_INVALID_PARAMETER;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (attempt) Sleep(kPauseMs);
        const DWORD status = walk_once(walk, path);
        if (status != kChanged) return status;
    }
    return ERROR_CANTREAD;
}

FILETIME newest_of(const Walk& walk) {
    FILETIME newest{};
    for (const KeyFacts& facts : walk.facts)
        if (CompareFileTime(&facts.written, &newest) > 0) newest = facts.written;
    return newest;
}

} // namespace

const wchar_t* below_current_user(const wchar_t* path) {
    const int root = static_cast<int>(kCurrentUserRoot.size());
    if (lstrlenW(path) <= root) return nullptr;
    if (CompareStringOrdinal(path, root, kCurrentUserRoot.data(), root, TRUE) != CSTR_EQUAL)
        return nullptr;
    return path + root;
}

bool within_key(const wchar_t* path, const wchar_t* key) {
    const int length = lstrlenW(key);
    if (lstrlenW(path) < length) return false;
    if (CompareStringOrdinal(path, length, key, length, TRUE) != CSTR_EQUAL) return false;
    return path[length] == L'\0' || path[length] == L'\\';
}

TreeRead read_tree(const wchar_t* path) {
    TreeRead result;
    Walk walk;
    result.error = walk_tree(walk, path);
    if (result.error == ERROR_SUCCESS && walk.present) {
        const TreeCheck check = check_tree(walk.tree);
        if (check.refusal != Refusal::None) {
            walk.refusal = check.refusal;
            walk.refused_at = join_texts({check.where.get()});
            result.error = ERROR_INVALID_DATA;
        }
    }
    result.refusal = walk.refusal;
    result.refused_at = std::move(walk.refused_at);
    if (result.error != ERROR_SUCCESS) return result;
    result.present = walk.present;
    result.newest_write = newest_of(walk);
    result.tree = std::move(walk.tree);
    return result;
}

DWORD newest_write(const wchar_t* path, FILETIME& newest, bool& present) {
    Walk walk;
    walk.with_values = false;
    const DWORD status = walk_tree(walk, path);
    newest = status == ERROR_SUCCESS ? newest_of(walk) : FILETIME{};
    present = status == ERROR_SUCCESS && walk.present;
    return status;
}

DWORD flush_registry() { return registry().flush_key(HKEY_CURRENT_USER); }

} // namespace vorlane::backup
