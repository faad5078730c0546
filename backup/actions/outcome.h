#pragma once

#include "backup/format/tree_limits.h"
#include "platform/heap_text.h"

#include <windows.h>

namespace vorlane::backup {

// What an action came to. Each has its exit code on the command line and
// the places it can be met in (kResultFacts below), and its text
// (backup_texts.h), which the window and the command line say alike.
enum class Result {
    BackupMade,       // a new snapshot of the game's settings, proven
    EmptyBackupMade,  // the game had no settings: a proven snapshot that says so
    AlreadyBackedUp,  // the newest snapshot made by 备份 already equals the key
    Restored,         // 恢复: the snapshot's values are in the key, proven
    FullyRestored,    // 完全恢复: the key is exactly the snapshot, proven
    AlreadyThere,     // the key already is what the restore asks for: nothing changed
    NothingToRestore, // 恢复 of a snapshot made while the game had no settings
    PutBack,          // an unfinished restore: the key as it was before, put back, proven
    RestoreFinished,  // an unfinished restore carried to its end, proven
    CurrentKept,      // an unfinished restore: the key kept as it is now
    PendingDone,      // a restore's journal, whose change had been made and proven
    PendingUntouched, // a restore's journal, whose change had not begun
    JournalForeign,   // a file in the journal's place that is no journal of the program's
    JournalOrphaned,  // a journal whose snapshots are gone: it tells nothing any more
    Cancelled,        // the player said no; nothing changed
    NoDefault,        // a decision is needed: no snapshot holds the player's own settings
    NotABackup,       // a decision is needed: the snapshot holds no state to restore
    Ambiguous,        // a decision is needed: an earlier release's bare file
    Unfinished,       // a decision is needed: a restore did not finish
    UnknownSnapshot,  // the command line named no snapshot of the history
    Failed,           // failed, nothing changed
    Refused,          // the key holds what no script can carry: nothing written
    KeyChanged,       // the key changed meanwhile (the game may be running): nothing changed
    FailedAndPutBack, // the change failed, the key is as it was (proven)
    PutBackFailed,    // the change failed and so did putting it back
    Busy,             // another copy is running
    OtherAccount,     // run as another account than the player's
    Usage,            // an argument the program does not know
};

// Where a result can be met. The window restores only a snapshot that a
// line of its list names, asks before each change, and answers an
// unfinished restore in a dialog of its own; the command line asks nothing.
enum class MetIn {
    Both,
    CommandLine, // a script's output only: a restore of no name or a wrong one, a decision
    Window,      // the window only: an answer to one of its questions
};

struct ResultFacts {
    Result result;
    int exit_code;
    MetIn met_in;
};
// In the order of Result; the players' guide takes its marks from here.
inline constexpr ResultFacts kResultFacts[] = {
    {Result::BackupMade, 0, MetIn::Both},
    {Result::EmptyBackupMade, 0, MetIn::Both},
    {Result::AlreadyBackedUp, 0, MetIn::Both},
    {Result::Restored, 0, MetIn::Both},
    {Result::FullyRestored, 0, MetIn::Both},
    {Result::AlreadyThere, 0, MetIn::Both},
    {Result::NothingToRestore, 0, MetIn::Both},
    {Result::PutBack, 0, MetIn::Window},
    {Result::RestoreFinished, 0, MetIn::Window},
    {Result::CurrentKept, 0, MetIn::Window},
    {Result::PendingDone, 0, MetIn::Both},
    {Result::PendingUntouched, 0, MetIn::Both},
    {Result::JournalForeign, 0, MetIn::Both},
    {Result::JournalOrphaned, 0, MetIn::Both},
    {Result::Cancelled, 1, MetIn::Window},
    {Result::NoDefault, 3, MetIn::CommandLine},
    {Result::NotABackup, 3, MetIn::Both},
    {Result::Ambiguous, 3, MetIn::Both},
    {Result::Unfinished, 3, MetIn::CommandLine},
    {Result::UnknownSnapshot, 2, MetIn::Both},
    {Result::Failed, 1, MetIn::Both},
    {Result::Refused, 1, MetIn::Both},
    {Result::KeyChanged, 1, MetIn::Both},
    {Result::FailedAndPutBack, 6, MetIn::Both},
    {Result::PutBackFailed, 7, MetIn::Both},
    {Result::Busy, 4, MetIn::Both},
    {Result::OtherAccount, 5, MetIn::Both},
    {Result::Usage, 2, MetIn::CommandLine},
};

constexpr bool in_result_order() {
    int index = 0;
    for (const ResultFacts& facts : kResultFacts)
        if (static_cast<int>(facts.result) != index++) return false;
    return index == static_cast<int>(Result::Usage) + 1;
}
static_assert(in_result_order(), "kResultFacts holds every result once, in order");

// The exit code of the command line for a result.
constexpr int exit_code(Result result) { return kResultFacts[static_cast<int>(result)].exit_code; }

// The steps an action takes, named in what it says of a failure.
enum class Step {
    None,
    ReadKey,
    ReadBackup,
    WriteFile,
    VerifyFile,
    NameFile,
    WriteJournal,
    ChangeKey,
    FlushKey,
    CompareKey,
    PutBackKey,
};

struct Outcome {
    Result result = Result::Failed;
    Step step = Step::None;
    DWORD error = ERROR_SUCCESS;
    Refusal refusal = Refusal::None;
    HeapText file;    // the snapshot (or file) the outcome is about: full path
    HeapText name;    // its file name (BackupMade: printed on a line of its own)
    HeapText before;  // the snapshot of the key as it was before the change
    HeapText where;   // the key (or value) a refusal or a failure is about
    HeapText journal; // a proven change whose journal could not be removed: its path
};

Outcome outcome(Result result, const wchar_t* file = nullptr);
Outcome failure(Step step, DWORD error, const wchar_t* file = nullptr);

} // namespace vorlane::backup
