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

// The control that gets the focus when none is remembered: the visible,
// enabled tab stop with the lowest tab-order value, examining the controls
// from the last in form order to the first.
HWND first_focus_control(HWND window, const WindowDescription& description);

// The next (or previous) tab stop after the focused control, wrapping around.
HWND next_tab_stop(HWND window, const WindowDescription& description, HWND from, bool backwards);

} // namespace vorlane
