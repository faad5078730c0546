#include "backup/ui/history_lines.h"

#include "backup/key/game_key.h"
#include "backup/ui/outcome_text.h"
#include "backup/ui/window_texts.h"
#include "platform/heap.h"

namespace vorlane::backup {
namespace {

HeapText decimal(std::size_t value) {
    wchar_t digits[24];
    int length = 0;
    do {
        digits[length++] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value);
    HeapText text = HeapText::with_length(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        text.data()[i] = digits[length - 1 - i];
    return text;
}

const wchar_t* origin_text(Origin origin) {
    for (const OriginText& entry : kOriginTexts)
        if (entry.origin == origin) return entry.text;
    return kOriginTexts[0].text;
}

const wchar_t* not_backup_text(const Snapshot& snapshot) {
    switch (snapshot.error) {
    case ERROR_SUCCESS:
        break;
    case ERROR_FILE_TOO_LARGE:
        return kNotBackupTooLarge;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return kNotBackupLocked;
    case ERROR_DIRECTORY:
        return kNotBackupFolder;
    default:
        return kNotBackupUnreadable;
    }
    if (snapshot.refusal == Refusal::TooLarge) return kNotBackupTooLarge;
    if (snapshot.refusal != Refusal::None) return kNotBackupRefused;
    return kNotBackupForeign;
}

void append(HeapText& text, const wchar_t* more) { text = join_texts({text.get(), more}); }

// "写入 3 个值，删除 1 个子项": the parts of the change that are not zero.
HeapText counted(const Change& change) {
    struct Part {
        std::size_t count;
        const wchar_t* pattern;
    };
    const Part parts[] = {
        {change.values_set, kChangeValuesSet},
        {change.values_removed, kChangeValuesRemoved},
        {change.keys_created, kChangeKeysCreated},
        {change.keys_removed, kChangeKeysRemoved},
    };
    HeapText text;
    for (const Part& part : parts) {
        if (part.count == 0) continue;
        const HeapText number = decimal(part.count);
        const HeapText said = fill(part.pattern, {{L"n", number.get()}});
        text = join_texts({text.get(), text.absent() ? nullptr : kChangeJoin, said.get()});
    }
    return text;
}

HeapText named_snapshot(const Snapshot* snapshot, const wchar_t* path) {
    if (!snapshot) return join_texts({path});
    const HeapText title = snapshot_title(*snapshot);
    return fill(kSnapshotNamed, {{L"snapshot", title.get()}, {L"name", snapshot->name.get()}});
}

} // namespace

HeapText snapshot_title(const Snapshot& snapshot) {
    const HeapText date = snapshot.made_known ? format_date(snapshot.made) : HeapText();
    return join_texts({snapshot.made_known ? date.get() : kDateUnknown, kLineSeparator,
                       origin_text(snapshot.origin)});
}

const wchar_t* holds_text(const Snapshot& snapshot) {
    switch (snapshot.holds) {
    case Holds::PlayersOwn:
        return kHoldsOwn;
    case Holds::Preset:
        return kHoldsPreset;
    case Holds::NoSettings:
        return kHoldsNothing;
    case Holds::Ambiguous:
        return kHoldsAmbiguous;
    case Holds::NotBackup:
        break;
    }
    return not_backup_text(snapshot);
}

HeapText history_line(const Snapshot& snapshot) {
    const HeapText title = snapshot_title(snapshot);
    return join_texts({title.get(), kLineSeparator, holds_text(snapshot),
                       snapshot.regedit_exact ? nullptr : kRegeditInexact});
}

HeapText question_text(Question question, const Snapshot& target, const Change& change) {
    const wchar_t* head = kQuestionRestore;
    switch (question) {
    case Question::Restore:
        break;
    case Question::FullRestore:
        head = kQuestionFullRestore;
        break;
    case Question::FullRestoreEmpty:
        head = kQuestionFullRestoreEmpty;
        break;
    case Question::AmbiguousEmpty:
        head = kQuestionAmbiguousEmpty;
        break;
    }
    const HeapText title = snapshot_title(target);
    HeapText text = join_texts({head, L"\n\n"});
    append(text, fill(kQuestionTarget, {{L"snapshot", title.get()}}).get());
    append(text, L"\n\n");
    if (change.key_removed) {
        append(text, fill(kChangeKeyRemoved, {{L"key", kGameKey}}).get());
    } else {
        const HeapText parts = counted(change);
        if (parts.absent())
            append(text, kChangeNothing);
        else
            text = join_texts({text.get(), kChangeStart, parts.get(), kChangeEnd});
    }
    append(text, change.opt_changes ? kOptChanges : kOptStays);
    return join_texts({text.get(), L"\n\n", kQuestionEnd});
}

HeapText pending_text(const Pending& pending, const Snapshot* before, const Snapshot* target) {
    const HeapText before_name = named_snapshot(before, pending.before.get());
    HeapText text;
    if (pending.kind == PendingKind::EarlierUnfinished) {
        text = fill(kPendingEarlier, {{L"before", before_name.get()}});
    } else {
        const HeapText target_name = named_snapshot(target, pending.target.get());
        text = fill(kPendingUndecided,
                    {{L"before", before_name.get()}, {L"target", target_name.get()}});
    }
    return join_texts({text.get(), L"\n\n", kPendingEnd});
}

} // namespace vorlane::backup
