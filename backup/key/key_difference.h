#pragma once

// A restore as the difference between the key as it is and the state it is
// to reach: only what differs is written, and no key the target has is ever
// removed (a running game keeps its open handles valid). Names compare as
// the registry compares them, so a difference of case alone is no
// difference; class names, access rights and volatility are not in a script
// and are left as they are.

#include "backup/format/registry_tree.h"
#include "backup/key/key_access.h"
#include "platform/heap.h"
#include "platform/heap_text.h"

#include <windows.h>

#include <cstddef>

namespace vorlane::backup {

struct SetValue {
    HeapText key; // full path, from HKEY_CURRENT_USER on
    RegistryValue value;
};
struct RemoveValue {
    HeapText key;
    HeapText name;
};

struct Difference {
    HeapVector<HeapText> create_keys; // keys of the target the key lacks, parents first
    HeapVector<SetValue> set;         // values of the target that are missing or differ
    HeapVector<RemoveValue> remove;   // full only: values the target lacks, in keys it has
    HeapVector<HeapText> remove_keys; // full only: keys the target lacks, each after its subkeys
                                      // (the game's key itself last, where the target is absent)
    // The key bindings change: the REG_BINARY value opt of the game's
    // Settings key is not the same after the restore as before (an import
    // leaves one the target lacks as it is).
    bool opt_changes = false;
    bool empty() const {
        return create_keys.empty() && set.empty() && remove.empty() && remove_keys.empty();
    }
};

// What takes the key from `current` (read without error) to `target`
// (`target_present` false: no key at all): an import (`full` false) creates
// and sets; a full restore also removes. Linear in the trees.
Difference difference(const TreeRead& current, const RegistryTree& target, bool target_present,
                      bool full);

struct Applied {
    DWORD error = ERROR_SUCCESS; // the first failure
    // The key it was about; for ERROR_CHILD_MUST_BE_VOLATILE the volatile
    // key that a lasting one cannot be made below.
    HeapText key;
};

// Applies the difference in order: keys created, values set, values
// removed, keys removed. `keep_going` false stops at the first failure (the
// change); true goes on through every step after one fails (the way back,
// which must bring back as much as it can) and reports the first failure.
// A value or key to remove that is already gone counts as removed.
Applied apply(const Difference& difference, bool keep_going);

// The key as `read` found it is what `target` asks for: exactly the target
// for a full restore (no key where the target is absent), holding every key
// and value of it for an import.
bool reached(const TreeRead& read, const RegistryTree& target, bool target_present, bool full);

} // namespace vorlane::backup
