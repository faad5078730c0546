/*
 * Turns outcomes, errors and snapshots into text. describe picks a pattern by result and lets fill
 * put in the details, which come from error_text, reason_text and the outcome's own fields;
 * list_line builds its line by joining words and padded numbers instead. not_backup_kind is the
 * one place that sorts errors and refusals into kinds, so that the short and the long reasons
 * agree. The functions share only constant tables.
 */
#include "backup/ui/outcome_text.h"

#include "backup/key/game_key.h"
#include "backup/ui/backup_texts.h"
#include "platform/heap.h"

namespace vorlane::backup {
namespace {

// A null text adds nothing, so a field whose value is null leaves its placeholder blank.
void append(HeapVector<wchar_t>& out, const wchar_t* text) {
    if (text) out.append(text, static_cast<std::size_t>(lstrlenW(text)));
}

HeapText finish(HeapVector<wchar_t>& out) {
    out.push_back(L'\0');
    return join_texts({out.data()});
}

const wchar_t* step_text(Step step) {
    for (const StepText& entry : kStepTexts)
        if (entry.step == step) return entry.text;
    return kStepTexts[0].text;
}

} // namespace

// Digits are gathered from the lowest up, padded, then reversed: 42 with width 4 is stored as 2,
// 4, 0, 0 and comes out as "0042". The do loop gives zero one digit. The largest 64-bit value has
// 20 digits, so 24 places hold it, and a width above 24 pads only to 24.
HeapText number_text(unsigned long long value, int width) {
    wchar_t digits[24];
    int length = 0;
    do {
        digits[length++] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value);
    while (length < width && length < 24)
        digits[length++] = L'0';
    HeapText text = HeapText::with_length(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        text.data()[i] = digits[length - 1 - i];
    return text;
}

HeapText fill(const wchar_t* pattern, std::initializer_list<Field> fields) {
    HeapVector<wchar_t> out;
    for (const wchar_t* at = pattern; *at;) {
        bool replaced = false;
        if (*at == L'{') {
            for (const Field& field : fields) {
                const int length = lstrlenW(field.name);
                // The closing brace must follow the name directly, which tells {m} from {mm}: for
                // "{mm}" the field "m" matches the first letter, but the next character is not a
                // brace, so the search goes on to "mm".
                if (CompareStringOrdinal(at + 1, length, field.name, length, FALSE) == CSTR_EQUAL &&
                    at[1 + length] == L'}') {
                    append(out, field.value);
                    // Steps over the name and both braces, 4 characters for "{mm}". The value went
                    // straight to the output and is not searched again, so braces inside a file
                    // name or path stay as they are.
                    at += length + 2;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out.push_back(*at++);
    }
    return finish(out);
}

HeapText error_text(DWORD error) {
    // These two codes get the program's own wording, without the system's text and number.
    if (error == ERROR_INVALID_DATA) return join_texts({kMismatchText});
    if (error == ERROR_ENVVAR_NOT_FOUND) return join_texts({kNoProfileText});
    wchar_t* system = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&system), 0, nullptr);
    // The system's texts end in a line break, which would split the sentence.
    DWORD keep = length;
    // If the system has no text for the code, length is 0 and the loop ends before `system`, still
    // null, is read; the result is then the number alone.
    while (keep &&
           (system[keep - 1] == L'\r' || system[keep - 1] == L'\n' || system[keep - 1] == L' '))
        system[--keep] = L'\0';
    const HeapText number = number_text(error, 1);
    HeapText text =
        join_texts({keep ? system : nullptr, fill(kErrorNumber, {{L"n", number.get()}}).get()});
    // FORMAT_MESSAGE_ALLOCATE_BUFFER leaves a buffer that must go back through LocalFree, and only
    // after the join above has copied from it.
    if (system) LocalFree(system);
    return text;
}

HeapText format_date(const SYSTEMTIME& time) {
    const HeapText y = number_text(time.wYear, 4), m = number_text(time.wMonth, 1),
                   d = number_text(time.wDay, 1), hh = number_text(time.wHour, 2),
                   mm = number_text(time.wMinute, 2);
    return fill(
        kDateFormat,
        {{L"y", y.get()}, {L"m", m.get()}, {L"d", d.get()}, {L"hh", hh.get()}, {L"mm", mm.get()}});
}

// The error is judged first, and the refusal counts only when the error is ERROR_SUCCESS. With
// neither an error nor a refusal, the file is Foreign.
NotBackupKind not_backup_kind(DWORD error, Refusal refusal) {
    switch (error) {
    case ERROR_SUCCESS:
        break;
    case ERROR_FILE_TOO_LARGE:
        return NotBackupKind::TooLarge;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return NotBackupKind::Locked;
    case ERROR_DIRECTORY:
        return NotBackupKind::Folder;
    default:
        return NotBackupKind::Unreadable;
    }
    if (refusal == Refusal::TooLarge) return NotBackupKind::TooLarge;
    return refusal == Refusal::None ? NotBackupKind::Foreign : NotBackupKind::Refused;
}

HeapText reason_text(DWORD error, Refusal refusal) {
    switch (not_backup_kind(error, refusal)) {
    case NotBackupKind::Folder:
        return join_texts({kFolderReason});
    case NotBackupKind::Locked:
        return join_texts({kLockedReason});
    case NotBackupKind::Unreadable:
        return fill(kUnreadableReason, {{L"error", error_text(error).get()}});
    case NotBackupKind::TooLarge:
        // "Too large" can come as ERROR_FILE_TOO_LARGE with no refusal set. Setting it here makes
        // both routes find the same entry in the table below.
        refusal = Refusal::TooLarge;
        break;
    case NotBackupKind::Refused:
    case NotBackupKind::Foreign:
        break;
    }
    for (const RefusalText& entry : kRefusalTexts)
        if (entry.refusal == refusal) return join_texts({entry.text});
    return join_texts({kRefusalTexts[0].text});
}

HeapText describe(const Outcome& outcome) {
    const wchar_t* pattern = L"";
    for (const ResultText& entry : kResultTexts)
        if (entry.result == outcome.result) pattern = entry.text;
    // Both texts are made for every outcome, successes included; they show only where the chosen
    // pattern has {error} or {reason}.
    const HeapText error = error_text(outcome.error);
    const HeapText reason = reason_text(outcome.error, outcome.refusal);
    HeapText text = fill(pattern, {{L"file", outcome.file.get()},
                                   {L"before", outcome.before.get()},
                                   {L"key", kGameKey},
                                   {L"step", step_text(outcome.step)},
                                   {L"error", error.get()},
                                   {L"reason", reason.get()},
                                   {L"where", outcome.where.get()}});
    // The place is added only for these three results and only when it is not empty. The journal
    // note below depends on no result: it follows whenever the outcome names a journal.
    const bool failed = outcome.result == Result::Failed ||
                        outcome.result == Result::FailedAndPutBack ||
                        outcome.result == Result::PutBackFailed;
    if (failed && !outcome.where.absent() && *outcome.where.get())
        text = join_texts({text.get(), fill(kWhereNote, {{L"where", outcome.where.get()}}).get()});
    if (!outcome.journal.absent())
        text = join_texts(
            {text.get(), fill(kJournalLeftNote, {{L"journal", outcome.journal.get()}}).get()});
    return text;
}

HeapText list_line(const Snapshot& snapshot, bool is_default) {
    const wchar_t* origin = L"";
    for (const OriginWord& entry : kOriginWords)
        if (entry.origin == snapshot.origin) origin = entry.word;
    const wchar_t* holds = L"";
    for (const HoldsWord& entry : kHoldsWords)
        if (entry.holds == snapshot.holds) holds = entry.word;
    HeapText when = join_texts({kUnknownTime});
    if (snapshot.made_known) {
        const SYSTEMTIME& t = snapshot.made;
        const HeapText y = number_text(t.wYear, 4), m = number_text(t.wMonth, 2),
                       d = number_text(t.wDay, 2), hh = number_text(t.wHour, 2),
                       mm = number_text(t.wMinute, 2), ss = number_text(t.wSecond, 2);
        when = join_texts({y.get(), L"-", m.get(), L"-", d.get(), L" ", hh.get(), L":", mm.get(),
                           L":", ss.get()});
    }
    // Fields are parted by single spaces and numbers are padded, so 4 January 2027, 13:30:05 reads
    // "2027-01-04 13:30:05". The loop below then replaces each UTF-16 unit outside printable ASCII
    // with one question mark, which keeps the length; a character stored as a surrogate pair
    // becomes two.
    HeapText line = join_texts({snapshot.name.get(), L" ", when.get(), L" ", origin, L" ", holds,
                                is_default ? L" " : nullptr, is_default ? kDefaultWord : nullptr});
    // A name the player gave a file by hand may hold what no code page has.
    for (wchar_t* c = line.data(); c && *c; ++c)
        if (*c < 0x20 || *c > 0x7e) *c = L'?';
    return line;
}

} // namespace vorlane::backup
