/*
 * Empties the queue of waiting messages before hold_events or resume_events changes the hold
 * count, so the events those messages raise are judged under the count as it stood.
 */
#include "app/event_hold.h"

#include "app/events.h"
#include "app/message_loop.h"

#include <windows.h>

namespace vorlane {
namespace {

void pump_waiting_messages() {
    MSG message;
    // Looking without removing leaves a WM_QUIT where it is, so that the message loop's own
    // GetMessageW still receives it and ends.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
        if (message.message == WM_QUIT) return;
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return;
        if (message.message == WM_QUIT) { // arrived in between: put it back
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        if (!pre_translate(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

} // namespace

void hold_events() {
    pump_waiting_messages();
    add_event_hold();
}

void resume_events() {
    pump_waiting_messages();
    remove_event_hold();
}

void hold_events_for_good() { add_event_hold(); }
} // namespace vorlane
