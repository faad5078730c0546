#pragma once

// The hook DLLs write their findings beside themselves: the one folder the
// test knows in every process the system loads them into.

#include <windows.h>

// The full path of the file `name` in the folder of `module`; false if the
// module's path cannot be read or the result does not fit.
inline bool path_beside(HMODULE module, const wchar_t* name, wchar_t (&path)[MAX_PATH]) {
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    wchar_t* file = path + length;
    while (file > path && file[-1] != L'\\')
        --file;
    if (file - path + lstrlenW(name) >= MAX_PATH) return false;
    lstrcpyW(file, name);
    return true;
}
