#pragma once

// What the program does to the game's key and the backup: each action
// checks before it changes anything, keeps a proven copy of what it is about
// to change, and proves the change afterwards. The window and the command
// line both call these; only the questions differ.

#include "backup/actions/outcome.h"
#include "backup/history/backup_file.h"

namespace vorlane::backup {

enum class Question {
    Restore,          // import the backup's values?
    FullRestore,      // make the key exactly the backup?
    FullRestoreEmpty, // the backup is empty: remove all of the game's settings?
    AmbiguousEmpty,   // an old bare file: take it as "no settings" and remove them?
    PutBack,          // put an unfinished restore's saved copy back?
};

// Asks the player; nullptr `ask` (the command line) means every question
// that can be answered by the command itself is yes, and the others stop
// the action with the decision they need.
struct Asker {
    bool (*ask)(void* context, Question question, const Judgement& backup) = nullptr;
    void* context = nullptr;
};

// 备份: makes the first backup. A valid backup is kept as it is.
Outcome back_up(const Place& place);
// The file at the backup's name is set aside under a new name (kept), and a
// new backup is made.
Outcome set_aside_and_back_up(const Place& place);
// 恢复 (full = false) and 完全恢复 (full = true).
Outcome restore(const Place& place, bool full, const Asker& asker);

// The oldest saved copy that still carries the in-progress mark, or absent.
HeapText unfinished_restore(const Place& place);
// Makes the game's key exactly the saved copy at `saved` again (with a
// proven copy of the key as it is now), and then drops the mark from it.
Outcome put_back(const Place& place, const wchar_t* saved, const Asker& asker);
// Keeps the key as it is: the saved copy only loses its mark.
Outcome keep_current(const wchar_t* saved);

} // namespace vorlane::backup
