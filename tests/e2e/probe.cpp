// Looks at the windows and processes of the running Wine session from outside
// and prints them as one JSON object (ASCII only: other characters as \uXXXX).
//
//   probe list                       the state now
//   probe wait COUNT TIMEOUT_MS      prints a line "polling", then polls until
//                                    exactly COUNT windows
//                                    titled "Vorlane" are visible, then prints
//                                    the state; exit code 1 on time-out
//   probe hold                       prints "holding" and stays until killed
//   probe presses                    sets press_hook.dll's hook, which logs
//                                    every press of the left button that a
//                                    window takes; prints "hooked" (or
//                                    "failed N" and exits 1), and removes
//                                    the hook and exits when its input ends
//   probe lock PATH                  opens PATH (created if missing) with share
//                                    mode 0, prints "locked" (or "failed N"
//                                    and exits 1) and stays until killed
//   probe reason CODE...             the system's text for each error code, as
//                                    FormatMessage gives it: {"CODE": "...", ...}
//
// The state: "now" (FILETIME), "windows" (every top-level window that is
// visible or titled "Vorlane", with its controls in z-order; a visible window
// titled "Vorlane", and a visible dialog (a message box), also gets "close_box"
// and "caption", screen points where it answers WM_NCHITTEST with HTCLOSE and
// HTCAPTION; an icon static control gets "icon", whether it holds an icon,
// and a list box "items", its lines, and "selection", the selected line's
// index or -1),
// "processes".
// Window rectangles are screen coordinates [left, top, right, bottom].
#include <windows.h>

#include <shellapi.h>
#include <tlhelp32.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kTitle[] = L"Vorlane";

std::uint64_t now() {
    FILETIME time{};
    GetSystemTimeAsFileTime(&time);
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

class Json {
  public:
    void raw(const std::string& text) { out_ += text; }
    void key(const char* name) {
        comma();
        out_ += '"';
        out_ += name;
        out_ += "\":";
        fresh_ = true;
    }
    void begin(char bracket) {
        comma();
        out_ += bracket;
        fresh_ = true;
    }
    void end(char bracket) {
        out_ += bracket;
        fresh_ = false;
    }
    void number(long long value) {
        comma();
        out_ += std::to_string(value);
    }
    void boolean(bool value) {
        comma();
        out_ += value ? "true" : "false";
    }
    void text(const std::wstring& value) {
        comma();
        out_ += '"';
        for (wchar_t c : value) {
            if (c == L'"' || c == L'\\') {
                out_ += '\\';
                out_ += static_cast<char>(c);
            } else if (c >= 0x20 && c < 0x7f) {
                out_ += static_cast<char>(c);
            } else {
                char escaped[8];
                wsprintfA(escaped, "\\u%04x", static_cast<unsigned>(c));
                out_ += escaped;
            }
        }
        out_ += '"';
    }
    void rect(const RECT& r) {
        begin('[');
        number(r.left);
        number(r.top);
        number(r.right);
        number(r.bottom);
        end(']');
    }
    void point(LONG x, LONG y) {
        begin('[');
        number(x);
        number(y);
        end(']');
    }
    const std::string& str() const { return out_; }

  private:
    void comma() {
        if (!fresh_ && !out_.empty()) out_ += ',';
        fresh_ = false;
    }
    std::string out_;
    bool fresh_ = true;
};

std::wstring window_text(HWND window) {
    // WM_GETTEXT crosses processes (GetWindowText does not for other
    // processes' controls).
    wchar_t buffer[1024] = L"";
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer),
                        SMTO_ABORTIFHUNG, 2000, &copied);
    return std::wstring(buffer, copied);
}

std::wstring class_name(HWND window) {
    wchar_t buffer[256] = L"";
    const int length = GetClassNameW(window, buffer, 256);
    return std::wstring(buffer, length > 0 ? length : 0);
}

bool titled_vorlane(HWND window) {
    wchar_t buffer[64] = L"";
    GetWindowTextW(window, buffer, 64);
    return lstrcmpW(buffer, kTitle) == 0;
}

// The X11 window behind a top-level window, as Wine's X11 driver records it.
long long x11_window(HWND window) {
    return static_cast<long long>(
        reinterpret_cast<INT_PTR>(GetPropW(window, L"__wine_x11_whole_window")));
}

LRESULT hit_test(HWND window, LONG x, LONG y) {
    DWORD_PTR result = HTNOWHERE;
    SendMessageTimeoutW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 1000, &result);
    return static_cast<LRESULT>(result);
}

// The middle line of the caption, in screen coordinates.
LONG caption_line(const RECT& r) {
    return r.top + GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
}

