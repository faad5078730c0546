#include "platform/file_write.h"

#include "platform/heap_text.h"

namespace vorlane {
namespace {

// Marks that take the place of the file name's last character in the name
// of the new file, tried in turn until one is free.
constexpr wchar_t kPartialMarks[] = L"~0123456789";

// `path` with its file name's last character (a surrogate pair counts as
// one) replaced by `mark`: never longer than `path`, so it can be made
// wherever `path` can. GetTempFileName would refuse folders longer than
// MAX_PATH - 14 and make a name longer than the preset's. Absent when the
// path has no file name or already ends in the mark.
HeapText partial_path(const wchar_t* path, wchar_t mark) {
    HeapText partial = join_texts({path});
    wchar_t* text = partial.data();
    int last = lstrlenW(text) - 1;
    if (last < 0 || text[last] == L'\\' || text[last] == L'/' || text[last] == L':' ||
        text[last] == mark)
        return {};
    if (last > 0 && IS_LOW_SURROGATE(text[last]) && IS_HIGH_SURROGATE(text[last - 1])) --last;
    text[last] = mark;
    text[last + 1] = L'\0';
    return partial;
}

DWORD write_all(HANDLE file, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(bytes.size() - done);
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) return GetLastError();
        if (written == 0) return ERROR_WRITE_FAULT;
        done += written;
    }
    return ERROR_SUCCESS;
}

} // namespace

WriteOutcome replace_file(const wchar_t* path, std::span<const std::uint8_t> bytes) {
    if (!path || !*path) return {false, ERROR_INVALID_NAME};

    // CREATE_NEW: a name another copy of the program is writing right now,
    // or a leftover, is never taken over. The handle is not inheritable: no
    // program started while the file is open (by any thread) may hold it.
    HeapText partial;
    HANDLE file = INVALID_HANDLE_VALUE;
    DWORD error = ERROR_INVALID_NAME;
    for (const wchar_t* mark = kPartialMarks; *mark && file == INVALID_HANDLE_VALUE; ++mark) {
        partial = partial_path(path, *mark);
        if (partial.absent()) continue;
        file = CreateFileW(partial.get(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) break;
        error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return {false, error};
    }
    if (file == INVALID_HANDLE_VALUE) return {false, error};

    error = write_all(file, bytes);
    if (!CloseHandle(file) && error == ERROR_SUCCESS) error = GetLastError();
    if (error == ERROR_SUCCESS &&
        !MoveFileExW(partial.get(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = GetLastError();
    if (error != ERROR_SUCCESS) {
        DeleteFileW(partial.get());
        return {false, error};
    }
    return {true, ERROR_SUCCESS};
}

WriteOutcome create_new_file(const wchar_t* path, std::span<const std::uint8_t> bytes) {
    if (!path || !*path) return {false, ERROR_INVALID_NAME};
    HANDLE file =
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {false, GetLastError()};
    DWORD error = write_all(file, bytes);
    // A full disk may take every byte into the cache and fail only here.
    if (error == ERROR_SUCCESS && !FlushFileBuffers(file)) error = GetLastError();
    if (!CloseHandle(file) && error == ERROR_SUCCESS) error = GetLastError();
    if (error != ERROR_SUCCESS) {
        DeleteFileW(path);
        return {false, error};
    }
    return {true, ERROR_SUCCESS};
}

} // namespace vorlane
