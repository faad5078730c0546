#include "backup/key/key_difference.h"

#include "backup/key/game_key.h"
#include "platform/registry.h"

#include <utility>

namespace vorlane::backup {
namespace {

HeapText copy_text(const wchar_t* text) { return join_texts({text}); }

// The game keeps its key bindings in the value opt of its Settings key.
const RegistryValue* named_opt(const KeyIndex& keys) {
    const HeapText path = join_texts({kGameKey, L"\\Settings"});
    const RegistryKey* settings = keys.find(path.get());
    return settings ? find_value(*settings, L"opt") : nullptr;
}

// The bindings are the value's bytes where it is REG_BINARY, none otherwise.
bool same_bindings(const RegistryValue* a, const RegistryValue* b) {
    if (a && a->type != REG_BINARY) a = nullptr;
    if (b && b->type != REG_BINARY) b = nullptr;
    if (!a || !b) return !a && !b;
    return same_value(*a, *b);
}

// The key `path` lies in (absent for a path without a backslash).
HeapText parent_of(const wchar_t* path) {
    const wchar_t* last = nullptr;
    for (const wchar_t* at = path; *at; ++at)
        if (*at == L'\\') last = at;
    if (!last) return {};
    HeapText parent = HeapText::with_length(static_cast<std::size_t>(last - path));
    CopyMemory(parent.data(), path, (last - path) * sizeof(wchar_t));
    return parent;
}

// `path` below HKEY_CURRENT_USER; a path outside it is never handed to the
// registry (a null path would name HKEY_CURRENT_USER itself).
LSTATUS relative_to_user(const wchar_t* path, const wchar_t*& relative) {
    relative = below_current_user(path);
    return relative ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
}

// The first failure, kept; later ones are only tried.
struct Steps {
    bool keep_going;
    Applied first;

    // False where the steps are to stop.
    bool record(LSTATUS status, const wchar_t* key) {
        if (status == ERROR_SUCCESS) return true;
        if (first.error == ERROR_SUCCESS) {
            first.error = status;
            first.key = copy_text(key);
        }
        return keep_going;
    }
};

} // namespace

Difference difference(const TreeRead& current, const RegistryTree& target, bool target_present,
                      bool full) {
    Difference result;
    const RegistryTree none;
    const RegistryTree& now = current.present ? current.tree : none;
    const RegistryTree& wanted = target_present ? target : none;
    const KeyIndex now_keys(now);
    const KeyIndex wanted_keys(wanted);

    for (const RegistryKey& key : wanted.keys) {
        const RegistryKey* found = now_keys.find(key.path.get());
        if (!found) {
            result.create_keys.push_back(copy_text(key.path.get()));
            for (const RegistryValue& value : key.values)
                result.set.push_back({copy_text(key.path.get()), copy_value(value)});
            continue;
        }
        const RegistryKey& had = *found;
        const ValueIndex had_values(had);
        for (const RegistryValue& value : key.values) {
            const RegistryValue* old = had_values.find(value.name.get());
            // The key's own spelling: the value is set where it is.
            if (!old || !same_value(*old, value))
                result.set.push_back({copy_text(had.path.get()), copy_value(value)});
        }
    }

    if (full) {
        for (const RegistryKey& key : now.keys) {
            const RegistryKey* kept = wanted_keys.find(key.path.get());
            if (!kept) continue;
            const ValueIndex kept_values(*kept);
            for (const RegistryValue& value : key.values)
                if (!kept_values.find(value.name.get()))
                    result.remove.push_back(
                        {copy_text(key.path.get()), copy_text(value.name.get())});
        }
        // A tree lists every key after its parent: backwards, each key comes
        // after its subkeys. Its values go with it.
        for (std::size_t i = now.keys.size(); i > 0; --i) {
            const RegistryKey& key = now.keys[i - 1];
            if (!wanted_keys.find(key.path.get()))
                result.remove_keys.push_back(copy_text(key.path.get()));
        }
    }

    // What opt holds after the restore: an import leaves a value the target
    // lacks as it is.
    const RegistryValue* before = named_opt(now_keys);
    const RegistryValue* after = named_opt(wanted_keys);
    if (!full && !after) after = before;
    result.opt_changes = !same_bindings(before, after);
    return result;
}

Applied apply(const Difference& difference, bool keep_going) {
    Steps steps{keep_going, {}};
    for (const HeapText& path : difference.create_keys) {
        UniqueKey key;
        const wchar_t* relative;
        LSTATUS status = relative_to_user(path.get(), relative);
        if (status == ERROR_SUCCESS)
            status = registry().create_key(HKEY_CURRENT_USER, relative, key.out());
        // Windows refuses a lasting key below a volatile one: the parent
        // is the key that stands in the way.
        if (status == ERROR_CHILD_MUST_BE_VOLATILE) {
            const HeapText parent = parent_of(path.get());
            if (!steps.record(status, parent.get())) return std::move(steps.first);
        } else if (!steps.record(status, path.get())) {
            return std::move(steps.first);
        }
    }

    // Values of one key come one after another: the key is opened once for
    // them.
    UniqueKey open;
    const wchar_t* open_path = nullptr;
    LSTATUS open_status = ERROR_SUCCESS;
    auto open_key = [&](const wchar_t* path) {
        if (open_path && same_name(open_path, path)) return open_status;
        open_path = path;
        open.reset();
        const wchar_t* relative;
        open_status = relative_to_user(path, relative);
        if (open_status == ERROR_SUCCESS)
            open_status =
                registry().open_key(HKEY_CURRENT_USER, relative, KEY_SET_VALUE, open.out());
        return open_status;
    };
    for (const SetValue& set : difference.set) {
        LSTATUS status = open_key(set.key.get());
        if (status == ERROR_SUCCESS)
            status = registry().set_value(open.get(), set.value.name.get(), set.value.type,
                                          set.value.data.data(),
                                          static_cast<DWORD>(set.value.data.size()));
        if (!steps.record(status, set.key.get())) return std::move(steps.first);
    }
    open_path = nullptr;
    for (const RemoveValue& remove : difference.remove) {
        LSTATUS status = open_key(remove.key.get());
        if (status == ERROR_SUCCESS)
            status = registry().delete_value(open.get(), remove.name.get());
        // A value, or its key, already gone is what was asked for.
        if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
        if (!steps.record(status, remove.key.get())) return std::move(steps.first);
    }
    open.reset();

    for (const HeapText& path : difference.remove_keys) {
        const wchar_t* relative;
        LSTATUS status = relative_to_user(path.get(), relative);
        if (status == ERROR_SUCCESS) status = registry().delete_key(HKEY_CURRENT_USER, relative);
        if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
        if (!steps.record(status, path.get())) return std::move(steps.first);
    }
    return std::move(steps.first);
}

bool reached(const TreeRead& read, const RegistryTree& target, bool target_present, bool full) {
    if (read.error != ERROR_SUCCESS) return false;
    if (!target_present) return !full || !read.present;
    if (!read.present) return false;
    return full ? same_tree(read.tree, target) : tree_contains(read.tree, target);
}

} // namespace vorlane::backup
