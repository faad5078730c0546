// Stands in for a program that the shell starts (the web browser, the registry
// editor). Registered as a handler with the command
//     "C:\e2e\recorder.exe" "C:\e2e\web.log" "%1"
// it appends one line about this start to the log named by its first argument
// and exits. The line is tab-separated, the command line last and unchanged:
//     created=<FILETIME>  show=<n>  parent=<pid>  cwd=<folder>  cmd=<command line>
// created is this process's creation time (taken by the wineserver inside the
// starter's CreateProcess, so it orders the start against what the starter did
// next); show is the show command the starter asked for (-1 if none); parent is
// the id of the process that started it. Written as UTF-8.
// A start that cannot write its line says why in a file beside the log, named
// like it with ".failed" appended: "error=<GetLastError()>  cmd=<command line>".
#include <windows.h>

#include <shellapi.h>
#include <tlhelp32.h>

#include <string>

namespace {

std::wstring number(unsigned long long value) { return std::to_wstring(value); }

DWORD parent_process_id() {
    const DWORD self = GetCurrentProcessId();
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    DWORD parent = 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == self) {
            parent = entry.th32ParentProcessID;
            break;
        }
    }
    CloseHandle(snapshot);
    return parent;
}

unsigned long long creation_time() {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    return (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

std::string to_utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

// Only one writer at a time: the log is opened without write sharing, and a
// start that finds it busy (another recorder is appending, or a case holds it
// on purpose) tries again. The harness decides how long a case may wait; the
// bound here, far beyond any case's, only keeps a forgotten recorder from
// running for ever.
HANDLE open_log(const wchar_t* path) {
    const ULONGLONG give_up = GetTickCount64() + 10 * 60 * 1000;
    for (;;) {
        HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        if (GetLastError() != ERROR_SHARING_VIOLATION || GetTickCount64() > give_up) break;
        Sleep(10);
    }
    return INVALID_HANDLE_VALUE;
}

// Appends one line to "<log>.failed", shared with any other writer: the
// harness reports it instead of waiting for a line that will never come.
void report_failure(const std::wstring& log_path, DWORD error, const std::wstring& command_line) {
    const std::string bytes =
        to_utf8(L"error=" + std::to_wstring(error) + L"\tcmd=" + command_line + L"\n");
    HANDLE file = CreateFileW((log_path + L".failed").c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const wchar_t* command_line = GetCommandLineW();
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(command_line, &argc);
    if (!argv || argc < 2) return 2;

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    const long show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;

    wchar_t folder[MAX_PATH * 2] = L"";
    GetCurrentDirectoryW(MAX_PATH * 2, folder);

    std::wstring line = L"created=" + number(creation_time());
    line += L"\tshow=" + std::to_wstring(show);
    line += L"\tparent=" + number(parent_process_id());
    line += L"\tcwd=";
    line += folder;
    line += L"\tcmd=";
    line += command_line;
    line += L"\n";
    const std::string bytes = to_utf8(line);

    const std::wstring log_path = argv[1];
    LocalFree(argv);
    HANDLE log = open_log(log_path.c_str());
    if (log == INVALID_HANDLE_VALUE) {
        report_failure(log_path, GetLastError(), command_line);
        return 3;
    }
    DWORD written = 0;
    const BOOL ok =
        WriteFile(log, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    CloseHandle(log);
    if (ok && written == bytes.size()) return 0;
    report_failure(log_path, ok ? ERROR_WRITE_FAULT : error, command_line);
    return 4;
}
