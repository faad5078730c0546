#pragma once

#include <windows.h>

#include <cstdint>

namespace vorlane {

struct WindowDescription;

// The registry of windows created from a description and not yet destroyed.
void add_loaded_window(HWND window, const WindowDescription& description);
void remove_loaded_window(HWND window);
bool any_loaded_window();
void drop_loaded_windows();
// The loaded window that is `window` or holds it as a control.
HWND loaded_window_of(HWND window);
const WindowDescription* description_of(HWND loaded_window);
// The description of the loaded window with this identifier, or nullptr.
const WindowDescription* loaded_description(std::uint32_t window_id);

} // namespace vorlane
