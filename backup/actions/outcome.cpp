#include "backup/actions/outcome.h"

namespace vorlane::backup {

int exit_code(Result result) {
    switch (result) {
    case Result::BackupMade:
    case Result::EmptyBackupMade:
    case Result::AlreadyBackedUp:
    case Result::Restored:
    case Result::FullyRestored:
    case Result::AlreadyThere:
    case Result::NothingToRestore:
    case Result::PutBack:
    case Result::RestoreFinished:
    case Result::CurrentKept:
    case Result::PendingDone:
    case Result::PendingUntouched:
    case Result::JournalForeign:
    case Result::JournalOrphaned:
        return 0;
    case Result::Cancelled:
    case Result::Failed:
    case Result::Refused:
    case Result::KeyChanged:
        return 1;
    case Result::Usage:
    case Result::UnknownSnapshot:
        return 2;
    case Result::NoDefault:
    case Result::NotABackup:
    case Result::Ambiguous:
    case Result::Unfinished:
        return 3;
    case Result::Busy:
        return 4;
    case Result::OtherAccount:
        return 5;
    case Result::FailedAndPutBack:
        return 6;
    case Result::PutBackFailed:
        return 7;
    }
    return 1;
}

Outcome outcome(Result result, const wchar_t* file) {
    Outcome o;
    o.result = result;
    if (file) o.file = join_texts({file});
    return o;
}

Outcome failure(Step step, DWORD error, const wchar_t* file) {
    Outcome o = outcome(Result::Failed, file);
    o.step = step;
    o.error = error;
    return o;
}

} // namespace vorlane::backup
