/*
 * Builds a window from its description and answers its messages. create_window registers the
 * classes, creates the hidden frame, enters it in the registry, then adds icons, fonts and
 * controls. Messages go through window_procedure to the MainWindow state, which turns clicks,
 * close requests and destruction into events. raise_event finds handlers through the registry, so
 * the entry has to last until the destruction event has been raised.
 */
#include "app/main_window.h"

#include "app/events.h"
#include "app/loaded_windows.h"
#include "app/message_loop.h"
#include "app/note_label.h"
#include "app/tab_order.h"
#include "app/window_classes.h"
#include "app/window_procedure.h"
#include "platform/handle.h"
#include "platform/heap.h"

namespace vorlane {
namespace {

// What the window owns for as long as it exists. CreateWindowEx's last
// argument is the description.
struct MainWindow : WindowState {
    MainWindow(HWND, const CREATESTRUCTW& create)
        : description(static_cast<const WindowDescription*>(create.lpCreateParams)) {}

    void paint(HDC dc, const RECT& client) const;
    LRESULT on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    // Kept as a pointer, so the description must outlive the window.
    const WindowDescription* description;
    HWND last_focus = nullptr;
    HFONT font = nullptr; // not owned: the stock DEFAULT_GUI_FONT
    UniqueIcon big_icon;
    UniqueIcon small_icon;
    HeapArray<UniqueFont> fonts; // one place per control, in form order
};

// create_window dereferences the result right after CreateWindowExW, so the state pointer must be
// stored by then.
MainWindow* main_window_of(HWND window) {
    return reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// False when the handler answered false, which keeps the window open.
bool agrees(const WindowDescription& description, std::int32_t number) {
    // An event that is unbound or held leaves has_result at 0, so vetoed is false and the answer
    // counts as agreement.
    EventRecord record = window_event(description.window.id, number);
    raise_event(record);
    return !vetoed(record);
}

void on_command(HWND window, const WindowDescription& description, WPARAM wparam, LPARAM lparam) {
    HWND control = reinterpret_cast<HWND>(lparam);
    // Menu and accelerator commands carry no control handle; they and notifications other than a
    // click are dropped here.
    if (!control || HIWORD(wparam) != BN_CLICKED || GetParent(control) != window) return;
    // The notification goes back to the button that sent it: it raises clicked.
    EventRecord record = control_event(
        description.window.id, static_cast<std::uint32_t>(GetDlgCtrlID(control)), event::clicked);
    raise_event(record);
}

void on_set_focus(HWND window, MainWindow& self) {
    HWND target = self.last_focus;
    // The remembered control may have been destroyed since, or its handle reused elsewhere, so it
    // must still be a child of this window.
    if (!target || !IsWindow(target) || !IsChild(window, target))
        target = first_focus_control(window, *self.description);
    if (target) SetFocus(target);
}

void MainWindow::paint(HDC dc, const RECT& client) const {
    SetDCBrushColor(dc, description->window.background);
    // The stock DC brush takes its colour from the device context, so there is no brush to create
    // or delete.
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

LRESULT MainWindow::on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_SETFONT:
        font = reinterpret_cast<HFONT>(wparam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font);
    case WM_COMMAND:
        on_command(window, *description, wparam, lparam);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wparam) == WA_INACTIVE) {
            // Remembered on deactivation, because on_set_focus needs it to return the focus to the
            // same control later.
            HWND focus = GetFocus();
            if (focus && IsChild(window, focus)) last_focus = focus;
        }
        // On activation the default handling gives the window the focus, which arrives as
        // WM_SETFOCUS.
        break;
    case WM_SETFOCUS:
        on_set_focus(window, *this);
        return 0;
    case WM_CLOSE:
        // A veto here ends the matter before may_close is raised; either veto returns without the
        // default handling, so the window stays.
        if (!agrees(*description, event::close_requested)) return 0;
        if (!agrees(*description, event::may_close)) return 0;
        break; // the default handling destroys the window
    case WM_QUERYENDSESSION:
        // The session's end asks only may_close; false becomes 0, which refuses it.
        return agrees(*description, event::may_close);
    case WM_DESTROY: {
        const LRESULT result = DefWindowProcW(window, message, wparam, lparam);
        EventRecord record = window_event(description->window.id, event::will_be_destroyed);
        raise_event(record); // the destruction goes on whatever the answer
        return result;
    }
    case WM_NCDESTROY:
        // Not done in WM_DESTROY, since will_be_destroyed still needs the entry to find its
        // handler.
        remove_loaded_window(window);
        // A window lost before the loop starts posts no WM_QUIT; run_message_loop then returns by
        // itself when it finds none loaded.
        if (!any_loaded_window() && loop_started()) PostQuitMessage(0);
        break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

const wchar_t* class_of(ControlKind kind) {
    switch (kind) {
    case ControlKind::NoteLabel:
        return kNoteLabelClass;
    case ControlKind::PushButton:
        return L"BUTTON";
    case ControlKind::PictureBox:
        return kPictureBoxClass;
    }
    return nullptr;
}

DWORD style_of(const ControlRecord& control) {
    // WS_VISIBLE is left out: create_window shows the controls once all exist and are stacked.
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    if (control.tab_stop) style |= WS_TABSTOP;
    if (control.kind == ControlKind::PushButton)
        style |= BS_PUSHBUTTON | BS_MULTILINE | BS_CENTER | BS_VCENTER;
    return style;
}

HWND create_control(HWND window, const ControlRecord& control, UniqueFont& font_place) {
    const Placement& at = control.placement;
    // For a child window the menu argument is its identifier, which GetDlgItem and GetDlgCtrlID
    // use later. The row itself goes along as the creation parameter, from which a note label
    // takes its font.
    HWND child = CreateWindowExW(0, class_of(control.kind), control.text, style_of(control),
                                 at.left, at.top, at.width, at.height, window,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(control.id)),
                                 GetModuleHandleW(nullptr), const_cast<ControlRecord*>(&control));
    if (child && control.kind == ControlKind::PushButton && control.font) {
        bool made = false;
        HFONT font = make_font_or_default(*control.font, &made);
        // WM_SETFONT does not hand over ownership, so a font made here is kept in font_place while
        // the button uses it; the stock fallback is left unowned.
        if (made) font_place = UniqueFont(font);
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    return child;
}

void set_icons(HWND window, MainWindow& self, const wchar_t* resource) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // Loaded without LR_SHARED, the icons belong to the caller, and WM_SETICON does not take them
    // over; the window's state keeps them.
    self.big_icon = UniqueIcon(
        static_cast<HICON>(LoadImageW(instance, resource, IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR)));
    self.small_icon = UniqueIcon(
        static_cast<HICON>(LoadImageW(instance, resource, IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR)));
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(self.big_icon.get()));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(self.small_icon.get()));
}

} // namespace

