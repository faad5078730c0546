#pragma once

#include "backup/registry_tree.h"

#include <windows.h>

namespace vorlane::backup {

struct TreeRead {
    DWORD error = ERROR_SUCCESS; // anything but success: nothing is known
    bool present = false;
    RegistryTree tree; // the key and all below it, when present
};

// Reads the key at `path` (from HKEY_CURRENT_USER on) and everything below
// it. The key counts as absent only when the registry answers
// ERROR_FILE_NOT_FOUND for it or for a key above it; any other failure,
// access denied among them, is an error, never "no settings".
TreeRead read_tree(const wchar_t* path);

// Creates every key of `tree` and sets every value: adds and replaces,
// removes nothing.
DWORD import_tree(const RegistryTree& tree);
// Removes the key at `path` and everything below it; a key that is not
// there is no failure.
DWORD delete_tree(const wchar_t* path);
// Writes the current user's hive to the disk.
DWORD flush_registry();

// `path` below HKEY_CURRENT_USER (the part after "HKEY_CURRENT_USER\"), or
// nullptr when it is not there.
const wchar_t* below_current_user(const wchar_t* path);
// `path` is `key` or a key below it.
bool within_key(const wchar_t* path, const wchar_t* key);

} // namespace vorlane::backup
