#pragma once

#include "platform/file_write.h"
#include "platform/heap.h"

#include <windows.h>

#include <cstdint>
#include <span>

namespace vorlane {

struct FileRead {
    DWORD error = ERROR_SUCCESS;
    HeapVector<std::uint8_t> bytes;
};

struct FileFacts {
    DWORD error = ERROR_SUCCESS; // ERROR_FILE_NOT_FOUND when nothing has the name
    DWORD attributes = 0;
    ULONGLONG size = 0;
    FILETIME last_write{};
};

// The file operations the backup program makes. Code reaches them through
// file_system(), so that an in-process test can fail any one of them, or
// leave a file cut short as a full disk would.
class FileSystem {
  public:
    virtual ~FileSystem() = default;
    // create_new_file of platform/file_write.h.
    virtual WriteOutcome create_new(const wchar_t* path, std::span<const std::uint8_t> bytes) = 0;
    // The whole file; ERROR_FILE_TOO_LARGE beyond `limit` bytes.
    virtual FileRead read(const wchar_t* path, std::size_t limit) = 0;
    virtual FileFacts facts(const wchar_t* path) = 0;
    // Renames a file or folder; never replaces what has the new name.
    virtual DWORD move(const wchar_t* from, const wchar_t* to) = 0;
    virtual DWORD remove(const wchar_t* path) = 0;
    // Calls `found` with the file name (no folder) of each file in `folder`
    // whose name matches `pattern` (FindFirstFile's wildcards).
    virtual DWORD list(const wchar_t* folder, const wchar_t* pattern,
                       void (*found)(const wchar_t* name, void* context), void* context) = 0;
};

FileSystem& file_system();
// Puts a replacement in place (tests); nullptr restores the Windows one.
void use_file_system(FileSystem* replacement);

} // namespace vorlane
