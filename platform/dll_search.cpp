#include "platform/dll_search.h"

#include <windows.h>

namespace vorlane {

void restrict_dll_search_to_system_folder() {
    // Windows 8 and later, and Windows 7 with KB2533623, have
    // SetDefaultDllDirectories; looked up at run time so that the exe still
    // starts where it is missing.
    constexpr DWORD kSearchSystem32 = 0x00000800; // LOAD_LIBRARY_SEARCH_SYSTEM32
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto set_default = reinterpret_cast<SetDefaultDllDirectoriesFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (set_default && set_default(kSearchSystem32)) return;
    // Without it: at least take the current folder out of the search.
    SetDllDirectoryW(L"");
}

} // namespace vorlane
