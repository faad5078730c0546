#include "backup/key/key_access.h"

#include "backup/key/game_key.h"
#include "platform/registry.h"

namespace vorlane::backup {
namespace {

// A key may change while it is read (the game, or another program): the
// sizes are asked again this many times before the read counts as failed.
constexpr int kTries = 4;

DWORD read_values(HKEY key, RegistryKey& into) {
    for (int attempt = 0; attempt < kTries; ++attempt) {
        into.values.clear();
        DWORD count = 0, longest_name = 0, longest_data = 0;
        LSTATUS status = registry().query_info(key, nullptr, nullptr, &count, &longest_name,
                                               &longest_data, nullptr);
        if (status != ERROR_SUCCESS) return status;
        HeapArray<wchar_t> name(longest_name + 1);
        HeapArray<BYTE> data(longest_data ? longest_data : 1);
        bool changed = false;
        for (DWORD index = 0;; ++index) {
            DWORD name_length = static_cast<DWORD>(name.size());
            DWORD type = REG_NONE;
            DWORD size = static_cast<DWORD>(data.size());
            status = registry().enum_value(key, index, name.data(), &name_length, &type,
                                           data.data(), &size);
            if (status == ERROR_NO_MORE_ITEMS) break;
            if (status == ERROR_MORE_DATA) {
                changed = true;
                break;
            }
            if (status != ERROR_SUCCESS) return status;
            name[name_length] = L'\0';
            into.values.push_back(make_value(name.data(), type, {data.data(), size}));
        }
        if (!changed) return ERROR_SUCCESS;
    }
    return ERROR_MORE_DATA;
}

DWORD read_key(HKEY parent, const wchar_t* relative, const wchar_t* full_path, RegistryTree& tree,
               int depth) {
    // The registry allows 512 levels; deeper is no key of a game's.
    if (depth > 512) return ERROR_CANTREAD;
    UniqueKey key;
    LSTATUS status = registry().open_key(parent, relative, KEY_READ, key.out());
    if (status != ERROR_SUCCESS) return status;
    {
        RegistryKey& added = tree.keys.push_back({});
        added.path = join_texts({full_path});
        status = read_values(key.get(), added);
        if (status != ERROR_SUCCESS) return status;
    }
    DWORD longest = 0;
    status =
        registry().query_info(key.get(), nullptr, &longest, nullptr, nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS) return status;
    // Subkey names are at most 255 characters.
    HeapArray<wchar_t> name((longest > 255 ? longest : 255) + 1);
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(name.size());
        status = registry().enum_key(key.get(), index, name.data(), &length);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS) return status;
        name[length] = L'\0';
        HeapText child = join_texts({full_path, L"\\", name.data()});
        status = read_key(key.get(), name.data(), child.get(), tree, depth + 1);
        // A subkey removed between listing and opening is a change under
        // the read, not an absent game key.
        if (status == ERROR_FILE_NOT_FOUND) return ERROR_CANTREAD;
        if (status != ERROR_SUCCESS) return status;
    }
    return ERROR_SUCCESS;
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
    const wchar_t* relative = below_current_user(path);
    if (!relative) {
        result.error = ERROR_INVALID_PARAMETER;
        return result;
    }
    const DWORD status = read_key(HKEY_CURRENT_USER, relative, path, result.tree, 0);
    if (status == ERROR_SUCCESS) {
        result.present = true;
    } else if (status == ERROR_FILE_NOT_FOUND && result.tree.keys.empty()) {
        result.present = false; // the key itself (or one above it) is not there
    } else {
        result.error = status;
        result.tree.keys.clear();
    }
    return result;
}

DWORD import_tree(const RegistryTree& tree) {
    for (const RegistryKey& key : tree.keys) {
        const wchar_t* relative = below_current_user(key.path.get());
        if (!relative) return ERROR_INVALID_PARAMETER;
        UniqueKey open;
        LSTATUS status = registry().create_key(HKEY_CURRENT_USER, relative, open.out());
        if (status != ERROR_SUCCESS) return status;
        for (const RegistryValue& value : key.values) {
            status = registry().set_value(open.get(), value.name.get(), value.type,
                                          value.data.data(), static_cast<DWORD>(value.data.size()));
            if (status != ERROR_SUCCESS) return status;
        }
    }
    return ERROR_SUCCESS;
}

DWORD delete_tree(const wchar_t* path) {
    const wchar_t* relative = below_current_user(path);
    if (!relative) return ERROR_INVALID_PARAMETER;
    const LSTATUS status = registry().delete_tree(HKEY_CURRENT_USER, relative);
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

DWORD flush_registry() { return registry().flush_key(HKEY_CURRENT_USER); }

} // namespace vorlane::backup

namespace vorlane::backup {

DWORD newest_write(const wchar_t*, FILETIME& newest, bool& present) {
    newest = {};
    present = false;
    return ERROR_CALL_NOT_IMPLEMENTED;
}

} // namespace vorlane::backup
