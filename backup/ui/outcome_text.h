#pragma once

#include "backup/actions/outcome.h"
#include "backup/format/tree_limits.h"
#include "backup/history/snapshot.h"
#include "platform/heap_text.h"

#include <initializer_list>

namespace vorlane::backup {

struct Field {
    const wchar_t* name; // without the braces
    const wchar_t* value;
};

// `pattern` with each {name} of `fields` replaced by its value; a brace that
// names no field stays as it is.
HeapText fill(const wchar_t* pattern, std::initializer_list<Field> fields);

// What the outcome means, in full: the window shows it, the command line
// prints it.
HeapText describe(const Outcome& outcome);

// Why a file is no backup, as the error of reading it or the refusal of
// its content tells (the two never come together).
enum class NotBackupKind { Foreign, TooLarge, Refused, Folder, Locked, Unreadable };
NotBackupKind not_backup_kind(DWORD error, Refusal refusal);

// The same in a few words: a system error (too large, locked, unreadable, a
// folder) or a refusal.
HeapText reason_text(DWORD error, Refusal refusal);

// The /list line of a snapshot (ASCII): NAME DATE TIME ORIGIN HOLDS, and
// "default" where `is_default`.
HeapText list_line(const Snapshot& snapshot, bool is_default);

// "2026年12月31日 10:20".
HeapText format_date(const SYSTEMTIME& time);

// `value` in decimal digits, with leading zeros to `width`.
HeapText number_text(unsigned long long value, int width = 1);

// The system's text for `error`, and its number.
HeapText error_text(DWORD error);

} // namespace vorlane::backup
