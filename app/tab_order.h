#pragma once

#include "app/window_description.h"

#include <windows.h>

namespace vorlane {

// The control that gets the focus when none is remembered: the visible,
// enabled tab stop with the lowest tab-order value, examining the controls
// from the last in form order to the first.
HWND first_focus_control(HWND window, const WindowDescription& description);

// The next (or previous) tab stop after the focused control, wrapping around.
HWND next_tab_stop(HWND window, const WindowDescription& description, HWND from, bool backwards);

} // namespace vorlane
