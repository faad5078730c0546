/*
 * Carries out the program's file operations with Win32 calls, behind a replaceable interface.
 * Callers get the current implementation from file_system(), which follows one shared pointer that
 * use_file_system() can redirect. Failures come back as Windows error codes taken right after the
 * failing call, with ERROR_SUCCESS meaning none.
 */
#include "platform/file_system.h"

#include "platform/heap_text.h"

namespace vorlane {
namespace {

class WindowsFileSystem final : public FileSystem {
  public:
    WriteOutcome create_new(const wchar_t* path, std::span<const std::uint8_t> bytes) override {
        return create_new_file(path, bytes);
    }

    FileRead read(const wchar_t* path, std::size_t limit) override {
        FileRead result;
        // Sharing only reads makes the open fail while another handle has the file open for
        // writing, and keeps new writers out until CloseHandle.
        HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            result.error = GetLastError();
            return result;
        }
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(file, &size)) {
            result.error = GetLastError();
        } else if (static_cast<ULONGLONG>(size.QuadPart) > limit) {
            result.error = ERROR_FILE_TOO_LARGE;
        } else {
            // The cast cannot cut the size short: it is at most `limit`, itself a size_t.
            result.bytes.reserve(static_cast<std::size_t>(size.QuadPart));
            std::uint8_t chunk[4096];
            for (;;) {
                DWORD got = 0;
                if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
                    result.error = GetLastError();
                    break;
                }
                if (got == 0) break;
                // Checks the limit again on the bytes really read: with a limit of 5000, a first
                // chunk of 4096 passes and a second of 905 fails.
                if (result.bytes.size() + got > limit) {
                    result.error = ERROR_FILE_TOO_LARGE;
                    break;
                }
                result.bytes.append(chunk, got);
            }
        }
        CloseHandle(file);
        // A failure midway leaves earlier chunks in the buffer; they are dropped so that no caller
        // takes a part for the whole.
        if (result.error != ERROR_SUCCESS) result.bytes.clear();
        return result;
    }

    FileFacts facts(const wchar_t* path) override {
        FileFacts result;
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) {
            result.error = GetLastError();
            // A missing folder on the way means the same as a missing file.
            if (result.error == ERROR_PATH_NOT_FOUND) result.error = ERROR_FILE_NOT_FOUND;
            return result;
        }
        result.attributes = data.dwFileAttributes;
        // Widened before the shift, since a DWORD cannot be shifted by 32: high 1 and low 5 give
        // 4294967301.
        result.size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        result.last_write = data.ftLastWriteTime;
        return result;
    }

    DWORD move(const wchar_t* from, const wchar_t* to) override {
        // Without MOVEFILE_COPY_ALLOWED, moving a file to another volume fails instead of becoming
        // a copy and delete.
        return MoveFileExW(from, to, MOVEFILE_WRITE_THROUGH) ? ERROR_SUCCESS : GetLastError();
    }

    DWORD remove(const wchar_t* path) override {
        return DeleteFileW(path) ? ERROR_SUCCESS : GetLastError();
    }

    DWORD list(const wchar_t* folder, const wchar_t* pattern,
               void (*found)(const wchar_t* name, void* context), void* context) override {
        HeapText search = join_texts({folder, L"\\", pattern});
        WIN32_FIND_DATAW data{};
        HANDLE find = FindFirstFileW(search.get(), &data);
        if (find == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            // No match counts as success with no calls to `found`; a missing folder gives
            // ERROR_PATH_NOT_FOUND, which is passed on.
            return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
        }
        do {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) found(data.cFileName, context);
        } while (FindNextFileW(find, &data));
        // Read before FindClose, which may change the last error.
        const DWORD error = GetLastError();
        FindClose(find);
        return error == ERROR_NO_MORE_FILES ? ERROR_SUCCESS : error;
    }
};

WindowsFileSystem g_windows_file_system;
FileSystem* g_file_system = &g_windows_file_system;

} // namespace

FileSystem& file_system() { return *g_file_system; }
void use_file_system(FileSystem* replacement) {
    // Only the pointer is kept, so a replacement must outlive its use here.
    g_file_system = replacement ? replacement : &g_windows_file_system;
}

} // namespace vorlane
