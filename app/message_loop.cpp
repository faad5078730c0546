#include "app/message_loop.h"

#include "app/events.h"
#include "app/loaded_windows.h"
#include "app/tab_order.h"
#include "app/window_description.h"

namespace vorlane {
namespace {

bool g_loop_started = false;

constexpr int kCtrl = 0x2000;
constexpr int kShift = 0x4000;
constexpr int kAlt = 0x8000;

bool down(int key) { return GetKeyState(key) < 0; }

// 1 Ctrl, 2 Shift, 4 Alt.
std::int32_t key_state() {
    return (down(VK_CONTROL) ? 1 : 0) | (down(VK_SHIFT) ? 2 : 0) | (down(VK_MENU) ? 4 : 0);
}

enum class Arguments { Mouse, Wheel, Key };

struct MessageEvent {
    UINT message;
    std::int32_t event;
    Arguments arguments;
};

constexpr MessageEvent kMessageEvents[] = {
    {WM_LBUTTONDOWN, event::left_button_down, Arguments::Mouse},
    {WM_RBUTTONDOWN, event::right_button_down, Arguments::Mouse},
    {WM_LBUTTONDBLCLK, event::double_clicked, Arguments::Mouse},
    {WM_LBUTTONUP, event::left_button_up, Arguments::Mouse},
    {WM_RBUTTONUP, event::right_button_up, Arguments::Mouse},
    {WM_MOUSEMOVE, event::mouse_moved, Arguments::Mouse},
    {WM_MOUSEWHEEL, event::wheel_turned, Arguments::Wheel},
    {WM_KEYDOWN, event::key_down, Arguments::Key},
    {WM_SYSKEYDOWN, event::key_down, Arguments::Key},
    {WM_KEYUP, event::key_up, Arguments::Key},
    {WM_SYSKEYUP, event::key_up, Arguments::Key},
    {WM_CHAR, event::character, Arguments::Key},
};

void fill_arguments(EventRecord& record, const MSG& message, Arguments kind) {
    switch (kind) {
    case Arguments::Mouse: // client coordinates, each 16 bits taken unsigned
        record.args[0] = LOWORD(message.lParam);
        record.args[1] = HIWORD(message.lParam);
        record.args[2] = key_state();
        record.arg_count = 3;
        break;
    case Arguments::Wheel:
        record.args[0] = GET_WHEEL_DELTA_WPARAM(message.wParam);
        record.args[1] = LOWORD(message.lParam);
        record.args[2] = HIWORD(message.lParam);
        record.args[3] = key_state();
        record.arg_count = 4;
        break;
    case Arguments::Key:
        record.args[0] = static_cast<std::int32_t>(message.wParam);
        record.args[1] = key_state();
        record.arg_count = 2;
        break;
    }
}

// The identifier by which events name the message's window: the window's own
// for the loaded window, the control's for one of its controls, 0 otherwise.
std::uint32_t raiser_of(HWND loaded, const WindowDescription& description, HWND target) {
    if (target == loaded) return description.window.id;
    if (GetParent(target) != loaded) return 0;
    const auto id = static_cast<std::uint32_t>(GetDlgCtrlID(target));
    return find_control(description, id) ? id : 0;
}

// Tab, Shift+Tab and Escape. True: the key was used.
bool handle_key(HWND loaded, const WindowDescription& description, const MSG& message) {
    int code = static_cast<int>(message.wParam);
    if (down(VK_CONTROL)) code |= kCtrl;
    if (down(VK_SHIFT)) code |= kShift;
    if (down(VK_MENU)) code |= kAlt;

    if (code == VK_TAB || code == (VK_TAB | kShift)) {
        HWND next = next_tab_stop(loaded, description, GetFocus(), code != VK_TAB);
        if (next) SetFocus(next);
        return true;
    }
    if (code == VK_ESCAPE && description.window.escape_closes) {
        SendMessageW(loaded, WM_CLOSE, 0, 0);
        return true;
    }
    // Enter and F1 do nothing here: the window has no default button, Enter
    // does not move the focus, and there is no help file.
    return false;
}

} // namespace

bool loop_started() { return g_loop_started; }

bool is_keyboard_message(UINT message) {
    // WM_KEYLAST names 0x0108 or 0x0109 (WM_UNICHAR) depending on the
    // Windows version built for: the range ends at 0x0108 whatever it says.
    constexpr UINT kLastKeyboardMessage = 0x0108;
    return message >= WM_KEYFIRST && message <= kLastKeyboardMessage;
}

bool pre_translate(const MSG& message) {
    HWND loaded = loaded_window_of(message.hwnd);
    if (!loaded) return false;
    const WindowDescription* description = description_of(loaded);
    if (!description) return false;

    if (is_keyboard_message(message.message) && !IsWindowEnabled(message.hwnd)) return false;

    // Keys come as WM_SYSKEYDOWN with Alt held, and also without it while the
    // active window has no focus (minimised while active): the key state,
    // not the message, tells whether Alt is down.
    if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
        if (handle_key(loaded, *description, message)) return true;
    }

    bool consumed = false;
    for (const MessageEvent& entry : kMessageEvents) {
        if (entry.message != message.message) continue;
        const std::uint32_t raiser = raiser_of(loaded, *description, message.hwnd);
        if (raiser == 0) break;
        EventRecord record = control_event(description->window.id, raiser, entry.event);
        fill_arguments(record, message, entry.arguments);
        raise_event(record);
        consumed = vetoed(record);
        break;
    }
    // A handler may have destroyed the window meanwhile.
    if (!IsWindow(loaded)) return true;
    return consumed;
}

int run_message_loop() {
    g_loop_started = true;
    if (!any_loaded_window()) return 0;
    MSG message = {};
    for (;;) {
        // No idle work is bound: with nothing waiting the thread blocks here.
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1) break;
        if (!pre_translate(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return static_cast<int>(message.wParam);
}

} // namespace vorlane
