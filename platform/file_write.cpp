#include "platform/file_write.h"

#include "platform/heap_text.h"

namespace vorlane {
namespace {

// The folder part of `path` ("." for a bare name), for GetTempFileName.
HeapText folder_of(const wchar_t* path) {
    HeapText folder = join_texts({path});
    wchar_t* text = folder.data();
    wchar_t* last_separator = nullptr;
    for (wchar_t* c = text; *c; ++c)
        if (*c == L'\\' || *c == L'/') last_separator = c;
    if (!last_separator) return join_texts({L"."});
    last_separator[1] = L'\0';
    return folder;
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

    const HeapText folder = folder_of(path);
    wchar_t partial[MAX_PATH + 16] = {};
    if (!GetTempFileNameW(folder.get(), L"vln", 0, partial)) return {false, GetLastError()};

    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE file = CreateFileW(partial, GENERIC_WRITE, 0, &inheritable, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        DeleteFileW(partial);
        return {false, error};
    }
    DWORD error = write_all(file, bytes);
    if (!CloseHandle(file) && error == ERROR_SUCCESS) error = GetLastError();
    if (error == ERROR_SUCCESS &&
        !MoveFileExW(partial, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = GetLastError();
    if (error != ERROR_SUCCESS) {
        DeleteFileW(partial);
        return {false, error};
    }
    return {true, ERROR_SUCCESS};
}

} // namespace vorlane
