#include "platform/temp_folder.h"

#include <windows.h>

namespace vorlane {

HeapText temp_folder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH || buffer[0] == L'\0') return {};
    // Exactly one separator before a file name, however the folder was set.
    while (length > 0 && buffer[length - 1] == L'\\')
        buffer[--length] = L'\0';
    return join_texts({buffer, L"\\"});
}

} // namespace vorlane
