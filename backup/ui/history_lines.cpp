/*
 * Builds the player's sentences about snapshots from fixed text tables and patterns.
 * snapshot_title is the common base: list lines, restore questions and the dialog for an
 * unfinished restore all name a snapshot through it. Numbers, dates and placeholders go through
 * the helpers of outcome_text.h. Nothing is kept between calls, and each result is a HeapText of
 * its own.
 */
#include "backup/ui/history_lines.h"

#include "backup/key/game_key.h"
#include "backup/ui/outcome_text.h"
#include "backup/ui/window_texts.h"
#include "platform/heap.h"

namespace vorlane::backup {
namespace {

// An origin the table lacks gets the first entry's text, so the result is never null.
const wchar_t* origin_text(Origin origin) {
    for (const OriginText& entry : kOriginTexts)
        if (entry.origin == origin) return entry.text;
    return kOriginTexts[0].text;
}

const wchar_t* not_backup_reason(const Snapshot& snapshot) {
    switch (not_backup_kind(snapshot.error, snapshot.refusal)) {
    case NotBackupKind::TooLarge:
        return kReasonTooLarge;
    case NotBackupKind::Locked:
        return kReasonLocked;
    case NotBackupKind::Folder:
        return kReasonFolder;
    case NotBackupKind::Unreadable:
        return kReasonUnreadable;
    case NotBackupKind::Refused:
        return kReasonRefused;
    case NotBackupKind::Foreign:
        break;
    }
    return kReasonForeign;
}

// The joined text is built in full before the assignment replaces the old one, so reading
// text.get() as an input is fine.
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
    // Stays absent when all four counts are zero; question_text relies on that to say that nothing
    // changes.
    HeapText text;
    for (const Part& part : parts) {
        if (part.count == 0) continue;
        const HeapText number = number_text(part.count);
        const HeapText said = fill(part.pattern, {{L"n", number.get()}});
        // The join text goes in only once something stands before it. With values_set 3 and
        // keys_removed 1, the first pass adds no join, the two zero counts are skipped, and the
        // last pass puts one join between the parts.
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
    // Held in a variable because join_texts gets only a pointer into it. When the time is not
    // known, `made` is not read at all.
    const HeapText date = snapshot.made_known ? format_date(snapshot.made) : HeapText();
    return join_texts({snapshot.made_known ? date.get() : kDateUnknown, kLineSeparator,
                       origin_text(snapshot.origin)});
}

HeapText holds_text(const Snapshot& snapshot) {
    const wchar_t* pattern = kHoldsTexts[0].text;
    for (const HoldsText& entry : kHoldsTexts)
        if (entry.holds == snapshot.holds) pattern = entry.text;
    // Only NotBackup has a reason to give; the other kinds pass an empty one for {reason}.
    const wchar_t* reason = snapshot.holds == Holds::NotBackup ? not_backup_reason(snapshot) : L"";
    return fill(pattern, {{L"reason", reason}});
}

HeapText history_line(const Snapshot& snapshot) {
    const HeapText title = snapshot_title(snapshot);
    const HeapText holds = holds_text(snapshot);
    return join_texts({title.get(), kLineSeparator, holds.get(),
                       snapshot.regedit_exact ? nullptr : kNotExactMark});
}

// Puts the text together in a fixed order: the question itself, the target snapshot, what would
// change in the key, what happens to the opt setting, and the closing line.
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
    // Removal of the whole key is told alone, without the counts. Otherwise the counts are listed
    // between kChangeStart and kChangeEnd, or kChangeNothing stands in their place.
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
    // Only the other pattern has a {target}, so for EarlierUnfinished the target snapshot is
    // neither looked at nor named.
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
