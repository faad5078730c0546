// What a window's controls need to show their text, measured inside the
// window's own process, where their fonts can be read (WM_GETFONT gives
// nothing across processes): a WH_GETMESSAGE hook that "layout" sets for the
// window's thread, which runs when that thread takes the message "layout"
// posts to the window.
//
// The hook writes layout.json beside this DLL (see layout.cpp for its form).
#include "tests/e2e/beside_module.h"
#include "tests/support/window_text.h"

#include <windows.h>

#include <string>

namespace {

using vorlane::testing::text_of;

HINSTANCE self;
UINT measure_message;

std::string number(long long value) { return std::to_string(value); }

std::string rect_text(const RECT& r) {
    return "[" + number(r.left) + "," + number(r.top) + "," + number(r.right) + "," +
           number(r.bottom) + "]";
}

std::wstring class_of(HWND window) {
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    return name;
}

// A control's rectangle in its parent's client coordinates.
RECT place_of(HWND control, HWND parent) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// What the text needs in the control's font: one line's width and height,
// and the height it takes wrapped at `width` as a static control wraps it.
struct Needs {
    SIZE line{};
    int wrapped = 0;
    TEXTMETRICW metrics{};
};

Needs measure(HDC dc, HFONT font, const std::wstring& text, int width, UINT flags) {
    Needs needs;
    const HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    GetTextMetricsW(dc, &needs.metrics);
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &needs.line);
    RECT r{0, 0, width, 0};
    needs.wrapped = DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
                              DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | flags);
    SelectObject(dc, old);
    return needs;
}

std::string describe(HWND control, HWND parent, HDC dc) {
    const std::wstring name = class_of(control);
    const DWORD style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    RECT client{};
    GetClientRect(control, &client);
    const bool is_static = lstrcmpiW(name.c_str(), L"Static") == 0;
    const UINT flags = is_static && (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
    const Needs needs = measure(dc, font, text_of(control), client.right, flags);
    std::string out = "{\"id\":" + number(GetDlgCtrlID(control));
    out += ",\"class\":\"";
    for (wchar_t c : name)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    out += "\",\"visible\":" + std::string(IsWindowVisible(control) ? "true" : "false");
    out += ",\"rect\":" + rect_text(place_of(control, parent));
    out += ",\"client\":" + rect_text(client);
    out += ",\"font\":" + std::string(font ? "true" : "false");
    out += ",\"font_height\":" + number(needs.metrics.tmHeight);
    out += ",\"text_width\":" + number(needs.line.cx);
    out += ",\"text_height\":" + number(needs.line.cy);
    out += ",\"wrapped_height\":" + number(needs.wrapped);
    if (lstrcmpiW(name.c_str(), L"ListBox") == 0) {
        const LRESULT count = SendMessageW(control, LB_GETCOUNT, 0, 0);
        out += ",\"item_height\":" + number(SendMessageW(control, LB_GETITEMHEIGHT, 0, 0));
        out += ",\"items\":" + number(count);
        out += ",\"selection\":" + number(SendMessageW(control, LB_GETCURSEL, 0, 0));
        out += ",\"top\":" + number(SendMessageW(control, LB_GETTOPINDEX, 0, 0));
        out +=
            ",\"horizontal_extent\":" + number(SendMessageW(control, LB_GETHORIZONTALEXTENT, 0, 0));
        long widest = 0;
        for (LRESULT i = 0; i < count; ++i) {
            const LRESULT length = SendMessageW(control, LB_GETTEXTLEN, i, 0);
            if (length <= 0) continue;
            std::wstring item(static_cast<size_t>(length) + 1, L'\0');
            SendMessageW(control, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item.data()));
            item.resize(static_cast<size_t>(length));
            const Needs line = measure(dc, font, item, client.right, DT_NOPREFIX);
            if (line.line.cx > widest) widest = line.line.cx;
        }
        out += ",\"widest_item\":" + number(widest);
    }
    return out + "}";
}

void write_layout(HWND window) {
    HDC dc = GetDC(window);
    RECT client{};
    GetClientRect(window, &client);
    std::string out = "{\"dpi\":" + number(GetDeviceCaps(dc, LOGPIXELSY));
    // Windows 10's call, looked up: the helper runs on older systems too.
    using DpiForWindow = UINT(WINAPI*)(HWND);
    const auto dpi_for_window = reinterpret_cast<DpiForWindow>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    out += ",\"window_dpi\":" + number(dpi_for_window ? dpi_for_window(window) : 0);
    out += ",\"client\":" + rect_text(client);
    const HWND focus = GetFocus();
    out += ",\"focus_id\":" + number(focus ? GetDlgCtrlID(focus) : 0);
    out += ",\"controls\":[";
    bool first = true;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!first) out += ",";
        first = false;
        out += describe(child, window, dc);
    }
    out += "]}\n";
    ReleaseDC(window, dc);

    wchar_t path[MAX_PATH];
    if (!path_beside(self, L"layout.json.new", path)) return;
    HANDLE file =
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, out.data(), static_cast<DWORD>(out.size()), &written, nullptr);
    CloseHandle(file);
    // Whole or not at all: "layout" waits for the final name.
    std::wstring final_path(path);
    final_path.resize(final_path.size() - 4);
    MoveFileExW(path, final_path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

LRESULT CALLBACK on_message(int code, WPARAM removal, LPARAM data) {
    if (code == HC_ACTION && removal == PM_REMOVE) {
        const auto& message = *reinterpret_cast<const MSG*>(data);
        if (message.message == measure_message && message.hwnd) write_layout(message.hwnd);
    }
    return CallNextHookEx(nullptr, code, removal, data);
}

} // namespace

// Sets the hook for the thread; it lasts until the calling thread ends or
// takes it away.
extern "C" __declspec(dllexport) HHOOK set_layout_hook(DWORD thread) {
    return SetWindowsHookExW(WH_GETMESSAGE, on_message, self, thread);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    static_cast<void>(reserved);
    if (reason == DLL_PROCESS_ATTACH) {
        self = instance;
        measure_message = RegisterWindowMessageW(L"vorlane-e2e-layout");
    }
    return TRUE;
}