HWND create_window(const WindowDescription& description) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!register_window_classes(instance)) return nullptr;

    const WindowRecord& record = description.window;
    // Truncating toward zero: a screen smaller than the window gives a
    // negative position, and the window starts partly off the screen.
    const int x = (GetSystemMetrics(SM_CXSCREEN) - record.width) / 2;
    // On a 1920 by 1080 screen the 382 by 267 window gets x = 1538 / 2 = 769 and y = 813 / 2 =
    // 406.
    const int y = (GetSystemMetrics(SM_CYSCREEN) - record.height) / 2;

    // WS_VISIBLE is masked out so that the window cannot appear before its controls are in place.
    HWND window =
        CreateWindowExW(record.ex_style, kMainWindowClass, record.title, record.style & ~WS_VISIBLE,
                        x, y, record.width, record.height, nullptr, nullptr, instance,
                        const_cast<WindowDescription*>(&description));
    if (!window) return nullptr;
    MainWindow& owned = *main_window_of(window);
    add_loaded_window(window, description);

    RECT outer;
    GetWindowRect(window, &outer);
    if (outer.right - outer.left != record.width || outer.bottom - outer.top != record.height)
        MoveWindow(window, x, y, record.width, record.height, TRUE);

    set_icons(window, owned, record.icon);
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);

    owned.fonts = HeapArray<UniqueFont>(description.controls.size());
    // The index is unsigned, so the loop tests i > 0 and uses i - 1; four controls are created in
    // the order 3, 2, 1, 0.
    for (std::size_t i = description.controls.size(); i > 0; --i)
        if (!create_control(window, description.controls[i - 1], owned.fonts[i - 1]))
            return nullptr;

    // Each control is placed directly behind the one before it, so the first in form order ends on
    // top. GetDlgItem finds them by identifier, which must therefore be unique within the window.
    HWND above = HWND_TOP;
    for (const ControlRecord& control : description.controls) {
        HWND child = GetDlgItem(window, static_cast<int>(control.id));
        SetWindowPos(child, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        above = child;
    }
    // SW_SHOWNA shows a control without activating it; nothing appears on screen while the parent
    // is hidden.
    for (const ControlRecord& control : description.controls)
        ShowWindow(GetDlgItem(window, static_cast<int>(control.id)), SW_SHOWNA);
    return window;
}

LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return window_procedure<MainWindow>(window, message, wparam, lparam);
}

} // namespace vorlane
