/*
 * Ties window handles and identifiers to the descriptions the windows were built from, in a fixed
 * table where a null window marks a free entry. create_window adds an entry and WM_NCDESTROY
 * clears it; in between, the message loop looks up by handle and raise_event by identifier.
 */
#include "app/loaded_windows.h"

#include "app/window_description.h"

namespace vorlane {
namespace {

struct LoadedWindow {
    HWND window;
    const WindowDescription* description;
};

constexpr int kMaxLoadedWindows = 8;
LoadedWindow g_loaded[kMaxLoadedWindows] = {};

LoadedWindow* find_loaded(HWND window) {
    // The first test keeps a null handle from matching a free entry.
    for (LoadedWindow& loaded : g_loaded)
        if (loaded.window && loaded.window == window) return &loaded;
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
    // A root outside the table, such as a message box, gives nullptr, and pre_translate then
    // leaves its messages alone.
    return root && find_loaded(root) ? root : nullptr;
}

const WindowDescription* description_of(HWND loaded_window) {
    const LoadedWindow* loaded = find_loaded(loaded_window);
    return loaded ? loaded->description : nullptr;
}

const WindowDescription* loaded_description(std::uint32_t window_id) {
    for (const LoadedWindow& loaded : g_loaded)
        if (loaded.window && loaded.description->window.id == window_id) return loaded.description;
    return nullptr;
}

} // namespace vorlane
