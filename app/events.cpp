/*
 * Looks up the handler bound to a raised event in the raising window's description and runs it,
 * unless a hold is in place.
 */
#include "app/events.h"

#include "app/loaded_windows.h"
#include "app/window_description.h"

namespace vorlane {
namespace {
int g_hold_count = 0;
EventTrace g_trace = nullptr;
} // namespace

bool raise_event(EventRecord& record) {
    Handler handler = nullptr;
    if (g_hold_count == 0) {
        if (const WindowDescription* description = loaded_description(record.window)) {
            for (const Binding& binding : description->bindings) {
                if (binding.control == record.control && binding.event == record.event) {
                    handler = binding.handler;
                    break;
                }
            }
        }
    }
    // Traced before the handler runs, so events that the handler itself raises come later in the
    // trace.
    if (g_trace) g_trace(record, handler != nullptr);
    if (!handler) return false;

    const HandlerResult answer = handler(record);
    if (answer) {
        record.has_result = 1;
        record.result = *answer;
    }
    return true;
}

int hold_count() { return g_hold_count; }
void add_event_hold() { ++g_hold_count; }
void remove_event_hold() {
    // A count of -1 would fail raise_event's test for 0 and keep events held.
    if (g_hold_count > 0) --g_hold_count;
}
void set_event_trace(EventTrace trace) { g_trace = trace; }

} // namespace vorlane
