// The program's own delay-load helper, in place of MinGW-w64's: every first
// call into a delay-loaded DLL (user32, gdi32, shell32, ole32) comes here
// through dlltool's helper stub, which hands over the DLL's descriptor and
// the address of the function's slot. It loads the DLL, looks the function
// up, stores its address in the slot and returns it; the thunk then jumps
// there, and later calls go straight through the slot.
//
// Why not MinGW-w64's helper:
// - dlltool's libraries keep the slots in .idata, and binutils 2.44's ld
//   makes .idata read-only (as Windows itself treats an import table): the
//   stock helper writes the slot directly and faults at the first call. This
//   one makes the one slot writable for the write and puts the protection
//   back.
// - It loads each DLL from the system folder alone, so where a delay-loaded
//   DLL comes from does not depend on start-up having restricted the search
//   first (platform/dll_search.h).
//
// The linker takes this definition and leaves the runtime library's member
// out: it is linked as an object, before any library is searched.

#include <windows.h>

#include <delayimp.h>

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

// Several threads may make a first call at once; the slot's page must not
// be made read-only again by one while another writes into it.
SRWLOCK g_helper_lock = SRWLOCK_INIT;

template <typename T> T* in_image(RVA rva) {
    return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(&__ImageBase) + rva);
}

// Stores a pointer into the image, whatever protection its page has.
void store(void** where, void* value) {
    DWORD old = 0;
    const bool opened = VirtualProtect(where, sizeof *where, PAGE_READWRITE, &old);
    *where = value;
    if (opened) VirtualProtect(where, sizeof *where, old, &old);
}

// The DLL from the system folder, and the DLLs it loads from there too.
// LOAD_LIBRARY_SEARCH_SYSTEM32 is unknown before Windows 8 (and Windows 7
// without KB2533623); there the DLL is named by its full path, and the
// altered search order looks for its own imports beside it first.
HMODULE load_from_system_folder(const char* name) {
    HMODULE module = LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module || GetLastError() != ERROR_INVALID_PARAMETER) return module;
    char path[MAX_PATH];
    const UINT folder = GetSystemDirectoryA(path, MAX_PATH);
    const int name_length = lstrlenA(name);
    if (folder == 0 || folder + 1 + name_length >= MAX_PATH) return nullptr;
    path[folder] = '\\';
    CopyMemory(path + folder + 1, name, name_length + 1);
    return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

// As Microsoft's helper does: a failure is raised as an exception that
// carries the DLL and function (ERROR_MOD_NOT_FOUND or ERROR_PROC_NOT_FOUND
// in its code, Windows' own error in the record), and nothing here handles
// it. A handler that continues may have put an address in pfnCur.
FARPROC fail(DelayLoadInfo& info, DWORD error) {
    ULONG_PTR argument = reinterpret_cast<ULONG_PTR>(&info);
    RaiseException(VcppException(ERROR_SEVERITY_ERROR, error), 0, 1, &argument);
    return info.pfnCur;
}

} // namespace

extern "C" FARPROC WINAPI __delayLoadHelper2(PCImgDelayDescr descriptor, FARPROC* slot) {
    DelayLoadInfo info{};
    info.cb = sizeof info;
    info.pidd = descriptor;
    info.ppfn = slot;
    // dlltool's descriptors hold RVAs; the old form with addresses is not
    // handled.
    if (!(descriptor->grAttrs & dlattrRva)) {
        info.dwLastError = ERROR_INVALID_PARAMETER;
        return fail(info, ERROR_INVALID_PARAMETER);
    }
    info.szDll = in_image<const char>(descriptor->rvaDLLName);
    auto* module_slot = in_image<HMODULE>(descriptor->rvaHmod);
    auto* slots = in_image<FARPROC>(descriptor->rvaIAT);
    const auto* names = in_image<const IMAGE_THUNK_DATA>(descriptor->rvaINT);
    const IMAGE_THUNK_DATA& entry = names[slot - slots];
    info.dlp.fImportByName = !IMAGE_SNAP_BY_ORDINAL(entry.u1.Ordinal);
    if (info.dlp.fImportByName)
        info.dlp.szProcName =
            in_image<IMAGE_IMPORT_BY_NAME>(static_cast<RVA>(entry.u1.AddressOfData))->Name;
    else
        info.dlp.dwOrdinal = static_cast<DWORD>(IMAGE_ORDINAL(entry.u1.Ordinal));

    AcquireSRWLockExclusive(&g_helper_lock);
    HMODULE module = *module_slot;
    if (!module) {
        module = load_from_system_folder(info.szDll);
        if (!module) {
            info.dwLastError = GetLastError();
            ReleaseSRWLockExclusive(&g_helper_lock);
            return fail(info, ERROR_MOD_NOT_FOUND);
        }
        store(reinterpret_cast<void**>(module_slot), module);
    }
    info.hmodCur = module;
    const FARPROC function =
        GetProcAddress(module, info.dlp.fImportByName ? info.dlp.szProcName
                                                      : MAKEINTRESOURCEA(info.dlp.dwOrdinal));
    if (!function) {
        info.dwLastError = GetLastError();
        ReleaseSRWLockExclusive(&g_helper_lock);
        return fail(info, ERROR_PROC_NOT_FOUND);
    }
    store(reinterpret_cast<void**>(slot), reinterpret_cast<void*>(function));
    ReleaseSRWLockExclusive(&g_helper_lock);
    return function;
}
