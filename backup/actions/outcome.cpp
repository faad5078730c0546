#include "backup/actions/outcome.h"

namespace vorlane::backup {

int exit_code(Result result) {
    switch (result) {
    case Result::BackupMade:
    case Result::EmptyBackupMade:
    case Result::BackupKept:
    case Result::Restored:
    case Result::FullyRestored:
    case Result::NothingToRestore:
    case Result::PutBack:
    case Result::CurrentKept:
        return 0;
    case Result::Cancelled:
    case Result::Failed:
        return 1;
    case Result::Usage:
        return 2;
    case Result::NoBackup:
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
