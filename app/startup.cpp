#include "app/startup.h"

#include "app/event_hold.h"
#include "app/events.h"
#include "app/fatal_error.h"
#include "app/main_window.h"
#include "app/message_loop.h"
#include "platform/heap.h"
#include "platform/texts.h"

#include <ole2.h>

namespace vorlane {
namespace {

// Programs the shell starts with an empty directory start in the current
// one, and a bare file name resolves against it.
void enter_executable_folder() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    for (DWORD i = length; i > 0; --i) {
        if (path[i - 1] == L'\\') {
            path[i - 1] = L'\0';
            break;
        }
    }
    // "C:" alone would mean the drive's current folder, not its root.
    if (path[0] && path[1] == L':' && path[2] == L'\0') lstrcatW(path, L"\\");
    SetCurrentDirectoryW(path); // a failure changes nothing else
}

void raise_window_event(const WindowDescription& description, std::int32_t number) {
    EventRecord record = window_event(description.window.id, number);
    raise_event(record);
}

} // namespace

bool load_window(const WindowDescription& description) {
    hold_events();
    HWND window = create_window(description);
    if (!window) return false; // what was made is left to the end of the process
    resume_events();           // what waits now is processed while still held

    raise_window_event(description, event::created);
    if (IsWindow(window)) raise_window_event(description, event::moved);
    if (IsWindow(window)) raise_window_event(description, event::resized);
    if (IsWindow(window) && description.window.visible) {
        ShowWindow(window, SW_SHOW);
        HWND focus = GetFocus();
        if (focus && (focus == window || IsChild(window, focus))) {
            const std::uint32_t id = description.window.id;
            EventRecord record = control_event(
                id, focus == window ? id : static_cast<std::uint32_t>(GetDlgCtrlID(focus)),
                event::got_focus);
            raise_event(record);
        }
    }
    return true;
}

int start(const WindowDescription& description) {
    set_out_of_memory_handler(report_out_of_memory);
    OleInitialize(nullptr); // its result does not matter to anything that follows
    enter_executable_folder();
    // The description is constant data compiled into the program, so reading
    // it cannot fail. Loading can: the window or one of its controls may not
    // be created.
    if (!load_window(description)) report_fatal_error(kWindowNotLoaded);
    return run_message_loop();
}

} // namespace vorlane