// Where on the middle line of the caption the window answers WM_NCHITTEST with
// HTCLOSE, scanning from the right edge: the centre of the run found, or none.
bool close_box(HWND window, const RECT& r, POINT* spot) {
    const LONG y = caption_line(r);
    LONG first = -1, last = -1;
    for (LONG x = r.right - 1; x >= r.left; --x) {
        if (hit_test(window, x, y) == HTCLOSE) {
            if (first < 0) first = x;
            last = x;
        } else if (first >= 0) {
            break;
        }
    }
    if (first < 0) return false;
    spot->x = (first + last) / 2;
    spot->y = y;
    return true;
}

// A list box's lines and its selection (-1: none). LB_GETTEXT crosses
// processes for a list box that keeps its strings, as WM_GETTEXT does.
void describe_list(Json& json, HWND list) {
    DWORD_PTR count = 0, selection = 0;
    SendMessageTimeoutW(list, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 2000, &count);
    SendMessageTimeoutW(list, LB_GETCURSEL, 0, 0, SMTO_ABORTIFHUNG, 2000, &selection);
    json.key("items");
    json.begin('[');
    for (DWORD_PTR i = 0; i < count && static_cast<LRESULT>(count) != LB_ERR; ++i) {
        DWORD_PTR length = 0;
        SendMessageTimeoutW(list, LB_GETTEXTLEN, i, 0, SMTO_ABORTIFHUNG, 2000, &length);
        std::wstring line(static_cast<LRESULT>(length) == LB_ERR ? 0 : length + 1, L'\0');
        DWORD_PTR copied = 0;
        if (!line.empty())
            SendMessageTimeoutW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line.data()),
                                SMTO_ABORTIFHUNG, 2000, &copied);
        line.resize(static_cast<LRESULT>(copied) == LB_ERR ? 0 : copied);
        json.text(line);
    }
    json.end(']');
    json.key("selection");
    json.number(static_cast<LRESULT>(selection));
}

void describe_control(Json& json, HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    json.begin('{');
    json.key("hwnd");
    json.number(reinterpret_cast<INT_PTR>(control));
    json.key("id");
    json.number(GetDlgCtrlID(control));
    json.key("class");
    json.text(class_name(control));
    json.key("text");
    json.text(window_text(control));
    json.key("style");
    json.number(static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)));
    json.key("exstyle");
    json.number(static_cast<DWORD>(GetWindowLongW(control, GWL_EXSTYLE)));
    json.key("visible");
    json.boolean(IsWindowVisible(control));
    json.key("enabled");
    json.boolean(IsWindowEnabled(control));
    json.key("rect");
    json.rect(r);
    if (class_name(control) == L"Static" &&
        (GetWindowLongW(control, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        DWORD_PTR icon = 0;
        SendMessageTimeoutW(control, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 2000, &icon);
        json.key("icon");
        json.boolean(icon != 0);
    }
    if (class_name(control) == L"ListBox") describe_list(json, control);
    json.end('}');
}

void describe_window(Json& json, HWND window, bool details) {
    DWORD pid = 0;
    const DWORD tid = GetWindowThreadProcessId(window, &pid);
    RECT r{}, client{};
    GetWindowRect(window, &r);
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    GetGUIThreadInfo(tid, &gui);

    json.begin('{');
    json.key("hwnd");
    json.number(reinterpret_cast<INT_PTR>(window));
    json.key("pid");
    json.number(pid);
    json.key("xid");
    json.number(x11_window(window));
    json.key("class");
    json.text(class_name(window));
    json.key("text");
    json.text(window_text(window));
    json.key("style");
    json.number(static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)));
    json.key("exstyle");
    json.number(static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)));
    json.key("visible");
    json.boolean(IsWindowVisible(window));
    json.key("enabled");
    json.boolean(IsWindowEnabled(window));
    json.key("iconic");
    json.boolean(IsIconic(window));
    json.key("rect");
    json.rect(r);
    json.key("client");
    json.rect(client);
    json.key("focus");
    json.number(reinterpret_cast<INT_PTR>(gui.hwndFocus));
    json.key("focus_id");
    json.number(gui.hwndFocus ? GetDlgCtrlID(gui.hwndFocus) : 0);
    json.key("active");
    json.number(reinterpret_cast<INT_PTR>(gui.hwndActive));
    json.key("foreground");
    json.boolean(GetForegroundWindow() == window);
    POINT spot{};
    if (details && IsWindowVisible(window)) {
        if (close_box(window, r, &spot)) {
            json.key("close_box");
            json.point(spot.x, spot.y);
        }
        const LONG middle = (r.left + r.right) / 2;
        const LONG line = caption_line(r);
        if (hit_test(window, middle, line) == HTCAPTION) {
            json.key("caption");
            json.point(middle, line);
        }
    }
    json.key("controls");
    json.begin('[');
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        describe_control(json, child);
    json.end(']');
    json.end('}');
}

struct Listing {
    std::vector<HWND> windows;
};

BOOL CALLBACK collect(HWND window, LPARAM data) {
    auto* listing = reinterpret_cast<Listing*>(data);
    if (IsWindowVisible(window) || titled_vorlane(window)) listing->windows.push_back(window);
    return TRUE;
}

