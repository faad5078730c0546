#include "backup/ui/outcome_text.h"

#include "backup/key/game_key.h"
#include "backup/ui/backup_texts.h"
#include "platform/heap.h"

namespace vorlane::backup {
namespace {

void append(HeapVector<wchar_t>& out, const wchar_t* text) {
    if (text) out.append(text, static_cast<std::size_t>(lstrlenW(text)));
}

HeapText finish(HeapVector<wchar_t>& out) {
    out.push_back(L'\0');
    return join_texts({out.data()});
}

HeapText number_text(unsigned long value, int width) {
    wchar_t digits[16];
    int length = 0;
    do {
        digits[length++] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value && length < 15);
    while (length < width && length < 15)
        digits[length++] = L'0';
    HeapText text = HeapText::with_length(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        text.data()[i] = digits[length - 1 - i];
    return text;
}

const wchar_t* step_text(Step step) {
    for (const StepText& entry : kStepTexts)
        if (entry.step == step) return entry.text;
    return kStepTexts[0].text;
}

} // namespace

HeapText fill(const wchar_t* pattern, std::initializer_list<Field> fields) {
    HeapVector<wchar_t> out;
    for (const wchar_t* at = pattern; *at;) {
        bool replaced = false;
        if (*at == L'{') {
            for (const Field& field : fields) {
                const int length = lstrlenW(field.name);
                if (CompareStringOrdinal(at + 1, length, field.name, length, FALSE) == CSTR_EQUAL &&
                    at[1 + length] == L'}') {
                    append(out, field.value);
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
    if (error == ERROR_INVALID_DATA) return join_texts({kMismatchText});
    if (error == ERROR_ENVVAR_NOT_FOUND) return join_texts({kNoProfileText});
    wchar_t* system = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&system), 0, nullptr);
    // The system's texts end in a line break, which would split the sentence.
    DWORD keep = length;
    while (keep &&
           (system[keep - 1] == L'\r' || system[keep - 1] == L'\n' || system[keep - 1] == L' '))
        system[--keep] = L'\0';
    const HeapText number = number_text(error, 1);
    HeapText text =
        join_texts({keep ? system : nullptr, fill(kErrorNumber, {{L"n", number.get()}}).get()});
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

HeapText describe(const Outcome& outcome) {
    const wchar_t* pattern = L"";
    for (const ResultText& entry : kResultTexts)
        if (entry.result == outcome.result) pattern = entry.text;
    const HeapText error = error_text(outcome.error);
    HeapText text = fill(pattern, {{L"file", outcome.file.get()},
                                   {L"aside", outcome.aside.get()},
                                   {L"key", kGameKey},
                                   {L"step", step_text(outcome.step)},
                                   {L"error", error.get()}});
    if (outcome.result == Result::Failed && !outcome.file.absent())
        text = join_texts({text.get(), fill(kLeftNote, {{L"file", outcome.file.get()}}).get()});
    if (!outcome.aside.absent() && outcome.result != Result::PutBack)
        text = join_texts({text.get(), fill(kAsideNote, {{L"aside", outcome.aside.get()}}).get()});
    return text;
}

HeapText describe_state(const Judgement& backup) {
    switch (backup.state) {
    case BackupState::None:
        return join_texts({kStateNone});
    case BackupState::Saved: {
        const HeapText date = format_date(backup.made);
        HeapText text = backup.made_known ? fill(kStateSaved, {{L"date", date.get()}})
                                          : join_texts({kStateSavedUndated});
        if (backup.holds_preset) text = join_texts({text.get(), L"\n", kStatePreset});
        return text;
    }
    case BackupState::Empty: {
        const HeapText date = format_date(backup.made);
        return backup.made_known ? fill(kStateEmpty, {{L"date", date.get()}})
                                 : join_texts({kStateEmptyUndated});
    }
    case BackupState::Ambiguous:
        return join_texts({kStateAmbiguous});
    case BackupState::NotBackup:
        break;
    }
    return join_texts({kStateNotBackup});
}

} // namespace vorlane::backup
