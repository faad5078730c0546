// Measures a window from inside its own process, through layout_hook.dll
// beside this exe:
//
//   layout HWND
//
// sets the hook for the window's thread, posts the window the message the
// hook answers, and prints what the hook wrote (one JSON line), or "failed
// N" with exit code 1. The line: "dpi" (the system's, LOGPIXELSY),
// "window_dpi", "client" (the window's client rectangle), "focus_id", and
// "controls" in z-order, each with "id", "class", "visible", "rect" (in the
// window's client coordinates), "client" (its own client rectangle),
// "font" (whether it was given one), "font_height" (tmHeight of its font),
// "text_width" and "text_height" (its text on one line), "wrapped_height"
// (its text wrapped at its client width, as a static control wraps it); a
// list box also "item_height", "items", "selection", "top",
// "horizontal_extent" and "widest_item" (the widest line's width).
#include <windows.h>

#include <shellapi.h>

#include <string>

namespace {

void print(const std::string& text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
}

int fail(const char* what) {
    print(std::string("failed ") + what + " " + std::to_string(GetLastError()) + "\n");
    return 1;
}

std::wstring beside_self(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length < MAX_PATH ? length : 0);
    folder.resize(folder.rfind(L'\\') + 1);
    return folder + name;
}

} // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 2) return 2;
    const HWND window =
        reinterpret_cast<HWND>(static_cast<INT_PTR>(_wcstoi64(argv[1], nullptr, 10)));
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    if (!thread) return fail("window");
    const HMODULE module = LoadLibraryW(beside_self(L"layout_hook.dll").c_str());
    using SetHook = HHOOK (*)(DWORD);
    const auto set_hook = module ? reinterpret_cast<SetHook>(reinterpret_cast<void*>(
                                       GetProcAddress(module, "set_layout_hook")))
                                 : nullptr;
    if (!set_hook) return fail("load");
    const std::wstring result = beside_self(L"layout.json");
    DeleteFileW(result.c_str());
    const HHOOK hook = set_hook(thread);
    if (!hook) return fail("hook");
    if (!PostMessageW(window, RegisterWindowMessageW(L"vorlane-e2e-layout"), 0, 0))
        return fail("post");
    const DWORD start = GetTickCount();
    HANDLE file = INVALID_HANDLE_VALUE;
    while (file == INVALID_HANDLE_VALUE && GetTickCount() - start < 10000) {
        file = CreateFileW(result.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) Sleep(10);
    }
    UnhookWindowsHookEx(hook);
    if (file == INVALID_HANDLE_VALUE) return fail("measure");
    std::string text;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0)
        text.append(chunk, got);
    CloseHandle(file);
    DeleteFileW(result.c_str());
    print(text);
    return 0;
}
