#pragma once

#include "platform/handle.h"

#include <windows.h>

#include <new>

namespace vorlane {

// What a window's state does with the messages window_procedure leaves to it:
// the default handling, unless the state has an on_message of its own.
struct WindowState {
    LRESULT on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        return DefWindowProcW(window, message, wparam, lparam);
    }
};

// The one shape of the program's window procedures (LearnWin32's BaseWindow).
// State is made in WM_NCCREATE from the window and its CREATESTRUCT, kept in
// GWLP_USERDATA, and freed in WM_NCDESTROY: the first and last messages that
// only this window gets. A few messages (WM_GETMINMAXINFO) come before it and
// get the default handling. WM_PAINT and WM_PRINTCLIENT (a test's memory DC)
// both reach State::paint with a DC and the client rectangle; the background
// is left to it, so WM_ERASEBKGND does nothing.
template <typename State>
LRESULT window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* state = reinterpret_cast<State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
        state = new (std::nothrow) State(window, *reinterpret_cast<CREATESTRUCTW*>(lparam));
        if (!state) return FALSE;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    }
    if (!state) return DefWindowProcW(window, message, wparam, lparam);

    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        const PaintDC dc(window);
        RECT client;
        GetClientRect(window, &client);
        state->paint(dc, client);
        return 0;
    }
    case WM_PRINTCLIENT: {
        RECT client;
        GetClientRect(window, &client);
        state->paint(reinterpret_cast<HDC>(wparam), client);
        return 0;
    }
    case WM_NCDESTROY: {
        const LRESULT result = state->on_message(window, message, wparam, lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete state;
        return result;
    }
    }
    return state->on_message(window, message, wparam, lparam);
}

} // namespace vorlane
