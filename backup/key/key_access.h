#pragma once

#include "backup/format/registry_tree.h"
#include "backup/format/tree_limits.h"

#include <windows.h>

namespace vorlane::backup {

struct TreeRead {
    DWORD error = ERROR_SUCCESS; // anything but success: nothing is known
    bool present = false;
    RegistryTree tree; // the key and all below it, when present
    // The latest last-write time of any key in the tree: it moves with any
    // change to the tree's values or keys.
    FILETIME newest_write{};
    // The key holds what no script can carry (error ERROR_INVALID_DATA).
    Refusal refusal = Refusal::None;
    HeapText refused_at;
};

// Reads the key at `path` (from HKEY_CURRENT_USER on) and everything below
// it. The key counts as absent only when the registry answers
// ERROR_FILE_NOT_FOUND for it or for a key above it; any other failure,
// access denied among them, is an error, never "no settings". A read counts
// only when every key's counts and last-write time are the same after the
// whole tree was read as when its own reading began, and no key was last
// written in the tick of the clock its reading began in (a game that writes
// meanwhile shifts the enumeration's indices); otherwise the whole tree is
// read again, a bounded number of times (then ERROR_CANTREAD). Names with a
// NUL in them, and trees check_tree refuses, are refused: error
// ERROR_INVALID_DATA, `refusal` and `refused_at` set, no tree.
TreeRead read_tree(const wchar_t* path);

// The latest last-write time of the key at `path` and every key below it
// (`present` false and success where the key is not there): what read_tree
// puts in newest_write, without reading any value, as consistently.
DWORD newest_write(const wchar_t* path, FILETIME& newest, bool& present);

// Writes the current user's hive to the disk.
DWORD flush_registry();

// `path` below HKEY_CURRENT_USER (the part after "HKEY_CURRENT_USER\"), or
// nullptr when it is not there.
const wchar_t* below_current_user(const wchar_t* path);
// `path` is `key` or a key below it.
bool within_key(const wchar_t* path, const wchar_t* key);

} // namespace vorlane::backup
