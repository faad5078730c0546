#include "backup/actions/actions.h"

#include "backup/key/game_key.h"
#include "platform/file_system.h"

namespace vorlane::backup {
namespace {

// The key as `after` found it is what `target` asks for: exactly the target
// (a full restore; an empty target means no key at all), or holding every
// key and value of it (an import).
bool key_matches(const TreeRead& after, const RegistryTree& target, bool full) {
    if (full && target.keys.empty()) return !after.present;
    return after.present &&
           (full ? same_tree(after.tree, target) : tree_contains(after.tree, target));
}

// Makes the key exactly `before` again: the way back after a failed change.
bool put_before_back(const TreeRead& before) {
    DWORD error = delete_tree(kGameKey);
    if (error == ERROR_SUCCESS) error = import_tree(before.tree);
    if (error == ERROR_SUCCESS) error = flush_registry();
    if (error != ERROR_SUCCESS) return false;
    const TreeRead after = read_tree(kGameKey);
    return after.error == ERROR_SUCCESS && key_matches(after, before.tree, true);
}

// The saved copy once what it guards is settled: its mark goes, the file
// stays. Where the rename fails, the outcome names the file as it is.
void settle(Outcome& outcome, const Written& saved) {
    HeapText settled = without_mark(saved.path.get());
    if (file_system().move(saved.path.get(), settled.get()) == ERROR_SUCCESS) {
        outcome.file = static_cast<HeapText&&>(settled);
    } else {
        outcome.file = join_texts({saved.path.get()});
    }
}

// The change itself: a proven copy of `before` first, then the key made as
// `target` asks, flushed and compared; any failure puts `before` back.
Outcome change_key(const Place& place, const RegistryTree& target, bool full,
                   const TreeRead& before, Result done) {
    Written saved = write_proven(place.folder.get(), kSavedStem, kInProgressMark, before.tree,
                                 note_now(before));
    if (saved.step != Step::None) return failure(saved.step, saved.error);

    Step step = Step::ChangeKey;
    DWORD error = full ? delete_tree(kGameKey) : ERROR_SUCCESS;
    if (error == ERROR_SUCCESS) error = import_tree(target);
    if (error == ERROR_SUCCESS) {
        step = Step::FlushKey;
        error = flush_registry();
    }
    if (error == ERROR_SUCCESS) {
        step = Step::CompareKey;
        const TreeRead after = read_tree(kGameKey);
        error = after.error;
        if (error == ERROR_SUCCESS && !key_matches(after, target, full)) error = ERROR_INVALID_DATA;
    }
    if (error == ERROR_SUCCESS) {
        Outcome result = outcome(done);
        settle(result, saved);
        return result;
    }

    Outcome result = failure(step, error);
    if (put_before_back(before)) {
        result.result = Result::FailedAndPutBack;
        settle(result, saved);
    } else {
        // The mark stays: the next start offers to put the copy back.
        result.result = Result::PutBackFailed;
        result.file = join_texts({saved.path.get()});
    }
    return result;
}

// A new backup of the key as `current` found it, under the backup's name.
Outcome make_backup(const Place& place, const TreeRead& current) {
    Written written =
        write_proven(place.folder.get(), kNewBackupStem, L"", current.tree, note_now(current));
    if (written.step != Step::None) return failure(written.step, written.error);
    const DWORD error = file_system().move(written.path.get(), place.backup.get());
    // The proven file keeps its own name where it cannot take the backup's.
    if (error != ERROR_SUCCESS) return failure(Step::NameFile, error, written.path.get());
    return outcome(current.present ? Result::BackupMade : Result::EmptyBackupMade,
                   place.backup.get());
}

struct Oldest {
    HeapText name;
};

void keep_oldest(const wchar_t* name, void* context) {
    Oldest& oldest = *static_cast<Oldest*>(context);
    // The names end in the date and time, so the least is the oldest. No
    // restore starts while one is unfinished, so a later copy can only come
    // from putting an earlier one back: the oldest holds what the player had.
    if (oldest.name.absent() ||
        CompareStringOrdinal(name, -1, oldest.name.get(), -1, TRUE) == CSTR_LESS_THAN)
        oldest.name = join_texts({name});
}

// The checks every action starts with: a place, no unfinished restore, and
// the key read. Returns false with `stop` set when the action cannot go on.
bool start(const Place& place, TreeRead& current, Outcome& stop) {
    if (place.backup.absent()) {
        stop = failure(Step::ReadBackup, ERROR_ENVVAR_NOT_FOUND);
        return false;
    }
    HeapText unfinished = unfinished_restore(place);
    if (!unfinished.absent()) {
        stop = outcome(Result::Unfinished, unfinished.get());
        return false;
    }
    current = read_tree(kGameKey);
    if (current.error != ERROR_SUCCESS) {
        stop = failure(Step::ReadKey, current.error);
        return false;
    }
    return true;
}

} // namespace

Outcome back_up(const Place& place) {
    TreeRead current;
    Outcome stop;
    if (!start(place, current, stop)) return stop;
    const Judgement backup = judge_backup(place.backup.get(), current);
    switch (backup.state) {
    case BackupState::Saved:
    case BackupState::Empty:
        return outcome(Result::BackupKept, place.backup.get());
    case BackupState::NotBackup:
        return outcome(Result::NotABackup, place.backup.get());
    case BackupState::Ambiguous:
        return outcome(Result::Ambiguous, place.backup.get());
    case BackupState::None:
        break;
    }
    return make_backup(place, current);
}

Outcome set_aside_and_back_up(const Place& place) {
    TreeRead current;
    Outcome stop;
    if (!start(place, current, stop)) return stop;
    const Judgement backup = judge_backup(place.backup.get(), current);
    if (backup.state != BackupState::NotBackup && backup.state != BackupState::Ambiguous)
        return back_up(place);
    HeapText aside;
    const DWORD error = rename_unique(place.backup.get(), place.folder.get(), kSetAsideStem, aside);
    if (error != ERROR_SUCCESS) return failure(Step::NameFile, error, place.backup.get());
    Outcome made = make_backup(place, current);
    made.aside = static_cast<HeapText&&>(aside);
    return made;
}

Outcome restore(const Place& place, bool full, const Asker& asker) {
    TreeRead current;
    Outcome stop;
    if (!start(place, current, stop)) return stop;
    const Judgement backup = judge_backup(place.backup.get(), current);
    Question question = full ? Question::FullRestore : Question::Restore;
    switch (backup.state) {
    case BackupState::None:
        return outcome(Result::NoBackup, place.backup.get());
    case BackupState::NotBackup:
        return outcome(Result::NotABackup, place.backup.get());
    case BackupState::Empty:
        if (!full) return outcome(Result::NothingToRestore, place.backup.get());
        question = Question::FullRestoreEmpty;
        break;
    case BackupState::Ambiguous:
        // Only the player knows which history the file has; an import of it
        // would change nothing, but saying "nothing to restore" would take
        // one history for true.
        if (!full || !asker.ask) return outcome(Result::Ambiguous, place.backup.get());
        question = Question::AmbiguousEmpty;
        break;
    case BackupState::Saved:
        break;
    }
    if (asker.ask && !asker.ask(asker.context, question, backup))
        return outcome(Result::Cancelled, place.backup.get());
    return change_key(place, backup.tree, full, current,
                      full ? Result::FullyRestored : Result::Restored);
}

HeapText unfinished_restore(const Place& place) {
    if (place.folder.absent()) return {};
    Oldest oldest;
    file_system().list(place.folder.get(), kInProgressPattern, keep_oldest, &oldest);
    if (oldest.name.absent()) return {};
    return join_texts({place.folder.get(), L"\\", oldest.name.get()});
}

Outcome put_back(const Place& place, const wchar_t* saved, const Asker& asker) {
    const TreeRead current = read_tree(kGameKey);
    if (current.error != ERROR_SUCCESS) return failure(Step::ReadKey, current.error);
    const Judgement copy = judge_backup(saved, current);
    if (copy.state != BackupState::Saved && copy.state != BackupState::Empty)
        return outcome(Result::NotABackup, saved);
    if (asker.ask && !asker.ask(asker.context, Question::PutBack, copy))
        return outcome(Result::Cancelled, saved);
    Outcome result = change_key(place, copy.tree, true, current, Result::PutBack);
    if (result.result == Result::PutBack) {
        // The key is the copy again: the copy has done its job and stays.
        const Outcome kept = keep_current(saved);
        result.aside = static_cast<HeapText&&>(result.file);
        result.file = join_texts({kept.file.get()});
    }
    return result;
}

Outcome keep_current(const wchar_t* saved) {
    HeapText settled = without_mark(saved);
    if (settled.absent()) return outcome(Result::CurrentKept, saved);
    const DWORD error = file_system().move(saved, settled.get());
    if (error != ERROR_SUCCESS) return failure(Step::NameFile, error, saved);
    return outcome(Result::CurrentKept, settled.get());
}

} // namespace vorlane::backup
