#include "backup/actions/actions.h"

#include "backup/key/game_key.h"
#include "backup/key/key_difference.h"

namespace vorlane::backup {
namespace {

// A snapshot's content as a state of the key: absent where it holds no
// settings.
bool target_present(const Snapshot& snapshot) {
    return snapshot.holds == Holds::PlayersOwn || snapshot.holds == Holds::Preset;
}

Change count(const Difference& difference, bool present) {
    Change change;
    change.values_set = difference.set.size();
    change.values_removed = difference.remove.size();
    change.keys_created = difference.create_keys.size();
    change.keys_removed = difference.remove_keys.size();
    change.key_removed = !present && !difference.remove_keys.empty();
    change.opt_changes = difference.opt_changes;
    return change;
}

// The key as `current` found it, or the outcome that stops the action.
bool read_key(TreeRead& current, Outcome& stop) {
    current = read_tree(kGameKey);
    if (current.refusal != Refusal::None) {
        stop = outcome(Result::Refused);
        stop.refusal = current.refusal;
        stop.where = join_texts({current.refused_at.get()});
        return false;
    }
    if (current.error != ERROR_SUCCESS) {
        stop = failure(Step::ReadKey, current.error);
        return false;
    }
    return true;
}

// A snapshot that holds the key as `current` found it: one of the history
// that already does, or a new one. Its path and name in `path`, `name`.
bool keep_current_state(const History& history, const HeapVector<Snapshot>& snapshots,
                        const TreeRead& current, Reason why, HeapText& path, HeapText& name,
                        Outcome& stop) {
    if (const Snapshot* same = equal_to_key(snapshots, current, false)) {
        path = join_texts({same->path.get()});
        name = join_texts({same->name.get()});
        return true;
    }
    SnapshotWritten written = write_snapshot(history, current, why, next_sequence(snapshots));
    if (written.refusal != Refusal::None) {
        stop = outcome(Result::Refused);
        stop.refusal = written.refusal;
        stop.where = static_cast<HeapText&&>(written.where);
        return false;
    }
    if (written.step != Step::None) {
        stop = failure(written.step, written.error);
        return false;
    }
    path = static_cast<HeapText&&>(written.path);
    name = static_cast<HeapText&&>(written.name);
    return true;
}

// Makes the key the state `before` found it in again, going on through
// every step even after one fails, and says whether it is that state now.
bool put_back_to(const TreeRead& before) {
    TreeRead now = read_tree(kGameKey);
    if (now.error != ERROR_SUCCESS) {
        // Nothing is known of the key as it is: what can be done is to set
        // every value of the state again.
        now = TreeRead{};
        now.present = true;
    }
    apply(difference(now, before.tree, before.present, true), true);
    flush_registry();
    const TreeRead after = read_tree(kGameKey);
    return after.error == ERROR_SUCCESS && reached(after, before.tree, before.present, true);
}

struct Target {
    const RegistryTree* tree;
    bool present;
    bool full;
    const wchar_t* name; // as the journal records it
    const wchar_t* path; // as the outcome names it
};

// The change itself, once the player has agreed: a snapshot of the key as
// it is, the journal, a check that nobody wrote the key meanwhile, the
// difference applied, flushed and compared; any failure takes the key back
// to the snapshot. `journaled`: the journal of an earlier restore stands
// for this one (carrying out an answer to it).
Outcome change_key(const History& history, const HeapVector<Snapshot>& snapshots,
                   const TreeRead& current, const Target& target, Result done, Reason why,
                   bool journaled) {
    HeapText before_path, before_name;
    Outcome stop;
    if (!keep_current_state(history, snapshots, current, why, before_path, before_name, stop))
        return stop;
    if (!journaled) {
        const DWORD error = write_journal(history, target.full, before_name.get(), target.name);
        if (error != ERROR_SUCCESS) {
            Outcome failed = failure(Step::WriteJournal, error);
            failed.before = static_cast<HeapText&&>(before_path);
            return failed;
        }
    }
    // The key as it was read is what the difference starts from, and what
    // the snapshot holds: a key written since (the game, while the player
    // read the question) stops everything here.
    FILETIME newest{};
    bool present = false;
    DWORD error = newest_write(kGameKey, newest, present);
    if (error != ERROR_SUCCESS || present != current.present ||
        CompareFileTime(&newest, &current.newest_write) != 0) {
        if (!journaled) remove_journal(history);
        Outcome stopped =
            error != ERROR_SUCCESS ? failure(Step::ReadKey, error) : outcome(Result::KeyChanged);
        stopped.before = static_cast<HeapText&&>(before_path);
        return stopped;
    }

    const Applied applied =
        apply(difference(current, *target.tree, target.present, target.full), false);
    Step step = Step::ChangeKey;
    error = applied.error;
    if (error == ERROR_SUCCESS) {
        step = Step::FlushKey;
        error = flush_registry();
    }
    if (error == ERROR_SUCCESS) {
        step = Step::CompareKey;
        const TreeRead after = read_tree(kGameKey);
        error = after.error;
        if (error == ERROR_SUCCESS && !reached(after, *target.tree, target.present, target.full))
            error = ERROR_INVALID_DATA;
    }
    Outcome result = error == ERROR_SUCCESS ? outcome(done, target.path) : failure(step, error);
    result.before = static_cast<HeapText&&>(before_path);
    if (error != ERROR_SUCCESS) {
        result.where = join_texts({applied.key.get()});
        if (!put_back_to(current)) {
            // The journal stays: the next start offers the way back again.
            result.result = Result::PutBackFailed;
            return result;
        }
        result.result = Result::FailedAndPutBack;
    }
    // Proven either way; a journal that stays (a scanner holds it past every
    // retry) is judged as finished or untouched at the next start.
    if (remove_journal(history) != ERROR_SUCCESS) {
        const Journal journal = read_journal(history);
        result.journal = join_texts({journal.path.get()});
    }
    return result;
}

// The checks every action starts with: a place, no restore left unfinished
// (one that needs no decision is cleared), and the key read.
bool start(const History& history, TreeRead& current, Outcome& stop) {
    if (history.folder.absent()) {
        stop = failure(Step::ReadBackup, ERROR_ENVVAR_NOT_FOUND);
        return false;
    }
    const Pending pending = find_pending(history);
    switch (pending.kind) {
    case PendingKind::None:
        break;
    case PendingKind::Done:
    case PendingKind::Untouched:
    case PendingKind::Foreign: {
        Outcome cleared = clear_pending(history, pending);
        if (exit_code(cleared.result) != 0) {
            stop = static_cast<Outcome&&>(cleared);
            return false;
        }
        break;
    }
    case PendingKind::Undecided:
    case PendingKind::EarlierUnfinished:
        stop = outcome(Result::Unfinished, pending.before.get());
        return false;
    }
    return read_key(current, stop);
}

bool same_state(const Snapshot& snapshot, const TreeRead& current) {
    if (!restorable(snapshot)) return false;
    if (!target_present(snapshot)) return !current.present;
    return current.present && same_tree(snapshot.tree, current.tree);
}

} // namespace

Outcome back_up(const History& history) {
    TreeRead current;
    Outcome stop;
    if (!start(history, current, stop)) return stop;
    const HeapVector<Snapshot> snapshots = list_history(history, current);
    // The newest snapshot 备份 made (now or in an earlier release): a second
    // click with nothing changed makes no second file.
    for (std::size_t i = snapshots.size(); i > 0; --i) {
        const Snapshot& snapshot = snapshots[i - 1];
        if (snapshot.origin != Origin::Backup && snapshot.origin != Origin::EarlierBackup) continue;
        if (same_state(snapshot, current)) {
            Outcome kept = outcome(Result::AlreadyBackedUp, snapshot.path.get());
            kept.name = join_texts({snapshot.name.get()});
            return kept;
        }
        break;
    }
    SnapshotWritten written =
        write_snapshot(history, current, Reason::Backup, next_sequence(snapshots));
    if (written.refusal != Refusal::None) {
        Outcome refused = outcome(Result::Refused);
        refused.refusal = written.refusal;
        refused.where = static_cast<HeapText&&>(written.where);
        return refused;
    }
    if (written.step != Step::None) return failure(written.step, written.error);
    Outcome made =
        outcome(current.present ? Result::BackupMade : Result::EmptyBackupMade, written.path.get());
    made.name = static_cast<HeapText&&>(written.name);
    return made;
}

Outcome restore(const History& history, const wchar_t* name, bool full, const Asker& asker) {
    TreeRead current;
    Outcome stop;
    if (!start(history, current, stop)) return stop;
    const HeapVector<Snapshot> snapshots = list_history(history, current);
    const Snapshot* target = name ? named(snapshots, name) : default_target(snapshots);
    if (!target) return outcome(name ? Result::UnknownSnapshot : Result::NoDefault, name);
    Question question = full ? Question::FullRestore : Question::Restore;
    switch (target->holds) {
    case Holds::NotBackup: {
        Outcome refused = outcome(Result::NotABackup, target->path.get());
        refused.error = target->error;
        refused.refusal = target->refusal;
        return refused;
    }
    case Holds::Ambiguous:
        // Only the player knows which history the file has; an import of it
        // would change nothing, but saying "nothing to restore" would take
        // one history for true.
        if (!full || !asker.ask) return outcome(Result::Ambiguous, target->path.get());
        question = Question::AmbiguousEmpty;
        break;
    case Holds::NoSettings:
        if (!full) return outcome(Result::NothingToRestore, target->path.get());
        question = Question::FullRestoreEmpty;
        break;
    case Holds::PlayersOwn:
    case Holds::Preset:
        break;
    }
    const bool present = target_present(*target);
    const Difference difference_now = difference(current, target->tree, present, full);
    if (difference_now.empty()) return outcome(Result::AlreadyThere, target->path.get());
    if (asker.ask && !asker.ask(asker.context, question, *target, count(difference_now, present)))
        return outcome(Result::Cancelled, target->path.get());
    const Target goal{&target->tree, present, full, target->name.get(), target->path.get()};
    return change_key(history, snapshots, current, goal,
                      full ? Result::FullyRestored : Result::Restored, Reason::BeforeRestore,
                      false);
}

Pending find_pending(const History& history) {
    Pending pending;
    if (history.folder.absent()) return pending;
    pending.journal = read_journal(history);
    if (pending.journal.state == JournalState::Unreadable) {
        pending.kind = PendingKind::Foreign;
        return pending;
    }
    const TreeRead current = read_tree(kGameKey);
    const HeapVector<Snapshot> snapshots = list_history(history, current);
    if (pending.journal.state == JournalState::Readable) {
        const Snapshot* before = named(snapshots, pending.journal.before.get());
        const Snapshot* target = named(snapshots, pending.journal.target.get());
        if (!before || !target || !restorable(*before) || !restorable(*target)) {
            // What the journal names is gone: nothing can be judged by it.
            pending.kind = PendingKind::Foreign;
            return pending;
        }
        pending.full = pending.journal.full;
        pending.before = join_texts({before->path.get()});
        pending.target = join_texts({target->path.get()});
        if (current.error != ERROR_SUCCESS) {
            pending.kind = PendingKind::Undecided;
        } else if (reached(current, target->tree, target_present(*target), pending.full)) {
            pending.kind = PendingKind::Done;
        } else if (same_state(*before, current)) {
            pending.kind = PendingKind::Untouched;
        } else {
            pending.kind = PendingKind::Undecided;
        }
        return pending;
    }
    for (const Snapshot& snapshot : snapshots) {
        if (snapshot.origin != Origin::EarlierUnfinished || !restorable(snapshot) ||
            earlier_unfinished_answered(history, snapshot.name.get()))
            continue;
        pending.kind = PendingKind::EarlierUnfinished;
        pending.full = true;
        pending.before = join_texts({snapshot.path.get()});
        return pending;
    }
    return pending;
}

Outcome clear_pending(const History& history, const Pending& pending) {
    Result result = pending.journal.state == JournalState::Readable ? Result::JournalOrphaned
                                                                    : Result::JournalForeign;
    const wchar_t* file = pending.journal.path.get();
    if (pending.kind == PendingKind::Done) {
        result = Result::PendingDone;
        file = pending.target.get();
    } else if (pending.kind == PendingKind::Untouched) {
        result = Result::PendingUntouched;
        file = pending.target.get();
    }
    const DWORD error = remove_journal(history);
    if (error != ERROR_SUCCESS)
        return failure(Step::WriteJournal, error, pending.journal.path.get());
    Outcome cleared = outcome(result, file);
    cleared.before = join_texts({pending.before.get()});
    return cleared;
}

Outcome settle_pending(const History& history, const Pending& pending, Answer answer) {
    TreeRead current;
    Outcome stop;
    if (!read_key(current, stop)) return stop;
    const HeapVector<Snapshot> snapshots = list_history(history, current);
    const bool earlier = pending.kind == PendingKind::EarlierUnfinished;
    if (!earlier && pending.kind != PendingKind::Undecided) return clear_pending(history, pending);
    const wchar_t* wanted_path =
        answer == Answer::Finish ? pending.target.get() : pending.before.get();
    if (earlier && answer == Answer::Finish) return outcome(Result::Cancelled);

    const Snapshot* wanted = nullptr;
    for (const Snapshot& snapshot : snapshots)
        if (CompareStringOrdinal(snapshot.path.get(), -1, wanted_path, -1, TRUE) == CSTR_EQUAL)
            wanted = &snapshot;
    if (!wanted || !restorable(*wanted)) return outcome(Result::NotABackup, wanted_path);

    if (answer == Answer::KeepCurrent) {
        HeapText now_path, now_name;
        if (!keep_current_state(history, snapshots, current, Reason::BeforePutBack, now_path,
                                now_name, stop))
            return stop;
        const DWORD error = earlier
                                ? record_earlier_unfinished_answered(history, wanted->name.get())
                                : remove_journal(history);
        Outcome kept = error == ERROR_SUCCESS ? outcome(Result::CurrentKept, wanted_path)
                                              : failure(Step::WriteJournal, error, wanted_path);
        kept.before = static_cast<HeapText&&>(now_path);
        return kept;
    }
    const bool full = answer == Answer::PutBefore || pending.full;
    const Target goal{&wanted->tree, target_present(*wanted), full, wanted->name.get(),
                      wanted->path.get()};
    Outcome result =
        change_key(history, snapshots, current, goal,
                   answer == Answer::PutBefore ? Result::PutBack : Result::RestoreFinished,
                   Reason::BeforePutBack, !earlier);
    if (earlier && exit_code(result.result) == 0)
        record_earlier_unfinished_answered(history, wanted->name.get());
    return result;
}

} // namespace vorlane::backup
