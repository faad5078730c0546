#pragma once

#include "app/window_description.h"

#include <windows.h>

namespace vorlane {

// Builds the window and its controls from the description: the window stays
// hidden, its controls are visible inside it. Returns nullptr if the window
// or a control cannot be created.
HWND create_window(const WindowDescription& description);

} // namespace vorlane