// Counts the visible windows titled "Vorlane".
BOOL CALLBACK count_visible(HWND window, LPARAM data) {
    if (titled_vorlane(window) && IsWindowVisible(window)) ++*reinterpret_cast<int*>(data);
    return TRUE;
}

void describe_processes(Json& json) {
    json.begin('[');
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot != INVALID_HANDLE_VALUE) {
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32FirstW(snapshot, &entry); more;
             more = Process32NextW(snapshot, &entry)) {
            json.begin('{');
            json.key("pid");
            json.number(entry.th32ProcessID);
            json.key("parent");
            json.number(entry.th32ParentProcessID);
            json.key("exe");
            json.text(entry.szExeFile);
            json.end('}');
        }
        CloseHandle(snapshot);
    }
    json.end(']');
}

void print_state() {
    Json json;
    json.begin('{');
    json.key("now");
    json.number(static_cast<long long>(now()));
    json.key("windows");
    json.begin('[');
    Listing listing;
    EnumWindows(collect, reinterpret_cast<LPARAM>(&listing));
    for (HWND window : listing.windows)
        describe_window(json, window, titled_vorlane(window) || class_name(window) == L"#32770");
    json.end(']');
    json.key("processes");
    describe_processes(json);
    json.end('}');
    json.raw("\n");
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), json.str().data(),
              static_cast<DWORD>(json.str().size()), &written, nullptr);
}

void print_line(const char* text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, lstrlenA(text), &written, nullptr);
}

int wait_for(int count, DWORD timeout_ms) {
    // Tells the caller that polling has begun.
    print_line("polling\n");
    const DWORD start = GetTickCount();
    bool reached = false;
    for (;;) {
        int visible = 0;
        EnumWindows(count_visible, reinterpret_cast<LPARAM>(&visible));
        if (visible == count) {
            reached = true;
            break;
        }
        if (GetTickCount() - start > timeout_ms) break;
        Sleep(10);
    }
    print_state();
    return reached ? 0 : 1;
}

// Sets press_hook.dll's hook (the DLL beside this exe), so that every press of
// the left button that a window takes is logged, until this program's input
// ends; then takes the hook away itself. Killed instead, it may leave the hook
// set in Wine for a while: a hook set after it then saw each press twice.
int hook_presses() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dll(path, length < MAX_PATH ? length : 0);
    dll.resize(dll.rfind(L'\\') + 1);
    dll += L"press_hook.dll";
    const HMODULE module = LoadLibraryW(dll.c_str());
    using SetHook = HHOOK (*)();
    const auto set_hook = module ? reinterpret_cast<SetHook>(reinterpret_cast<void*>(
                                       GetProcAddress(module, "set_press_hook")))
                                 : nullptr;
    const HHOOK hook = set_hook ? set_hook() : nullptr;
    if (!hook) {
        char line[32];
        wsprintfA(line, "failed %lu\n", GetLastError());
        print_line(line);
        return 1;
    }
    print_line("hooked\n");
    char byte = 0;
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &read, nullptr) && read > 0) {
    }
    UnhookWindowsHookEx(hook);
    return 0;
}

// Holds a file open without sharing, as another program that has it open
// would: until this process ends, every other open of it fails.
int lock(const wchar_t* path) {
    HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        char line[32];
        wsprintfA(line, "failed %lu\n", GetLastError());
        print_line(line);
        return 1;
    }
    print_line("locked\n");
    Sleep(INFINITE);
    return 0;
}

int print_reasons(wchar_t** codes, int count) {
    Json json;
    json.begin('{');
    for (int i = 0; i < count; ++i) {
        const DWORD error = static_cast<DWORD>(_wtoi(codes[i]));
        wchar_t buffer[512] = L"";
        const DWORD length =
            FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           error, 0, buffer, 512, nullptr);
        const std::string name = std::to_string(error);
        json.key(name.c_str());
        json.text(std::wstring(buffer, length));
    }
    json.end('}');
    json.raw("\n");
    print_line(json.str().c_str());
    return 0;
}

} // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 2) return 2;
    const std::wstring command = argv[1];
    if (command == L"list") {
        print_state();
        return 0;
    }
    if (command == L"wait" && argc == 4) {
        return wait_for(_wtoi(argv[2]), static_cast<DWORD>(_wtoi(argv[3])));
    }
    if (command == L"hold") {
        // Brings up the desktop (Wine starts its explorer process for it) and
        // stays, so that Wine's own processes keep running between the
        // session's programs instead of shutting down after each of them.
        GetDesktopWindow();
        print_line("holding\n");
        Sleep(INFINITE);
        return 0;
    }
    if (command == L"presses") return hook_presses();
    if (command == L"lock" && argc == 3) return lock(argv[2]);
    if (command == L"reason" && argc >= 3) return print_reasons(argv + 2, argc - 2);
    return 2;
}
