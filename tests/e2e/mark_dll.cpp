// A DLL that stands for one planted beside a downloaded program: built once
// under each name that the program or the system DLLs it uses load at run
// time. Loading it leaves a mark: one line appended to C:\e2e\marks.log with
// the DLL's own path and the path of the process that loaded it. It exports
// nothing, so whatever then calls into it fails; the mark is written first.
#include <windows.h>

namespace {

void append_mark(HINSTANCE self) {
    wchar_t dll[MAX_PATH] = L"?", exe[MAX_PATH] = L"?", line[2 * MAX_PATH + 8];
    GetModuleFileNameW(self, dll, MAX_PATH);
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    lstrcpyW(line, dll);
    lstrcatW(line, L"\t");
    lstrcatW(line, exe);
    lstrcatW(line, L"\r\n");
    char bytes[4 * (2 * MAX_PATH + 8)];
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, line, -1, bytes, sizeof bytes, nullptr, nullptr);
    // Several processes may load it at once: append, sharing the file.
    HANDLE log =
        CreateFileW(L"C:\\e2e\\marks.log", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    if (size > 1) WriteFile(log, bytes, static_cast<DWORD>(size - 1), &written, nullptr);
    CloseHandle(log);
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
    static_cast<void>(reserved);
    if (reason == DLL_PROCESS_ATTACH) append_mark(self);
    return TRUE;
}
