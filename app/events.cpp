#include "app/events.h"

#include "app/message_loop.h"
#include "app/window_description.h"

namespace vorlane {
namespace {

struct LoadedWindow {
    HWND window;
    const WindowDescription* description;
};

constexpr int kMaxLoadedWindows = 8;
LoadedWindow g_loaded[kMaxLoadedWindows] = {};
int g_hold_count = 0;
EventTrace g_trace = nullptr;

LoadedWindow* find_loaded(HWND window) {
    for (LoadedWindow& loaded : g_loaded)
        if (loaded.window && loaded.window == window) return &loaded;
    return nullptr;
}

const WindowDescription* description_by_number(std::uint32_t number) {
    for (const LoadedWindow& loaded : g_loaded)
        if (loaded.window && loaded.description->window.id == number) return loaded.description;
    return nullptr;
}

} // namespace

void add_loaded_window(HWND window, const WindowDescription& description) {
    for (LoadedWindow& loaded : g_loaded) {
        if (!loaded.window) {
            loaded = {window, &description};
            return;
        }
    }
}

void remove_loaded_window(HWND window) {
    if (LoadedWindow* loaded = find_loaded(window)) *loaded = {};
}

bool any_loaded_window() {
    for (const LoadedWindow& loaded : g_loaded)
        if (loaded.window) return true;
    return false;
}

void drop_loaded_windows() {
    for (LoadedWindow& loaded : g_loaded)
        loaded = {};
}

HWND loaded_window_of(HWND window) {
    // The top-level window, not an owner: GetParent would answer a popup's
    // owner, and a box owned by the window is not one of its controls.
    HWND root = window ? GetAncestor(window, GA_ROOT) : nullptr;
    return root && find_loaded(root) ? root : nullptr;
}

const WindowDescription* description_of(HWND loaded_window) {
    const LoadedWindow* loaded = find_loaded(loaded_window);
    return loaded ? loaded->description : nullptr;
}

bool raise_event(EventRecord& record) {
    Handler handler = nullptr;
    if (g_hold_count == 0) {
        if (const WindowDescription* description = description_by_number(record.window)) {
            for (const Binding& binding : description->bindings) {
                if (binding.control == record.control && binding.event == record.event) {
                    handler = binding.handler;
                    break;
                }
            }
        }
    }
    if (g_trace) g_trace(record, handler != nullptr);
    if (!handler) return false;

    const int count = record.arg_count < 0 ? 0 : record.arg_count > 5 ? 5 : record.arg_count;
    const HandlerResult answer = handler(std::span<const std::int32_t>(record.args, count));
    if (answer) {
        record.has_result = 1;
        record.result = *answer;
    }
    return true;
}

void hold_events() {
    pump_waiting_messages();
    ++g_hold_count;
}

void resume_events() {
    pump_waiting_messages();
    if (g_hold_count > 0) --g_hold_count;
}

int hold_count() { return g_hold_count; }
void hold_events_for_good() { ++g_hold_count; }
void set_event_trace(EventTrace trace) { g_trace = trace; }

} // namespace vorlane
