#include "backup/history/snapshot.h"

namespace vorlane::backup {

History history_in(const wchar_t* profile) {
    History history;
    history.profile = join_texts({profile});
    history.folder = join_texts({profile, L"\\", kHistoryFolder});
    return history;
}

History profile_history() {
    const DWORD length = GetEnvironmentVariableW(L"USERPROFILE", nullptr, 0);
    if (length == 0) return {};
    HeapText folder = HeapText::with_length(length);
    const DWORD got = GetEnvironmentVariableW(L"USERPROFILE", folder.data(), length);
    if (got == 0 || got >= length) return {};
    // A trailing backslash would double in the joined names.
    if (got > 3 && folder.data()[got - 1] == L'\\') folder.data()[got - 1] = L'\0';
    return history_in(folder.get());
}

DWORD make_history_folder(const History& history) {
    if (CreateDirectoryW(history.folder.get(), nullptr)) return ERROR_SUCCESS;
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS) return error;
    const DWORD attributes = GetFileAttributesW(history.folder.get());
    if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError();
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? ERROR_SUCCESS : ERROR_DIRECTORY;
}

Snapshot judge_snapshot(const wchar_t*, const wchar_t*, Origin, const TreeRead&) { return {}; }
HeapVector<Snapshot> list_history(const History&, const TreeRead&) { return {}; }
const Snapshot* default_target(const HeapVector<Snapshot>&) { return nullptr; }
const Snapshot* named(const HeapVector<Snapshot>&, const wchar_t*) { return nullptr; }
const Snapshot* equal_to_key(const HeapVector<Snapshot>&, const TreeRead&, bool) { return nullptr; }
std::uint32_t next_sequence(const HeapVector<Snapshot>&) { return 1; }
SnapshotWritten write_snapshot(const History&, const TreeRead&, Reason, std::uint32_t) {
    SnapshotWritten written;
    written.step = Step::WriteFile;
    written.error = ERROR_CALL_NOT_IMPLEMENTED;
    return written;
}
bool earlier_unfinished_answered(const History&, const wchar_t*) { return false; }
DWORD record_earlier_unfinished_answered(const History&, const wchar_t*) {
    return ERROR_CALL_NOT_IMPLEMENTED;
}

} // namespace vorlane::backup
