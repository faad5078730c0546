#pragma once

#include "platform/heap_text.h"

#include <windows.h>

namespace vorlane::backup {

// What an action came to. Each has its exit code on the command line
// (kExitCodes) and its text (backup_texts.h); the window says the same.
enum class Result {
    BackupMade,       // a new backup of the game's settings, proven
    EmptyBackupMade,  // the game had no settings: a proven empty backup
    BackupKept,       // a backup was there already and stays as it is
    Restored,         // the backup's values are in the key, proven
    FullyRestored,    // the key is exactly the backup, proven
    NothingToRestore, // an empty backup: there is nothing to import
    PutBack,          // an unfinished restore's saved copy put back, proven
    CurrentKept,      // an unfinished restore left as it is; its copy kept
    Cancelled,        // the player said no; nothing changed
    NoBackup,         // a decision is needed: there is no backup
    NotABackup,       // a decision is needed: the file is not a backup
    Ambiguous,        // a decision is needed: an old bare file
    Unfinished,       // a decision is needed: a restore did not finish
    Failed,           // failed, nothing changed
    FailedAndPutBack, // the change failed, the key is as it was (proven)
    PutBackFailed,    // the change failed and so did putting it back
    Busy,             // another copy is running
    OtherAccount,     // run as another account than the desktop's
    Usage,            // an argument the program does not know
};

// The exit codes of the command line, by result.
int exit_code(Result result);

// The steps an action takes, named in what it says of a failure.
enum class Step {
    None,
    ReadKey,
    ReadBackup,
    WriteFile,
    VerifyFile,
    NameFile,
    ChangeKey,
    FlushKey,
    CompareKey,
    PutBackKey,
};

struct Outcome {
    Result result = Result::Failed;
    Step step = Step::None;
    DWORD error = ERROR_SUCCESS;
    HeapText file;  // the file the outcome is about (backup, saved copy)
    HeapText aside; // where a file in the backup's place was set aside
};

Outcome outcome(Result result, const wchar_t* file = nullptr);
Outcome failure(Step step, DWORD error, const wchar_t* file = nullptr);

} // namespace vorlane::backup
