#pragma once

// What the program does to the game's key and its history: each action
// checks before it changes anything, keeps a proven snapshot of the key as
// it was, records a change in the journal before making it, and proves the
// change afterwards. The window and the command line both call these; only
// the questions differ.

#include "backup/actions/outcome.h"
#include "backup/history/journal.h"
#include "backup/history/snapshot.h"
#include "backup/key/key_access.h"

#include <cstddef>

namespace vorlane::backup {

enum class Question {
    Restore,          // set the snapshot's values?
    FullRestore,      // make the key exactly the snapshot?
    FullRestoreEmpty, // the snapshot has no settings: remove all of the game's settings?
    AmbiguousEmpty,   // an earlier release's bare file: take it as "no settings" and remove them?
};

// What a restore will do, counted from the difference.
struct Change {
    std::size_t values_set = 0;
    std::size_t values_removed = 0;
    std::size_t keys_created = 0;
    std::size_t keys_removed = 0;
    bool key_removed = false; // the game's key itself goes (the target has no settings)
    bool opt_changes = false; // the key bindings (Settings\opt) change
};

// Asks the player; nullptr `ask` (the command line) means yes to every
// question the command itself answers, and the others stop the action with
// the decision they need.
struct Asker {
    bool (*ask)(void* context, Question question, const Snapshot& target,
                const Change& change) = nullptr;
    void* context = nullptr;
};

// 备份: a new snapshot of the key, unless the newest snapshot made by 备份
// already equals it (AlreadyBackedUp, naming it).
Outcome back_up(const History& history);

// 恢复 (full false) and 完全恢复 (full true) from the snapshot of that file
// name, or from default_target() where `name` is null.
Outcome restore(const History& history, const wchar_t* name, bool full, const Asker& asker);

// A restore left unfinished, found before anything else.
enum class PendingKind {
    None,
    Done,              // its journal, and the key reached the target: clear_pending
    Untouched,         // its journal, and the key is the before-snapshot: clear_pending
    Foreign,           // a file in the journal's place that is no journal: clear_pending
    Undecided,         // the key is neither: settle_pending, with the player's answer
    EarlierUnfinished, // an earlier release's -in-progress file, not answered yet: settle_pending
};
struct Pending {
    PendingKind kind = PendingKind::None;
    Journal journal;
    bool full = false;
    HeapText before; // full paths of the snapshots the journal names (or the earlier file)
    HeapText target;
};
Pending find_pending(const History& history);

// Done, Untouched and Foreign: the journal removed, and what was found told.
Outcome clear_pending(const History& history, const Pending& pending);

enum class Answer {
    PutBefore,   // put the key as it was before the restore back
    Finish,      // carry the restore to its end (Undecided only)
    KeepCurrent, // keep the key as it is now
};
// Each answer first keeps a snapshot of the key as it is now; the journal
// (or the earlier file's answer) is recorded once the answer is carried out.
Outcome settle_pending(const History& history, const Pending& pending, Answer answer);

} // namespace vorlane::backup
