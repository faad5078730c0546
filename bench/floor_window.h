#pragma once

// The floor's window, for the floor programs (floor.cpp) and the paint bench
// (inprocess.cpp): classes like the main window's, the window and its four
// controls at the same places with the same texts and fonts, everything
// painted by default (class brushes, system buttons). No description tables,
// no events, no handlers.

#include "app/control_ids.h"
#include "platform/texts.h"

#include <windows.h>

namespace vorlane::bench {

// The names and procedures of the floor's classes: the program's own names
// in a program of its own, others beside the program's code.
struct Classes {
    const wchar_t* window;
    const wchar_t* note;
    const wchar_t* picture;
    WNDPROC window_proc = DefWindowProcW;
    WNDPROC picture_proc = DefWindowProcW;
};

// Registers the classes and creates the window, hidden; deletes its fonts when
// it goes. The window is the caller's to destroy, or the user's to close.
class FloorWindow {
  public:
    FloorWindow(HINSTANCE instance, const Classes& classes, const wchar_t* title) {
        register_class(instance, classes.window, classes.window_proc, COLOR_WINDOW);
        register_class(instance, classes.note, DefWindowProcW, COLOR_BTNFACE);
        register_class(instance, classes.picture, classes.picture_proc, COLOR_BTNFACE);
        window_ = CreateWindowExW(
            0, classes.window, title, WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
            (GetSystemMetrics(SM_CXSCREEN) - 382) / 2, (GetSystemMetrics(SM_CYSCREEN) - 267) / 2,
            382, 267, nullptr, nullptr, instance, nullptr);
        note_font_ = make_font(-14);
        button_font_ = make_font(-16);
        const DWORD button = WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE | BS_CENTER | BS_VCENTER;
        child(classes.note, kNoteText, 0, 20, 184, 334, 45, kNoteId, note_font_);
        child(L"BUTTON", kDefaultCaption, button, 16, 139, 339, 32, kButton2Id, button_font_);
        child(L"BUTTON", kHighSpecCaption, button, 16, 96, 339, 32, kButton1Id, button_font_);
        child(classes.picture, nullptr, 0, 78, 12, 199, 66, kBannerId, nullptr);
    }
    ~FloorWindow() {
        DeleteObject(note_font_);
        DeleteObject(button_font_);
    }
    FloorWindow(const FloorWindow&) = delete;
    FloorWindow& operator=(const FloorWindow&) = delete;

    HWND get() const { return window_; }

  private:
    static void register_class(HINSTANCE instance, const wchar_t* name, WNDPROC proc, int colour) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
        wc.lpfnWndProc = proc;
        wc.hInstance = instance;
        wc.hIcon = LoadIconW(instance, L"DEFAULT_ICON");
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = GetSysColorBrush(colour);
        wc.lpszClassName = name;
        RegisterClassExW(&wc);
    }

    static HFONT make_font(int height) {
        return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH,
                           L"微软雅黑");
    }

    void child(const wchar_t* type, const wchar_t* text, DWORD style, int x, int y, int w, int h,
               int id, HFONT font) {
        HWND control = CreateWindowExW(0, type, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h,
                                       window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                       GetModuleHandleW(nullptr), nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }

    HWND window_ = nullptr;
    HFONT note_font_ = nullptr;
    HFONT button_font_ = nullptr;
};

} // namespace vorlane::bench
