#pragma once

// A restore in progress is recorded in a small journal in the history's
// folder, never in a file's name: which snapshot holds the key as it was
// before (proven before the journal is written), which one the restore is
// to reach, and whether it is a full one. The key is changed only once the
// journal is proven, so a journal that cannot be read means that the key
// was not touched; it is removed once the change is proven.
//
//   vorlane-backup restore journal 1
//   kind full                       (or "kind import")
//   before CSO2-000013-20270104-133500.reg
//   target CSO2-000012-20270104-133012.reg

#include "backup/history/snapshot.h"
#include "platform/heap_text.h"

#include <windows.h>

namespace vorlane::backup {

inline constexpr wchar_t kJournalName[] = L"restore-journal.txt";

enum class JournalState {
    None,       // no journal
    Readable,   // a journal of the program's: before, target and kind
    Unreadable, // a file of that name that is no journal of the program's (or unreadable)
};

struct Journal {
    JournalState state = JournalState::None;
    DWORD error = ERROR_SUCCESS; // Unreadable: the system's reason, where it has one
    HeapText path;
    bool full = false;
    HeapText before; // snapshot file names
    HeapText target;
};

// Readable only for exactly the lines above (CR LF after each, nothing
// more) with plain file names (plain_reg_name): a journal cut short by a
// power cut reads as Unreadable, never as one naming something else.
Journal read_journal(const History& history);
// Creates the journal (never replacing one: ERROR_FILE_EXISTS), flushes it
// and reads it back: success only when it reads back as written; one that
// does not is removed. Names that are not plain: ERROR_INVALID_NAME.
DWORD write_journal(const History& history, bool full, const wchar_t* before,
                    const wchar_t* target);
// Removes it, retried (retry.h); no journal is no failure.
DWORD remove_journal(const History& history);

} // namespace vorlane::backup
