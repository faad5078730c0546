#pragma once

#include "app/window_description.h"

#include <windows.h>

namespace vorlane {

// Builds the window and its controls from the description: the window stays
// hidden, its controls are visible inside it. Returns nullptr if the window
// or a control cannot be created.
HWND create_window(const WindowDescription& description);

// A record of one of the window's own events, raised by the window itself.
EventRecord window_event(const WindowDescription& description, std::int32_t number);

} // namespace vorlane
